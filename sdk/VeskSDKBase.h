#pragma once
// The game's interface to the SDK (login, videos, real-name, the modal, sharing) and its
// variants: VeskNewPentaroSDK, the one in use, works through the message channel;
// VeskNoneSDK stands alone without any SDK (a stored identity, videos that always pay).
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "sdk/GameClub.h"
#include "sdk/LoginData.h"

class CSVShare;

namespace engine {
class SceneObject;
}

class VeskSDKBase {
public:
    using LoginCallback = std::function<void(bool, const LoginData*, const std::vector<int>&)>;
    using SwitchCallback = std::function<void(bool, const std::vector<std::string>&)>;

    virtual ~VeskSDKBase() = default;

    bool PENTARO_abConfig_Is_1 = false;
    bool StopLogin = false;
    bool IsOpenUIStartUser = false;
    bool IsUIStartUserAfterInit = false;
    bool IsEnableAtt = false;

    bool IsSdkInitialized() const { return isSdkInitialized_; }
    bool PENTARO_A_User() const { return false; }
    bool PENTARO_B_User() const { return false; }

    virtual int currentSDK() = 0;
    virtual void Init() = 0;
    virtual void UIStartUserAfterInit() {}
    virtual void PostInit() {}
    virtual void LogOn(LoginCallback callback) = 0;
    virtual void SwitchLogin(SwitchCallback callback) = 0;
    virtual void Bind(LoginCallback callback) = 0;
    virtual void LoadADV() = 0;
    virtual void ShowADV() = 0;
    virtual bool IsRewardAdReady() = 0;
    virtual bool IsRewardAdLoading() = 0;
    virtual bool IsVisitor() = 0;
    virtual void RealNameVerified(std::function<void()> callBack) = 0;
    virtual void RegisterRealNameVerifiedCallback();
    virtual void GetDeviceRealNameVerifiedInfo(std::function<void(bool)> callback) = 0;
    virtual void ExitGame();
    virtual void OpenUIStartUser() {}
    virtual bool HaveRealName() = 0;
    virtual bool HaveBind() = 0;
    virtual bool NeedShowATT();
    virtual bool NeedShowATTBtn();
    virtual bool IsATTEnabled() { return IsEnableAtt; }
    virtual bool GoToATTSetting();
    virtual void ATTRequestTracking();
    // The loading overlay's dialog box: the left button answers true, the right false,
    // each exactly once, and then the box is hidden.
    virtual void ShowModal(const std::string& title, const std::string& content, const std::string& confirm,
                           const std::string& cancel, std::function<void(bool)> callback);
    virtual void SendReport(const std::string&, const std::string&) {}
    virtual void ForceInit() { isSdkInitialized_ = true; }
    virtual void GetShortcutState(std::function<void(int)> callback) {
        if (callback) callback(-1);
    }
    virtual void CreateShortcut(std::function<void(bool)> callback) {
        if (callback) callback(false);
    }
    // The url URI-escaped; a url that is neither empty nor starts with "http" is taken as a
    // file of the share-image folder.
    static std::string ConvertShareImgUrl(const std::string& url);
    // A random row of the share table; none when the table cannot be read.
    static std::shared_ptr<CSVShare> GetRandomShareConfig();
    // Deletes everything directly inside the persistent data folder and clears the
    // preference store.
    virtual void CleanCacheFiles();
    virtual bool CanGetGameClubData() { return false; }
    virtual void GetGameClubData(GameClubDataType type, std::function<void(std::optional<GameClubData>)> success,
                                 std::function<void(const std::string&)> fail);
    virtual void GetGameClubData(const std::vector<GameClubDataType>& types,
                                 std::function<void(const std::vector<GameClubData>&)> success,
                                 std::function<void(const std::string&)> fail);
    // A share of the row (a random one without), with its title, text and image.
    void ShareMessage(std::shared_ptr<CSVShare> config, const std::string& query, std::function<void(bool)> callback,
                      float successTime);
    virtual bool CanShareMessage() { return false; }
    virtual void ShareMessage(const std::string& title, const std::string& content, const std::string& imgUrl,
                              const std::string& query, std::function<void(bool)> callback, float successTime);
    virtual bool StartAccelerometer(std::function<void(double, double, double)>) { return false; }
    virtual void StopAccelerometer() {}
    virtual void GetNickName(std::function<void(const std::string&)> callback) {
        if (callback) callback("");
    }
    virtual void GetAvatarUrl(std::function<void(const std::string&)> callback) {
        if (callback) callback("");
    }
    virtual std::string GetLaunchQuery(const std::string&) { return {}; }
    virtual std::string GetOnShowQuery(const std::string&) { return {}; }
    virtual void ShowInterstitialAD();

protected:
    bool isSdkInitialized_ = false;
};

class VeskNewPentaroSDK : public VeskSDKBase {
public:
    engine::Ref<engine::SceneObject> MainObj;

    int currentSDK() override { return 5; }
    void Init() override;
    void LogOn(LoginCallback callback) override;
    void SwitchLogin(SwitchCallback) override {}
    void Bind(LoginCallback) override {}
    void LoadADV() override;
    void ShowADV() override;
    bool IsRewardAdReady() override;
    bool IsRewardAdLoading() override;
    bool IsVisitor() override { return false; }
    void RealNameVerified(std::function<void()>) override {}
    void GetDeviceRealNameVerifiedInfo(std::function<void(bool)>) override {}
    bool HaveRealName() override { return true; }
    bool HaveBind() override { return true; }
};

class VeskNoneSDK : public VeskSDKBase {
public:
    int currentSDK() override { return -1; }
    void Init() override { isSdkInitialized_ = true; }
    void LogOn(LoginCallback callback) override;
    void SwitchLogin(SwitchCallback callback) override;
    void Bind(LoginCallback callback) override;
    void LoadADV() override {}
    void ShowADV() override;
    bool IsRewardAdReady() override { return true; }
    bool IsRewardAdLoading() override { return false; }
    bool IsVisitor() override { return true; }
    void RealNameVerified(std::function<void()> callBack) override;
    void GetDeviceRealNameVerifiedInfo(std::function<void(bool)> callback) override;
    void OpenUIStartUser() override { IsOpenUIStartUser = false; }
    bool HaveRealName() override { return false; }
    bool HaveBind() override { return true; }

    // The locally stored identity: the account-switch preference, else the device id.
    static std::string Identity();
    // The second identity key, "openId" followed by the project key (nothing reads it).
    static std::string EditorOpenId();
    // Preference key of the account-switch identity.
    static constexpr const char* kSwitchAccountKey = "switchOpenId";
};
