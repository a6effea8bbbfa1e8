#pragma once
// The game's side of the account login: Login asks the SDK variant in use for a silent
// login (or a switch or bind), each guarded against a second call while one is in flight;
// LoginCtrl holds the current and the pending (switch) account, keeps the account's open
// id in the preferences and performs the clear-and-reload after an account switch.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "User.pb.h"
#include "core/Singleton.h"
#include "sdk/LoginData.h"

class Login : public KStore::Singleton<Login> {
public:
    using LoginResult = std::function<void(bool, const LoginData*, const std::vector<int>&)>;
    using SwitchResult = std::function<void(bool, const std::vector<std::string>&)>;

    bool loginWaiting = false;
    bool isSwitchWaiting = false;
    bool isBindWaiting = false;
    bool loginSuccess = false;
    LoginResult loginCallBack;

    void Init() { loginWaiting = false; }
    void OnSlientLogin(LoginResult result);
    void InitSwitchAccount() { isSwitchWaiting = false; }
    void OnSwitchAccount(SwitchResult action);
    void InitBind() { isBindWaiting = false; }
    void OnBindVisitorAccount(LoginResult result);
    bool GetIsVisitorAccount();
    bool OpenAccount();
};

class LoginCtrl : public KStore::Singleton<LoginCtrl> {
public:
    static constexpr const char* kOpenIdKey = "openId";
    static constexpr const char* kSwitchOpenIdKey = "switchOpenId";

    std::optional<LoginData> loginData;
    std::optional<LoginData> switchLoginData;
    std::string oldOpenId;
    bool needBeforeSwitchOpenId = false;

    bool SwitchAccount() const { return _swicth; }
    void SetSwitchAccount(bool v) { _swicth = v; }
    // The account's open id; "-1" without an account, and for an account that has none
    // (a platform login).
    std::string LoginOpenId() const;
    void SetLoginData(const LoginData& data);
    void SetSwitchLoginData(const LoginData& data) { switchLoginData = data; }
    void SaveOpenIdPrefs();
    void DoSelectLocalRecord();
    void DoSwitchAccount(const std::string& newRecord);
    void DoClearDataAndLoad(const std::string& _openId);
    void SwitchAccountFinish();

private:
    void ClearForSwitch();
    bool _swicth = false;
};

// The USER_LOGIN request of an SDK account, by its login type 0 to 3 (the one rule of every
// builder: the boot login and the start-up screen's button); any other type carries the type
// alone.
PBNS::C2SUserLogin BuildUserLogin(const LoginData& data);
