#pragma once
// Stand-in of the publisher's mobile game SDK: core initialisation, accounts, real-name
// and anti-addiction, pages, the device-information service, the app log (session id,
// A/B values, event log) and rewarded video through its ad-mediation service.
//
// Calls are made on the main thread. Every answer comes later, as the real one does:
// at a dispatcher run (the next frame, or `answerDelay` seconds later), on a thread of
// the platform's own, so the caller must move it to the main thread itself.
//
// Login tokens are signed: "v1.<openId>.<issuedAtMs>.<mac>", mac = HMAC-SHA256 hex of
// "v1.<openId>.<issuedAtMs>" under the publisher secret, which only the servers hold. A login
// asks the publisher's token service of the stand-in servers for its token, proving the open
// id with the install's key (platform/Identity.h): the address is "token_service" of
// <package>/deploy/publisher.json (a path on the game server, or a whole http(s) address),
// PAIRTABLE_PUBLISHER_TOKEN_URL overriding it. Without a token a login fails. Tests of the
// SDK without servers give the secret in PAIRTABLE_PUBLISHER_SECRET instead, and the token is
// signed here.
//
// Tests script failures and timings with PublisherScripting() and read what the game did
// with PublisherHistory(); a runtime reset restores both.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PublisherUser {
    std::string openId;
    std::string token;
    std::string nickName;
    std::string avatar;
    std::string mobile;
    int loginType = 1;  // 1 visitor, 3 Vorely account, 4 phone, 5 Apple
    bool isLogin = true;
    bool isRealNameVerified = false;
    bool isAdult = false;
};

enum class PublisherLoginMode { NormalLogin = 1, AccountBind = 2, SwitchAccount = 3 };
const char* PublisherLoginModeName(PublisherLoginMode mode);

enum class PublisherAdLoad { Normal, Error, Never };
enum class PublisherAdPlay { Normal, Skip, CloseWithoutVerify, VerifyRefused, PlaybackError, DuplicateClose };

struct PublisherScript {
    double answerDelay = 0;        // seconds until each account or init answer
    int initFailures = 0;          // the next N initialisations fail
    bool initSilent = false;       // initialisations never answer
    int loginFailures = 0;         // the next N logins (switch, bind) fail
    bool loginSilent = false;
    std::optional<std::string> openId;  // default: the install identity's
    std::string nickName;
    std::string mobile;
    int loginType = 1;
    bool visitor = true;
    bool realNameVerified = false;
    bool adult = false;
    std::map<std::string, std::string> abValues;

    PublisherAdLoad adLoad = PublisherAdLoad::Normal;
    int adLoadErrorCode = -3001;
    double adLoadSeconds = 1.0;
    PublisherAdPlay adPlay = PublisherAdPlay::Normal;
    double adPlaySeconds = 2.0;
    bool verifyBeforeComplete = false;  // order of the completed and verified events
};

struct PublisherRecord {
    int initCalls = 0;
    int loginCalls = 0;
    int switchCalls = 0;
    int bindCalls = 0;
    std::vector<std::pair<std::string, std::string>> events;  // event log: name, JSON text
    std::vector<std::string> pagesOpened;  // "userProtocol", "privacyProtocol", "identifyProtocol", "feedback"
    std::optional<bool> personalizedAdsBlocked;
    int closeDeviceInfoCalls = 0;
    int adsCreated = 0;
    int adLoads = 0;
    int adShows = 0;
    int adsDisposed = 0;
    std::vector<std::string> adUnitIds;  // of every load request
    std::vector<int> adOrientations;
};

PublisherScript& PublisherScripting();
const PublisherRecord& PublisherHistory();

// The link to the game server's address ("http://127.0.0.1:port"), which the token service
// path is joined to; the client's start-up connects it.
void SetPublisherGameServer(std::function<std::string()> address);

// Signs a token for `openId` issued at `issuedAtMs` with the test secret of the environment;
// empty when none is set.
std::string SignPublisherToken(const std::string& openId, std::int64_t issuedAtMs);

struct RewardedAdRequest {
    std::string androidUnitId;
    std::string iosUnitId;
    int orientation = 2;
    std::string userId;
    std::string rewardName;
    int rewardAmount = 1;
    std::string mediaExtra;
};

// One rewarded-video ad object. Handlers are set on the main thread; events arrive on
// the platform's thread. A disposed object raises no further events.
class PublisherRewardedAd : public std::enable_shared_from_this<PublisherRewardedAd> {
public:
    std::function<void(int code, const std::string& message)> onLoadError;
    std::function<void()> onLoaded, onCached, onShown, onClosed, onVideoError, onClicked, onSkipped, onCompleted;
    std::function<void(bool verified, float amount, const std::string& name)> onVerify;

    void Load(const RewardedAdRequest& request);
    void Show();
    void Dispose();
    bool disposed() const { return disposed_; }

private:
    void Raise(double delay, std::function<void(PublisherRewardedAd&)> event, bool evenWhenDisposed = false);
    bool disposed_ = false;
    RewardedAdRequest request_;
};

class Publisher {
public:
    using Failure = std::function<void(int code, const std::string& message)>;
    using InitSuccess = std::function<void(const std::string& deviceId, const std::string& installId,
                                           const std::string& ssId, const std::string& userUniqueId)>;
    using LoginSuccess = std::function<void(const PublisherUser& user, PublisherLoginMode mode)>;
    using LoginFailure = std::function<void(int code, const std::string& message, PublisherLoginMode mode)>;

    static void Init(InitSuccess onSuccess, Failure onFail);
    static void SetLoginHandlers(LoginSuccess onSuccess, LoginFailure onFail);
    static void Login();
    static void SwitchAccount();
    static void VisitorBind();
    static bool IsVisitor();
    static void UnBind(std::function<void(const PublisherUser&)> onSuccess, Failure onFail);
    static void CloseAccount(std::function<void(const std::string&)> onSuccess, Failure onFail);
    static void QueryAccountInfo(std::function<void(const std::map<std::string, std::string>&)> onSuccess,
                                 Failure onFail);

    static void SetRealNameHandlers(std::function<void(bool isAdult, const std::string& rewardInfo)> onSuccess,
                                    Failure onFail);
    // Replaces only the success handler (the anti-addiction hook does this).
    static void SetRealNameSuccessHandler(std::function<void(bool isAdult, const std::string& rewardInfo)> onSuccess);
    static void SetAntiAddictionHandler(std::function<void()> onConfirm);
    static void GetDeviceRealNameVerifiedInfo(std::function<void(bool verified, bool adult)> onSuccess, Failure onFail);

    static void OpenUserProtocol();
    static void OpenPrivacyProtocol();
    static void OpenIdentifyProtocol();
    static void OpenUserFeedback();
    static void BlockPersonalizedAds(bool block);
    static void CloseDeviceInfo(std::function<void(const std::string&)> onSuccess, Failure onFail);

    static std::string GetSsid();
    static std::string GetAbValue(const std::string& key, const std::string& defaultValue);
    static void OnEventV3(const std::string& eventName, const std::string& jsonText);

    static std::shared_ptr<PublisherRewardedAd> CreateRewardedAd();

    // What the player does, for tests: confirm the anti-addiction popup; finish the
    // publisher's real-name dialog.
    static void PlayerConfirmsAntiAddiction();
    static void PlayerFinishesRealName(bool ok, bool isAdult);
};

}  // namespace platform
