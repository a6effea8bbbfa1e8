#include "net/account/Login.h"

#include "core/AppManager.h"
#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/account/ServerCtrl.h"
#include "player/SaveGameController.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"

void Login::OnSlientLogin(LoginResult result) {
    if (loginWaiting) {
        engine::Log::Error("loginWaiting  return 了");
        return;
    }
    loginWaiting = true;
    engine::Log::Info("静默登录");
    loginCallBack = result;
    SDKManager::Instance().CurrentVeskSDK().LogOn(std::move(result));
}

void Login::OnSwitchAccount(SwitchResult action) {
    if (isSwitchWaiting) return;
    isSwitchWaiting = true;
    engine::Log::Error("切换账号");
    SDKManager::Instance().CurrentVeskSDK().SwitchLogin(std::move(action));
}

void Login::OnBindVisitorAccount(LoginResult result) {
    if (isBindWaiting) return;
    isBindWaiting = true;
    engine::Log::Error("绑定账号");
    SDKManager::Instance().CurrentVeskSDK().Bind(std::move(result));
}

bool Login::GetIsVisitorAccount() {
    bool visitor = SDKManager::Instance().CurrentVeskSDK().IsVisitor();
    engine::Log::Info(std::string("是否游客：") + (visitor ? "True" : "False"));
    return visitor;
}

bool Login::OpenAccount() {
    int sdk = SDKManager::Instance().CurrentVeskSDK().currentSDK();
    return sdk == -1 || sdk == 0;
}

// ---- LoginCtrl -----------------------------------------------------------------------

std::string LoginCtrl::LoginOpenId() const {
    if (!loginData || loginData->openID.empty()) return "-1";
    return loginData->openID;
}

void LoginCtrl::SetLoginData(const LoginData& data) {
    loginData = data;
    SaveOpenIdPrefs();
}

void LoginCtrl::SaveOpenIdPrefs() {
    if (!needBeforeSwitchOpenId) oldOpenId = engine::Prefs::GetString(kOpenIdKey, "-1");
    std::string value = LoginOpenId();
    engine::Prefs::SetString(kOpenIdKey, value);
    engine::Log::Info("<color=#00FF00>[Server]</color> 保存openId " + value);
}

void LoginCtrl::DoSelectLocalRecord() { SaveGameController::Instance().SaveGame(false); }

void LoginCtrl::ClearForSwitch() {
    KStore::EventManager::Instance().NotifyEvent(EventDefine::OnResetLoading);
    SaveGameController::Instance().ChangeOpenIdClearData();
    ServerCtrl::Instance().ClearOldData();
}

void LoginCtrl::DoSwitchAccount(const std::string& newRecord) {
    if (!switchLoginData) {
        engine::Log::Error("切换账号没有新账号数据");
        return;
    }
    ClearForSwitch();
    LoginData next = *switchLoginData;
    oldOpenId = next.openID;
    needBeforeSwitchOpenId = true;
    loginData = next;
    SaveOpenIdPrefs();
    engine::Prefs::SetString(kSwitchOpenIdKey, next.openID);
    SaveGameController::Instance().SaveGameWithData(newRecord);
    ServerCtrl::Instance().SetLocalRecordState(ERecordState::normal);
    _swicth = true;
    AppManager::ResetLoading();
}

void LoginCtrl::DoClearDataAndLoad(const std::string& _openId) {
    ClearForSwitch();
    if (switchLoginData) {
        oldOpenId = _openId;
        needBeforeSwitchOpenId = true;
        loginData = *switchLoginData;
        SaveOpenIdPrefs();
        engine::Prefs::SetString(kSwitchOpenIdKey, _openId);
    }
    _swicth = true;
    AppManager::ResetLoading();
}

void LoginCtrl::SwitchAccountFinish() {
    switchLoginData.reset();
    _swicth = false;
}

PBNS::C2SUserLogin BuildUserLogin(const LoginData& data) {
    PBNS::C2SUserLogin msg;
    msg.set_logintype(data.loginType);
    switch (data.loginType) {
        case 0:
            msg.set_username(data.openID);
            msg.set_password(data.token);
            break;
        case 1:
            msg.set_sdkloginkey(data.token);
            msg.set_platformuserid(data.userId);
            msg.set_platformusername(data.username);
            msg.set_sdkgameid(data.SdkGameId);
            msg.set_sdkplatfromid(data.SdkPlatfromId);
            break;
        case 2:
        case 3:
            msg.set_minigame_openid(data.openID);
            msg.set_minigame_token(data.token);
            break;
        default:  // a type the protocol does not define carries the type alone
            break;
    }
    return msg;
}
