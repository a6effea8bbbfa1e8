#pragma once
// The game's end of the SDK message channel: DOVODAZIZuvurod builds and sends every
// request and keeps the callbacks waiting for replies and the game's view of the
// rewarded-video state; KeltoSDK, the receiver on the scene object "Main", takes every
// reply, dispatches it by code and owns the init and login retry rules.
//
// Requests and replies that get no answer are guarded: an init or login request with no
// reply at all within kReplyTimeout unscaled seconds opens the same retry modal as a run
// of failures does.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "sdk/LoginData.h"
#include "sdk/SDKProtocol.h"

class DOVODAZIZuvurod : public KStore::Singleton<DOVODAZIZuvurod> {
public:
    using LoginCallback = std::function<void(bool, const ::LoginData*, const std::vector<int>&)>;

    bool isLastMusic = false;
    // The last successful SDK login: "userId", "token", "status", "username".
    static std::vector<std::pair<std::string, std::string>> LoginData;
    LoginCallback _action;
    std::function<void(bool, const std::string&)> LoadADV_CallBack;
    bool isRewardAdLoading = false;
    std::function<void()> showADVAction;
    bool lastOpenMusic = false;
    std::map<std::string, std::function<void(bool)>> OtherInterfacesCB_Dic;
    static constexpr const char* PLAY_TIME = "playTime";
    static constexpr const char* IS_OPEN_APPRISE = "isOpenApprise";
    int isOpenApprise = -10;
    bool isUpdate = true;
    // The play-time counter: seconds played, saved into the player record every 5 s.
    bool isNetInited = false;
    float playTime = 0;
    float savePeriTime = 5;
    float saveMaxTime = 5;
    bool isErroer = false;
    std::function<void(bool)> _testAction;

    bool IsRewardAdLoading() const { return isRewardAdLoading; }
    bool IsRewardAdReady() const;
    void SetRewardAdReady(bool ready);

    // The SDK-side entry by name; false (logged) when the SDK side is missing.
    static bool SendMsgToSDK(const std::string& json);
    static std::optional<std::string> ProcessMethod(const std::string& module, const std::string& classMethod,
                                                    const std::string& parameter);
    void SendSDKMessage(const SDKMsg::Object* json, int type);

    void SDKInit();
    bool SDKLogin(LoginCallback callback);
    void SDKKeltoSDKLoadADV();
    void SDKKeltoSDKShowADVTest();
    // Shows a video through 9007 queries: loading -> wait for the load; ready -> 5402; else
    // 5505 and start again once loaded. `callBack` is carried along, never run (the reward
    // comes from showADVAction).
    void SDKKeltoSDKShowADV(std::function<void()> callBack);
    // The play-time counter: NetInit reads the start values once after the login succeeded;
    // NetPlayTimeUpdate (each frame once in the game) counts and saves every 5 s.
    void NetInit();
    void NetPlayTimeUpdate();
    void SaveData();
    void TestAction(std::function<void(bool)> action) { _testAction = std::move(action); }
    void SDKKeltoSDKOtherInterfaces(const std::string& getName, std::function<void(bool)> callBack);
    void SDKKeltoSDKOpenUserFeedback();
    void SDKKeltoSDKOpenUserProtocol();
    void SDKKeltoSDKOpenPrivacyProtocol();
    void SDKKeltoSDKOpenIdentifyProtocol();
    void SDKKeltoSDKGetOther(OtherInterfacesEnum name, std::function<void(bool)> callBack);
    void SendEnterGame();
    void SendOutGame();
    void SDKKeltoSDKAttRequestTracking();

    // Reply handlers, called by KeltoSDK.
    void SDKKeltoSDKLoadADV_CallBack(const SDKMsg::Object& json);
    void SDKKeltoSDKShowADV_CallBack(const SDKMsg::Object& json);
    void SDKKeltoSDKOtherInterfaces_CallBack(const SDKMsg::Object& json);

    void Update(float) {}
    bool CheckiOSPopScore(bool) { return false; }
    void PassOpen();

private:
    void Send(const SDKMsg::Object& json);
    bool isRewardAdReady = false;
};

// A second receiver of the same shape, which only logs what it receives; no flow adds it.
class KeltoSDKCallback : public engine::Behaviour {
public:
    void Awake() override;
    void KeltoSDKtoGameMessage(const std::string& json);
    static bool SendMsgToSDK(const std::string& json);
};

class KeltoSDK : public engine::Behaviour {
public:
    static bool mHaveInit;
    static bool isLogin;
    static bool isAdult;
    static SDKMsg::Object mInitInfoJsonData;
    static constexpr float retryMaxTime = 5.0f;
    // A request that gets no reply at all counts as failed after this many seconds.
    static constexpr float kReplyTimeout = 10.0f;

    float retryTime = 0;
    bool isRetring = false;

    void Awake() override;
    void Update() override;

    void KeltoSDKtoGameMessage(const std::string& json);
    void RetryInit();
    void RetryLogin();
    void InputKeyTest() {}

    // The sender notes each init and login request, the receiver each reply; a request
    // left unanswered opens the retry modal once its wait is over.
    static void NoteRequest(int code);

    // The receiver on "Main", or null.
    static KeltoSDK* Find();

private:
    void HandleInit(const SDKMsg::Object& msg, bool success);
    void HandleLogin(const SDKMsg::Object& msg, bool success);
    void ShowInitModal();
    void ShowLoginModal();
    void ShowRetryModal(const char* tip, const char* retryLog, std::function<void()> retry);
};
