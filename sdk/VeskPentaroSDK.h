#pragma once
// The direct variant: every operation on the SDK-side adapter KeltoPentaroChina instead of
// the message channel. No flow of the game makes it; its real-name callback class is used on
// its own.
#include <string>

#include "sdk/KeltoPentaroChina.h"
#include "sdk/VeskSDKBase.h"

class VeskPentaroSDK : public VeskSDKBase {
public:
    // The A/B key of the ad group and the four ad unit ids of the deployment settings.
    std::string abConfigKey = "payversion";
    std::string abConfigDefault;
    std::string rewardIdA_ios, rewardIdA_android, rewardIdB_ios, rewardIdB_android;

    VeskPentaroSDK();

    // Real-name results moved onto the main thread and handed to AntiAddiction.
    class KeltoRealNameVerifiedCallback : public IKeltoRealNameVerifiedCallback {
    public:
        void OnFail(int errorCode, const std::string& errorMsg) override;
        void OnSuc(bool isAdult, const std::string& rewardInfo) override;
    };

    int currentSDK() override { return 0; }
    void Init() override;
    void PostInit() override;
    void LogOn(LoginCallback callback) override;
    void SwitchLogin(SwitchCallback callback) override;
    void Bind(LoginCallback callback) override;
    void LoadADV() override;
    void ShowADV() override;
    bool IsRewardAdReady() override;
    bool IsRewardAdLoading() override;
    bool IsVisitor() override;
    void RealNameVerified(std::function<void()> callBack) override;
    void RegisterRealNameVerifiedCallback() override;
    void GetDeviceRealNameVerifiedInfo(std::function<void(bool)> callback) override;
    void OpenUIStartUser() override { IsOpenUIStartUser = false; }
    bool HaveRealName() override { return true; }
    bool HaveBind() override { return true; }
    bool NeedShowATT() override { return false; }
    bool NeedShowATTBtn() override { return false; }
    bool IsATTEnabled() override;
    bool GoToATTSetting() override;
    void ATTRequestTracking() override {}

    // The A/B read after the publisher's A/B values arrived: group A or B and its ad unit id.
    void ReadAbConfig();
};
