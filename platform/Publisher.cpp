/*
 * Plays the publisher SDK: accounts, compliance checks, protocol pages and rewarded ads, steered
 * by PublisherScript and logged in PublisherRecord. Calls usually read the script at once and hand
 * their callback to Answer, which runs it at a later dispatcher run on a separate thread. Logins
 * go further: RunLogin takes the install's identity, FetchToken gets a token for it, and the login
 * handlers are told after that. Handlers holds the registered callbacks and the logged-in user
 * that the account calls rely on. The script, the record and the handlers are reset together with
 * the runtime.
 */
#include "platform/Publisher.h"

#include <cstdlib>
#include <memory>

#include "engine/DateTime.h"
#include "engine/Dispatcher.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Paths.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "platform/Device.h"
#include "platform/Identity.h"
#include "platform/Platform.h"

namespace platform {
namespace {

// Registered callbacks and login state in one object, so that a reset drops both. Answers look
// callbacks up here when they run, so a handler replaced between a call and its answer is the one
// that gets told.
struct Handlers {
    Publisher::LoginSuccess loginSuccess;
    Publisher::LoginFailure loginFailure;
    std::function<void(bool, const std::string&)> realNameSuccess;
    Publisher::Failure realNameFailure;
    std::function<void()> antiAddiction;
    // Set by a successful login just before its handler runs, and emptied by CloseAccount.
    std::optional<PublisherUser> user;  // logged in
    // Counts the Init calls that were going to answer, failed ones included; it is the number at
    // the end of the ssid.
    int sessions = 0;
};

Handlers& handlers() {
    static Handlers h;
    return h;
}

PublisherRecord& record() {
    static PublisherRecord r;
    return r;
}

// Runs during static initialisation, so the reset is in place without an install call. The game
// server callback is not part of it and outlives a runtime reset.
[[maybe_unused]] const bool registered = [] {
    AddStandInReset([] {
        PublisherScripting() = PublisherScript{};
        record() = PublisherRecord{};
        handlers() = Handlers{};
    });
    return true;
}();

// An answer of the publisher: at a later dispatcher run, on the platform's thread.
void Answer(double delay, std::function<void()> fn) {
    // The dispatcher supplies the delay and RunOnForeignThread the thread. Since that waits for
    // `fn`, a slow callback holds up the dispatcher run it is called from.
    engine::Dispatcher::Post([fn = std::move(fn)] { RunOnForeignThread(fn); }, delay);
}

// Tests of the SDK without servers give the secret in the environment; a client's package
// holds none.
std::string TestSecret() {
    const char* env = std::getenv("PAIRTABLE_PUBLISHER_SECRET");
    // A variable that is set but empty counts as no secret.
    return env && *env ? std::string(env) : std::string();
}

// Holds a function and not an address, so TokenServiceUrl gets the server in use at the moment of
// each request that needs it.
std::function<std::string()>& gameServer() {
    static std::function<std::string()> f;
    return f;
}

// The token service's address: PAIRTABLE_PUBLISHER_TOKEN_URL, else the game server's address
// with "token_service" of <package>/deploy/publisher.json. Empty when neither is known.
std::string TokenServiceUrl() {
    if (const char* env = std::getenv("PAIRTABLE_PUBLISHER_TOKEN_URL"); env && *env) return env;
    auto text = engine::ReadFileText(engine::Paths::PackageDir() / "deploy" / "publisher.json", 64 * 1024);
    auto j = text ? engine::JsonText::Parse(*text) : std::nullopt;
    // An unreadable file, bad JSON, a missing entry and an entry that is not text all end as "no
    // address", which FetchToken reports.
    if (!j || !j->is_object() || !j->contains("token_service") || !(*j)["token_service"].is_string()) return {};
    std::string path = (*j)["token_service"].get<std::string>();
    // Searching backwards from position 0 is a test for a prefix. A full address is used as it
    // stands and needs no game server.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    std::string base;
    if (gameServer()) {
        base = gameServer()();
    } else {
        // The static flag limits the warning to one per process, although the address is asked for
        // again at each login.
        static bool warned = false;
        if (!warned) engine::Log::Warning("Publisher link gameServer not connected: asked for the token service's address");
        warned = true;
    }
    if (base.empty()) return {};
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The base has lost its trailing slashes and none is added here, so "token_service" has to
    // begin with one: "/token" joins cleanly even to a base that ended in "//".
    return base + path;
}

// Asks the token service for a token of `openId`, proving it with the install's key;
// `done` gets the token, or "" on any failure.
void FetchToken(const InstallIdentity& identity, const std::string& openId, std::function<void(std::string)> done) {
    const std::int64_t now = engine::DateTime::UtcNow().ToUnixMilliseconds();
    // With a test secret the token is made locally and `done` runs before FetchToken returns, as
    // it also does when no address is known. After a request it runs later, so callers must cope
    // with both.
    if (std::string secret = TestSecret(); !secret.empty()) {
        done(SignPublisherToken(openId, now));
        return;
    }
    std::string url = TokenServiceUrl();
    if (url.empty()) {
        engine::Log::Error("Publisher: no token service (deploy/publisher.json \"token_service\")");
        done({});
        return;
    }
    const std::string text = SignedTokenRequest(identity, openId, now);
    auto request = engine::WebRequest::Post(url, engine::Bytes(text.begin(), text.end()), "application/json");
    request->SetTimeout(10);
    request->SetMaxBytes(8 * 1024);
    // The engine holds the request until it answers or the runtime resets.
    request->OnCompleted([done, url](engine::AsyncOperation& op) {
        // The request is taken from `op` instead of being captured, so its own callback holds no
        // reference to it.
        const auto* request = static_cast<const engine::WebRequest*>(&op);
        // Stays empty after a failed request, a reply that is no JSON object, or a "token" that is
        // missing or not text, so one check below covers them all.
        std::string token;
        if (request->result() == engine::WebRequest::Result::Success) {
            auto reply = engine::JsonText::Parse(request->text());
            if (reply && reply->is_object())
                if (auto it = reply->find("token"); it != reply->end() && it->is_string())
                    token = it->template get<std::string>();
        }
        if (token.empty())
            engine::Log::Error("Publisher: the token service at " + url + " gave no token (" + request->error() + ")");
        done(token);
    });
    request->Send();
}

// The shared path of Login, SwitchAccount and VisitorBind, which differ in the mode passed back to
// the handlers. A silent script returns before a scripted failure is used up, and no handler is
// called.
void RunLogin(PublisherLoginMode mode) {
    PublisherScript& s = PublisherScripting();
    if (s.loginSilent) return;
    bool fail = s.loginFailures > 0;
    // Used up at the call and not at the answer: with one failure scripted, two quick logins give
    // one failure and one normal attempt.
    if (fail) --s.loginFailures;
    const InstallIdentity* identity = Identity();
    PublisherUser user;
    // A scripted open id replaces the install's own, but the token request is still signed with
    // the install's key.
    user.openId = s.openId.value_or(identity ? identity->openId : std::string());
    user.nickName = s.nickName;
    user.mobile = s.mobile;
    user.loginType = s.loginType;
    user.isRealNameVerified = s.realNameVerified;
    user.isAdult = s.adult;
    // Ends the login either way. The delay is copied now, and on the token path it starts once the
    // token result is in, so the player waits for the request and then the delay.
    auto answer = [delay = s.answerDelay, mode](bool fail, int code, std::string message, PublisherUser user) {
        Answer(delay, [fail, code, message, user, mode] {
            Handlers& h = handlers();
            if (fail) {
                if (h.loginFailure) h.loginFailure(code, message, mode);
                return;
            }
            // The user is stored before the handler is told, so the handler can already call
            // UnBind or CloseAccount as a logged-in player.
            h.user = user;
            if (h.loginSuccess) h.loginSuccess(user, mode);
        });
    };
    // An identity is required here, so FetchToken below can dereference it. A scripted failure
    // skips this check and reports "login failed" even without an identity.
    if (!fail && (!identity || !ValidOpenId(user.openId))) return answer(true, -200, "bad open id", user);
    if (fail) return answer(true, -200, "login failed", user);
    FetchToken(*identity, user.openId, [answer, user](std::string token) mutable {
        // -201 tells a missing token apart from the -200 of the failures above.
        if (token.empty()) return answer(true, -201, "no login token", user);
        user.token = std::move(token);
        answer(false, 0, {}, user);
    });
}

}  // namespace

const char* PublisherLoginModeName(PublisherLoginMode mode) {
    switch (mode) {
        case PublisherLoginMode::NormalLogin: return "NormalLogin";
        case PublisherLoginMode::AccountBind: return "AccountBind";
        case PublisherLoginMode::SwitchAccount: return "SwitchAccount";
    }
    // Reached by a value outside the enum, for instance one cast from an integer.
    return "NormalLogin";
}

PublisherScript& PublisherScripting() {
    static PublisherScript s;
    return s;
}

const PublisherRecord& PublisherHistory() { return record(); }

void SetPublisherGameServer(std::function<std::string()> address) { gameServer() = std::move(address); }

// For "kt_ab" at 1000 the signed body is "v1.kt_ab.1000", and the token is that body, a dot and 64
// hex digits. A valid open id contains no dot, so the token splits into exactly four parts.
// Without a test secret the result is empty.
std::string SignPublisherToken(const std::string& openId, std::int64_t issuedAtMs) {
    std::string secret = TestSecret();
    if (secret.empty()) return {};
    std::string body = "v1." + openId + "." + std::to_string(issuedAtMs);
    return body + "." + engine::Digest::HmacSha256Hex(engine::AsBytes(secret), engine::AsBytes(body));
}

// ---- core and accounts ---------------------------------------------------------------

void Publisher::Init(InitSuccess onSuccess, Failure onFail) {
    ++record().initCalls;
    PublisherScript& s = PublisherScripting();
    // A silent Init is counted in the record but takes no session number and uses up no scripted
    // failure.
    if (s.initSilent) return;
    bool fail = s.initFailures > 0;
    if (fail) --s.initFailures;
    int session = ++handlers().sessions;
    // Read now, so the ids in the answer belong to the device as it was at the call.
    std::string deviceId = Device().deviceId;
    Answer(s.answerDelay, [=] {
        if (fail) {
            if (onFail) onFail(-100, "network unavailable");
            return;
        }
        if (onSuccess)
            onSuccess(deviceId, "inst-" + deviceId, "ss-" + deviceId + "-" + std::to_string(session),
                      "uu-" + deviceId);
    });
}

void Publisher::SetLoginHandlers(LoginSuccess onSuccess, LoginFailure onFail) {
    handlers().loginSuccess = std::move(onSuccess);
    handlers().loginFailure = std::move(onFail);
}

void Publisher::Login() {
    ++record().loginCalls;
    RunLogin(PublisherLoginMode::NormalLogin);
}

void Publisher::SwitchAccount() {
    ++record().switchCalls;
    RunLogin(PublisherLoginMode::SwitchAccount);
}

void Publisher::VisitorBind() {
    ++record().bindCalls;
    RunLogin(PublisherLoginMode::AccountBind);
}

bool Publisher::IsVisitor() { return PublisherScripting().visitor; }

void Publisher::UnBind(std::function<void(const PublisherUser&)> onSuccess, Failure onFail) {
    // The user is copied at the call, so an account closed before the answer arrives does not
    // change it.
    auto user = handlers().user;
    Answer(PublisherScripting().answerDelay, [=] {
        if (!user) {
            if (onFail) onFail(-300, "not logged in");
        } else if (onSuccess) {
            onSuccess(*user);
        }
    });
}

void Publisher::CloseAccount(std::function<void(const std::string&)> onSuccess, Failure onFail) {
    // Decided at the call, while the user is removed at the answer: a second call made in between
    // still succeeds.
    bool loggedIn = handlers().user.has_value();
    Answer(PublisherScripting().answerDelay, [=] {
        if (!loggedIn) {
            if (onFail) onFail(-300, "not logged in");
            return;
        }
        // Cleared before onSuccess runs, so a call made from that callback already finds nobody
        // logged in.
        handlers().user.reset();
        if (onSuccess) onSuccess("account closed");
    });
}

void Publisher::QueryAccountInfo(std::function<void(const std::map<std::string, std::string>&)> onSuccess,
                                 Failure onFail) {
    // Without a login the query still succeeds, with an empty map; the failure callback goes
    // unused.
    auto user = handlers().user;
    Answer(PublisherScripting().answerDelay, [=] {
        (void)onFail;
        std::map<std::string, std::string> info;
        if (user) {
            info["open_id"] = user->openId;
            info["login_type"] = std::to_string(user->loginType);
        }
        if (onSuccess) onSuccess(info);
    });
}

// ---- compliance ----------------------------------------------------------------------

void Publisher::SetRealNameHandlers(std::function<void(bool, const std::string&)> onSuccess, Failure onFail) {
    handlers().realNameSuccess = std::move(onSuccess);
    handlers().realNameFailure = std::move(onFail);
}

// Leaves the failure handler as it was, unlike SetRealNameHandlers, which replaces both.
void Publisher::SetRealNameSuccessHandler(std::function<void(bool, const std::string&)> onSuccess) {
    handlers().realNameSuccess = std::move(onSuccess);
}

void Publisher::SetAntiAddictionHandler(std::function<void()> onConfirm) { handlers().antiAddiction = std::move(onConfirm); }

void Publisher::GetDeviceRealNameVerifiedInfo(std::function<void(bool, bool)> onSuccess, Failure onFail) {
    // The whole script is copied, so changes made before the answer do not show in it.
    PublisherScript s = PublisherScripting();
    Answer(s.answerDelay, [=] {
        (void)onFail;
        if (onSuccess) onSuccess(s.realNameVerified, s.adult);
    });
}

// Stands for the player's tap. Even with a delay of 0 the handler runs at a dispatcher run and not
// inside this call.
void Publisher::PlayerConfirmsAntiAddiction() {
    Answer(0, [] {
        if (handlers().antiAddiction) handlers().antiAddiction();
    });
}

// `isAdult` reaches the game when `ok` is true; a failed check reports -500 and drops it.
void Publisher::PlayerFinishesRealName(bool ok, bool isAdult) {
    Answer(0, [=] {
        Handlers& h = handlers();
        if (ok) {
            if (h.realNameSuccess) h.realNameSuccess(isAdult, "");
        } else if (h.realNameFailure) {
            h.realNameFailure(-500, "real-name verification failed");
        }
    });
}

// ---- pages, device info, app log -----------------------------------------------------

namespace {

// The stand-in's own page in place of the publisher's web page: a sheet over the game (an
// overlay canvas above every screen and the loading overlay) with the page's title, its
// text and a close button. A new page replaces the one shown.
constexpr const char* kPageObject = "PublisherPage";

void ShowPage(const std::string& title, const std::string& body) {
    using namespace engine;
    // The page on show goes first, so one object at most carries this name and the next Find meets
    // the right one.
    if (SceneObject* old = SceneObject::Find(kPageObject)) DestroyImmediate(old);
    SceneObject* root = SceneObject::Create(kPageObject);
    // Keeps the page open when the game loads another scene.
    DontDestroyOnLoad(root);
    EnsureRectTransform(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(32000);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The font sizes below are in units of this 720 by 1280 reference.
    scaler->referenceResolution = {720, 1280};
    root->AddComponent<GraphicRaycaster>();
    // With zero offsets the object fills exactly the area between its anchors, given as shares of
    // the parent. In a parent of 720 by 1280 the title, from 0.05 to 0.95 across and 0.86 to 0.95
    // up, is 648 wide and about 115 high.
    auto stretch = [](SceneObject* o, Vector2 min, Vector2 max) {
        RectTransform* rt = EnsureRectTransform(o);
        rt->SetAnchorMin(min);
        rt->SetAnchorMax(max);
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
        return rt;
    };
    auto* sheet = SceneObject::Create("Sheet", root->transform());
    stretch(sheet, {0, 0}, {1, 1});
    sheet->AddComponent<Image>()->SetColor(Color(0.97f, 0.96f, 0.93f, 1));  // takes every touch below it
    auto text = [&](const char* name, const std::string& words, Vector2 min, Vector2 max, int size, TextAnchor anchor) {
        auto* o = SceneObject::Create(name, sheet->transform());
        stretch(o, min, max);
        auto* t = o->AddComponent<Text>();
        t->SetText(words);
        t->SetFontSize(size);
        t->SetAlignment(anchor);
        t->SetColor(Color(0.15f, 0.12f, 0.1f, 1));
        // Words take no touches, so these go to the sheet behind them.
        t->SetRaycastTarget(false);
        return t;
    };
    text("Title", title, {0.05f, 0.86f}, {0.95f, 0.95f}, 40, TextAnchor::MiddleCenter);
    text("Body", body, {0.08f, 0.2f}, {0.92f, 0.84f}, 26, TextAnchor::UpperLeft);
    auto* close = SceneObject::Create("CloseBtn", sheet->transform());
    RectTransform* crt = stretch(close, {0.3f, 0.06f}, {0.7f, 0.14f});
    (void)crt;
    auto* face = close->AddComponent<Image>();
    face->SetColor(Color(0.85f, 0.45f, 0.2f, 1));
    auto* button = close->AddComponent<Button>();
    button->SetTargetGraphic(face);
    // The button keeps a reference that is checked at the click instead of a bare pointer, since
    // the page may have been replaced or destroyed by then.
    Ref<SceneObject> page(root);
    button->onClick.Add([page] {
        if (SceneObject* o = page.get()) Destroy(o);
    });
    auto* label = SceneObject::Create("Label", close->transform());
    stretch(label, {0, 0}, {1, 1});
    auto* l = label->AddComponent<Text>();
    l->SetText("关闭");
    l->SetFontSize(32);
    l->SetAlignment(TextAnchor::MiddleCenter);
    l->SetColor(Color::white());
    // Leaves the touch to the button's face, which lies under the label.
    l->SetRaycastTarget(false);
}

}  // namespace

void Publisher::OpenUserProtocol() {
    record().pagesOpened.push_back("userProtocol");
    ShowPage("用户协议", "欢迎使用本游戏。\n\n开始游戏即表示您同意遵守本协议的各项条款：请文明游戏，"
                         "妥善保管您的账号，不得利用游戏从事违法活动。");
}
void Publisher::OpenPrivacyProtocol() {
    record().pagesOpened.push_back("privacyProtocol");
    ShowPage("隐私政策", "我们重视您的隐私。\n\n游戏仅为提供服务所必需而使用您的设备信息与游戏数据，"
                         "不会向第三方出售您的个人信息。");
}
// Recorded without a page being shown, as is the feedback page below.
void Publisher::OpenIdentifyProtocol() { record().pagesOpened.push_back("identifyProtocol"); }
void Publisher::OpenUserFeedback() { record().pagesOpened.push_back("feedback"); }
void Publisher::BlockPersonalizedAds(bool block) { record().personalizedAdsBlocked = block; }

void Publisher::CloseDeviceInfo(std::function<void(const std::string&)> onSuccess, Failure onFail) {
    ++record().closeDeviceInfoCalls;
    Answer(PublisherScripting().answerDelay, [=] {
        (void)onFail;
        if (onSuccess) onSuccess("device information collection stopped");
    });
}

// Before the first session the number is 0, so device "d1" gives "ss-d1-0".
std::string Publisher::GetSsid() { return "ss-" + Device().deviceId + "-" + std::to_string(handlers().sessions); }

std::string Publisher::GetAbValue(const std::string& key, const std::string& defaultValue) {
    auto& ab = PublisherScripting().abValues;
    auto it = ab.find(key);
    // The default stands in for an absent key; a key scripted with empty text returns that empty
    // text.
    return it == ab.end() ? defaultValue : it->second;
}

void Publisher::OnEventV3(const std::string& eventName, const std::string& jsonText) {
    // The JSON is kept as it was given, without being parsed or checked.
    record().events.emplace_back(eventName, jsonText);
}

// ---- rewarded video ------------------------------------------------------------------

std::shared_ptr<PublisherRewardedAd> Publisher::CreateRewardedAd() {
    ++record().adsCreated;
    return std::make_shared<PublisherRewardedAd>();
}

// Posts one ad event without keeping the ad alive: if the game has dropped its last reference by
// then, nothing is called. Disposal is checked at delivery, so Dispose also silences events
// already on their way, except those with evenWhenDisposed. weak_from_this needs an ad owned by a
// shared_ptr, as CreateRewardedAd makes it; another ad would raise no events.
void PublisherRewardedAd::Raise(double delay, std::function<void(PublisherRewardedAd&)> event, bool evenWhenDisposed) {
    std::weak_ptr<PublisherRewardedAd> weak = weak_from_this();
    Answer(delay, [weak, event = std::move(event), evenWhenDisposed] {
        auto self = weak.lock();
        if (!self || (self->disposed_ && !evenWhenDisposed)) return;
        event(*self);
    });
}

void PublisherRewardedAd::Load(const RewardedAdRequest& request) {
    // Kept for Show, which takes the reward's name and amount from it.
    request_ = request;
    ++record().adLoads;
    record().adUnitIds.push_back(request.androidUnitId);
    record().adOrientations.push_back(request.orientation);
    PublisherScript& s = PublisherScripting();
    switch (s.adLoad) {
        case PublisherAdLoad::Never: return;
        case PublisherAdLoad::Error: {
            int code = s.adLoadErrorCode;
            Raise(s.adLoadSeconds, [code](PublisherRewardedAd& ad) {
                if (ad.onLoadError) ad.onLoadError(code, "no ad filled");
            });
            return;
        }
        case PublisherAdLoad::Normal:
            Raise(s.adLoadSeconds, [](PublisherRewardedAd& ad) {
                // Both callbacks belong to one event, so cached follows loaded directly and a
                // Dispose from another event cannot fall between them.
                if (ad.onLoaded) ad.onLoaded();
                if (ad.onCached) ad.onCached();
            });
            return;
    }
}

// Posts the whole course of the ad up front: shown at once, the rest at or halfway to
// adPlaySeconds. Events with equal delays count on the dispatcher to run them in the order they
// were posted, so the order of the Raise calls is the order the game should see.
void PublisherRewardedAd::Show() {
    ++record().adShows;
    PublisherScript& s = PublisherScripting();
    // Copied now, so loading another request during playback does not change the reward reported
    // for this one.
    float amount = static_cast<float>(request_.rewardAmount);
    std::string name = request_.rewardName;
    Raise(0, [](PublisherRewardedAd& ad) {
        if (ad.onShown) ad.onShown();
    });
    double end = s.adPlaySeconds;
    auto complete = [](PublisherRewardedAd& ad) {
        if (ad.onCompleted) ad.onCompleted();
    };
    auto verify = [amount, name](bool ok) {
        return [ok, amount, name](PublisherRewardedAd& ad) {
            if (ad.onVerify) ad.onVerify(ok, amount, name);
        };
    };
    auto close = [](PublisherRewardedAd& ad) {
        if (ad.onClosed) ad.onClosed();
    };
    switch (s.adPlay) {
        case PublisherAdPlay::Normal:
        case PublisherAdPlay::DuplicateClose:
            // Lets a test send the reward check ahead of the completion; both come before the
            // close either way.
            if (s.verifyBeforeComplete) {
                Raise(end, verify(true));
                Raise(end, complete);
            } else {
                Raise(end, complete);
                Raise(end, verify(true));
            }
            Raise(end, close);
            // The second close goes out even when the ad is disposed. A game that disposes the ad
            // in its first onClosed would otherwise not meet the duplicate.
            if (s.adPlay == PublisherAdPlay::DuplicateClose) Raise(end, close, true);
            return;
        case PublisherAdPlay::Skip:
            // A skip comes halfway: with adPlaySeconds at 30, skipped and closed both arrive at
            // 15, with no completion and no reward check.
            Raise(end / 2, [](PublisherRewardedAd& ad) {
                if (ad.onSkipped) ad.onSkipped();
            });
            Raise(end / 2, close);
            return;
        // The reward check is left out altogether here, while VerifyRefused below does call
        // onVerify, with false.
        case PublisherAdPlay::CloseWithoutVerify:
            Raise(end, complete);
            Raise(end, close);
            return;
        case PublisherAdPlay::VerifyRefused:
            Raise(end, complete);
            Raise(end, verify(false));
            Raise(end, close);
            return;
        case PublisherAdPlay::PlaybackError:
            // The error takes the place of completion and reward check, but the close still
            // follows, so a game that waits for onClosed goes on.
            Raise(end / 2, [](PublisherRewardedAd& ad) {
                if (ad.onVideoError) ad.onVideoError();
            });
            Raise(end / 2, close);
            return;
    }
}

void PublisherRewardedAd::Dispose() {
    // A repeated Dispose is not counted again, so adsDisposed can be compared with adsCreated.
    if (disposed_) return;
    disposed_ = true;
    ++record().adsDisposed;
}

}  // namespace platform
