/*
 * Brings the game up and then drives it each frame. Awake registers the single start-up object,
 * connects the subsystem links and reads the package setup; Start waits a frame, installs the
 * tables and channel, then sets Initialized, which lets Update run. Update calls DoUpdate, where
 * loadOnceCounter walks through SDK, hot update and login, and loadCounter walks through save
 * loading, server replies and entry to the main state. The first counter starts the second once
 * both login flags are set. The counters and flags are plain shared values that reply callbacks
 * also write, so a step that is waiting leaves its counter unchanged and is tried again next
 * frame.
 */
#include "core/AppManager.h"

#include <cmath>
#include <exception>

#include "core/AppInfo.h"
#include "core/AssetManager.h"
#include "core/AudioCtr.h"
#include "engine/audio/AudioSource.h"
#include "core/CodePatchManager.h"
#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/GameSetting.h"
#include "core/GameStates.h"
#include "core/MainLoading.h"
#include "core/RoutineRunner.h"
#include "core/SettingManager.h"
#include "core/StateManager.h"
#include "farm/GameInputManager.h"
#include "core/TimeUtil.h"
#include "core/Utils.h"
#include "core/VibrateManager.h"
#include "engine/Application.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/Prefs.h"
#include "engine/SystemInfo.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "hotupdate/HotUpdateLinks.h"
#include "net/HttpService.h"
#include "net/account/Login.h"
#include "net/account/ServerCtrl.h"
#include "net/account/ServerManager.h"
#include "platform/Platform.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SaveDataSystem.h"
#include "player/SaveGameController.h"
#include "player/SkinSystem.h"
#include "screens/BottomBar.h"
#include "screens/UIMatchMain.h"
#include "screens/UIStartLoading.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/AntiAddiction.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/LocalNotification.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKSettings.h"
#include "player/RecordDataTools.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"
#include "ui/UIScreenAdaptive.h"
#include "ui/VFXManager.h"

ENGINE_REGISTER_COMPONENT(AppManager);

using namespace KStore;

namespace {

// Held in a function-local static, so it is constructed on first use whatever order the
// translation units are initialised in.
engine::Ref<AppManager>& registered() {
    static engine::Ref<AppManager> ref;
    return ref;
}

// The initialiser runs for its side effect: it registers the hook during static initialisation. On
// a runtime reset the hook drops the start-up object, then restores the statics, the links and the
// SettingManager overrides, so nothing set by the previous run carries over into the next.
[[maybe_unused]] const bool resetHook = [] {
    engine::Runtime::AddResetHook([] {
        registered() = {};
        AppManager::ResetStatics();
        AppManager::Links::Get() = AppManager::Links{};
        SettingManager::loadBytes = nullptr;
        SettingManager::serverURLOverride.clear();
        SettingManager::hotUpdateOverride.reset();
    });
    return true;
}();

struct ChannelNameEntry {
    const char* name;
    int value;
};
// Read in both directions, by ChannelName and ParseChannel, so names and values have to stay in
// step with channelEnum.
constexpr ChannelNameEntry kChannels[] = {{"ios", -1},  {"none", 0}, {"android", 1}, {"qvbn", 2},
                                          {"oppo", 3},  {"vivo", 4}, {"xiaomi", 5},  {"huawei", 6}};
// Upper bound for channels given as numbers. Values from 7 to 17 parse although they have no entry
// in kChannels; ChannelName reports them as "other".
constexpr int kMaxChannel = 17;

// Logs first and then shows the tip, so a tip raised while no MainLoading exists still reaches the
// log.
void Tip(const std::string& tip) {
    engine::Log::Info("启动提示: " + tip);
    if (MainLoading* loading = MainLoading::Instance()) loading->ShowLoading("", tip, false);
}

// Returns the held screen while it is still the current instance and open, otherwise null. The
// pointer is compared with Instance() before IsClose() is called on it, so a pointer to a screen
// that is already gone is not dereferenced. The boot steps fetch the screen through here on each
// call instead of using startLoading directly.
UIStartLoading* LiveStart(UIStartLoading* held) {
    return held && UIStartLoading::Instance() == held && !held->IsClose() ? held : nullptr;
}

// The match HUD's screen id: the pause picture covers only a running match.
bool MatchHudOnTop() {
    UIManager* ui = UIManager::Instance();
    UIBase* top = ui ? ui->GetTopUIActived() : nullptr;
    return top && top->Type() == EUIType::UIMatchGame;
}

// Counters of the account's rewarded videos, days and uninterrupted online time.
class GlobalGameData : public Singleton<GlobalGameData>, public ISaveDataSystem {
public:
    // Nothing of it goes into the save record.
    void InitData() override {}
    void SaveData(SaveDataGame&) override {}
    void LoadData(SaveDataGame&) override {}
    void AfterLoad() override {}
    void ClearData() override {}
    void ClearAfterLoad() {}
    int Day() const { return day; }

    int day = 0;
    int onlineUninterrupted = 0;
    int adWathcedTime = 0;
    void RegisterEvents() {
        // Guards against a second listener, which would count each finished video twice.
        if (registered_) return;
        registered_ = true;
        EventManager::Instance().AddEventListener(
            EventDefine::OnADVFinish, EventManager::EventDelegate([this](const ObjectArray*) { ++adWathcedTime; }));
    }

private:
    bool registered_ = false;
};

}  // namespace

// Points the seams of the other subsystems at the start-up's own services: the player
// messages' re-sign-in, the save repository's record standing and open id, the server's
// record decoder, the JSON channel's request values, notices and the system browser, and
// the SDK's view of the game. The match fills its own links (MatchStateLinks).
void AppManager::InstallSubsystemLinks() {
    // The links below are mostly lambdas that look their value up when called. That matters
    // because this runs early in Awake, before clientVersion is computed and before the channel is
    // read in Start; copying those values here would freeze their defaults.
    PlayerSystem& players = PlayerSystem::Instance();
    players.hooks.loginInit = [] { Login::Instance().Init(); };
    players.hooks.runLogin = [](std::function<void(const LoginData*)> cb) { ServerCtrl::Instance().RunLogin(cb); };
    players.hooks.resourceVersion = [] { return static_cast<int64_t>(AppInfo::res_version()); };
    players.sdkGameId = SDKSettings::Get().sdkGameId;
    players.sdkPlatfromId = SDKSettings::Get().sdkPlatformId;
    SaveRepository::markRecordDirty = [] { ServerCtrl::Instance().SetLocalRecordState(ERecordState::dirty); };
    SaveRepository::saveOpenIdPrefs = [] { LoginCtrl::Instance().SaveOpenIdPrefs(); };
    // Turns the bool result of RecordDataTools into the optional the decoder link expects: on
    // failure the error text is filled in and nullopt returned, on success the unpacked text.
    Server::RecordData::DecompressData() = [](const std::string& packed, std::string& error) -> std::optional<std::string> {
        std::string text;
        if (!RecordDataTools::DecompressData(packed, text)) {
            error = "the record is not Base64 of GZip";
            return std::nullopt;
        }
        return text;
    };
    ServerManager::Context& context = ServerManager::Instance().context;
    context.uid = [] { return PlayeData::Instance().Uid; };
    context.openId = [] { return PlayeData::Instance().OpenId(); };
    context.channelId = [] { return AppManager::channelID; };
    context.clientVersion = [] { return AppManager::clientVersion; };
    context.languageId = [] { return static_cast<int>(LanguageManager::Instance().CurLanguage()); };
    context.deviceId = [] { return SDKManager::Instance().KTGetDeviceID(); };
    ServerManager::Ui& ui = ServerManager::Instance().ui;
    ui.toast = [](const std::string& text) {
        if (MessageManager* messages = MessageManager::Instance()) messages->AddTips(text);
    };
    ui.serverCodeText = [](int code) {
        auto row = CSVServerCode::GetServerCode(code);
        // A code without a table row is shown as its bare number, so the player still sees
        // something that can be reported.
        return row ? row->msg() : std::to_string(code);
    };
    ui.translate = [](const std::string& text) { return LanguageHelper::GetText(text); };
    ui.twiceConfirm = [](const std::string& content, std::function<void()> right, const std::string& rightText,
                         const std::string& leftText, const std::string& title, bool showClose) {
        if (MessageManager* messages = MessageManager::Instance())
            messages->AddTwiceConfirmBox(content, std::move(right), rightText, nullptr, leftText, title, showClose);
    };
    // OpenUpdateUrl has already refused anything but a web address.
    ui.openUrl = [](const std::string& url) { platform::OpenAddress(url); };
    SDKLinks& links = SDKLinks::Get();
    links.isEnterGame = [] {
        // Answers false while no start-up object is registered, so the SDK may ask before Awake or
        // after OnDestroy.
        AppManager* app = AppManager::Instance();
        return app && app->IsEnterGame;
    };
    links.isLoginSucceeded = [] { return AppManager::isloginSucceeded; };
    KStore::HotUpdate::HotUpdateLinks::Install();
}

// ---- channel -------------------------------------------------------------------------

const char* ChannelName(int channel) {
    for (const auto& c : kChannels)
        if (c.value == channel) return c.name;
    return "other";
}

// Tries the exact names first, then a decimal number with an optional minus. "vivo" gives 4, "-1"
// gives -1, "12" gives 12; "-", "18", "-2" and "Vivo" give nullopt, which makes
// SetChannelID_DoAwake fall back.
std::optional<int> ParseChannel(const std::string& text) {
    for (const auto& c : kChannels)
        if (text == c.name) return c.value;
    // At most three characters reach the digit loop, so v stays below 1000 and cannot overflow.
    if (text.empty() || text.size() > 3) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    int v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v < -1 || v > kMaxChannel) return std::nullopt;
    return v;
}

// ---- statics -------------------------------------------------------------------------

void AppManager::ResetStatics() {
    isloginSucceeded = false;
    playerLoginSuccess = false;
    loadOnceCounter = 0;
    channelID = 2;
    TemporaryServerTimestamp = 0;
    TemporaryServerTimeIncrement = 0;
    CalculatedTemporaryServerTime = false;
    clientVersion = 0;
    curGameType = GameType::None;
    AdvGameType = GameType::None;
    isOpenSkahe = false;
    isRefreshSegment = false;
    joinRoomNumber = 0;
    isPingShen = false;
    pingShenVersion = 0;
    isQuit = false;
    homeScreenShows = 0;
    fatalSetup = false;
    MainState::isEnterMain = false;
}

// Null before Awake has registered the object and again after its OnDestroy, so callers test the
// result.
AppManager* AppManager::Instance() { return registered().get(); }

AppManager::Links& AppManager::Links::Get() {
    static Links links;
    return links;
}

// Rewinds loadCounter alone. loadOnceCounter keeps its place, so SDK, hot update and login steps
// are not repeated, while loading the save, the reply chain and entering the main state are.
// isResetLoading tells the reopened start screen to treat its logo as finished.
void AppManager::ResetLoading() {
    AppManager* app = Instance();
    if (!app) {
        engine::Log::Error("ResetLoading: 没有启动对象");
        return;
    }
    app->loadCounter = 0;
    app->isResetLoading = true;
}

// Splits at the first underscore and ignores whatever follows a second one: "120_True_x" sets
// version 120 and the switch on. "120" has no underscore and returns true with nothing changed,
// while "_True" and "12a_True" are logged and return false.
bool AppManager::SetPingShenInfo(const std::string& info) {
    size_t cut = info.find('_');
    if (cut == std::string::npos) return true;
    std::string version = info.substr(0, cut);
    std::string flag = info.substr(cut + 1);
    if (size_t more = flag.find('_'); more != std::string::npos) flag = flag.substr(0, more);
    std::optional<int> v;
    {
        int n = 0;
        // Nine digits at most keep the number within int: the largest accepted value is 999999999.
        bool ok = !version.empty() && version.size() <= 9;
        for (char c : version) ok = ok && c >= '0' && c <= '9';
        if (ok) {
            for (char c : version) n = n * 10 + (c - '0');
            v = n;
        }
    }
    std::string lower;
    // The cast to unsigned char is required: std::tolower has undefined behaviour for negative
    // char values, which non-ASCII bytes can be.
    for (char c : flag) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Both parts are checked before either static is written, so a bad flag cannot leave a new
    // version paired with the old switch.
    if (!v || (lower != "true" && lower != "false")) {
        engine::Log::Error("评审开关无法解析，忽略: " + info);
        return false;
    }
    pingShenVersion = *v;
    isPingShen = lower == "true";
    return true;
}

void AppManager::SetDontDestruy(engine::SceneObject* obj) {
    if (obj) engine::DontDestroyOnLoad(obj);
}

int AppManager::GetSkinCSV(int _csvId) {
    auto row = CSVSkin::GetSkin(_csvId);
    if (!row) {
        engine::Log::Error("皮肤表没有 id " + std::to_string(_csvId) + "，获取方式按 0 处理");
        return 0;
    }
    return row->getSkin();
}

std::string AppManager::GetInvitationCode(const std::string& format, const std::string& code) {
    return engine::Format(format, appWebsite, GetCodePrefix(), code);
}

// An empty clipboard keeps the previous ClipboardText. Exceptions stop here because the last boot
// step calls this before it advances loadCounter; one escaping would leave the counter at 5.
void AppManager::KTGetTextFromClipboard() {
    try {
        std::string text = SDKManager::Instance().KTGetTextFromClipboard();
        if (!text.empty()) {
            ClipboardText = text;
            // The text may be anything the player copied: only its size is written down.
            engine::Log::Info("【邀请码】: (剪贴板文本 " + std::to_string(text.size()) + " 字节)");
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("剪贴板出错 ") + e.what());
    }
}

// ---- creation ------------------------------------------------------------------------

void AppManager::StartFailed(const std::string& why) {
    fatalSetup = true;
    engine::Log::Error("启动失败: " + why);
    if (MainLoading* loading = MainLoading::Instance()) {
        loading->ShowDialogBox("错误", why, "退出", "退出", [] { engine::Application::Quit(); },
                               [] { engine::Application::Quit(); });
    }
}

void AppManager::Awake() {
    Tip("正在初始化 10%");
    // A second start object, for example after the start scene is loaded again, destroys itself
    // and leaves firstOfItsKind_ false. Its later engine callbacks test that flag and return, so
    // they cannot drive the boot twice or tear down the first object's state.
    if (AppManager* first = Instance(); first && first != this) {
        engine::Destroy(sceneObject());
        return;
    }
    registered() = engine::Ref<AppManager>(this);
    firstOfItsKind_ = true;
    engine::DontDestroyOnLoad(sceneObject());
    InstallSubsystemLinks();
    Tip("正在初始化 20%");
    // Has to be in place before BaseSetup::Setup below, which needs setup.xml.
    SettingManager::loadBytes = [](const std::string& name) -> std::optional<std::string> {
        // Under its bundle key ("Assets/Res/setup.xml") when a bundle holds it, else the
        // packaged file.
        auto bytes = AssetManager::Instance().LoadBytes(name);
        // The packaged file is looked up without its extension: "setup.xml" becomes "setup". A
        // name with no dot is passed whole, since substr then gets npos as its length.
        if (!bytes) bytes = AssetManager::Instance().resourceManager().LoadFileData(name.substr(0, name.rfind('.')));
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    if (!BaseSetup::Setup()) {
        StartFailed("安装包配置文件 setup.xml 无法读取，请重新安装游戏");
        return;
    }
    Links::Get().hotUpdateRollForward();
    CodePatchManager::Load();
    Tip("正在初始化 30%");
    // The engine runs the main-thread dispatcher every frame; SDK callbacks use it.
    Tip("正在初始化 40%");
    clientVersion = Utils::GetVersionInt();
    KTToolPlatform::Instance().KTSetFullScreen();
}

void AppManager::Start() {
    if (!firstOfItsKind_ || fatalSetup) return;
    engine::Ref<AppManager> self(this);
    // The lambda takes self as a parameter and captures nothing. Parameters are copied into the
    // coroutine frame, whereas captures live in the temporary lambda and would be gone once the
    // routine resumes after its first suspension.
    StartRoutine([](engine::Ref<AppManager> self) -> engine::Routine {
        engine::Application::SetTargetFrameRate(60);
        co_await engine::NextFrame{};
        // Fetched after the wait because the object may have been destroyed during that frame.
        AppManager* app = self.get();
        if (!app) co_return;
        Tip("正在初始化 70%");
        AssetManagerSetup::Setup();
        if (!CSVGame_config::CheckAtStartup()) {
            app->StartFailed("游戏配置表缺少数据，请重新安装游戏");
            co_return;
        }
        Tip("正在初始化 80%");
        app->SetChannelID_DoAwake();
        Tip("正在初始化 90%");
        // Set last: from the next Update on, the boot steps use the tables and the channel
        // prepared above.
        app->Initialized = true;
    }(self));
}

// Takes the channel from the KeltoPentaro scene object. A missing object, a missing component or a
// text that does not parse all end in qvbn with an error logged, so channelID holds a usable value
// before the hot update is started with it.
void AppManager::SetChannelID_DoAwake() {
    KeltoPentaroChina* sdk = nullptr;
    if (engine::SceneObject* go = engine::SceneObject::Find("KeltoPentaro")) sdk = go->GetComponent<KeltoPentaroChina>();
    std::optional<int> parsed = sdk ? ParseChannel(sdk->PENTARO_CHANNEL) : std::nullopt;
    if (parsed) {
        channelID = *parsed;
    } else {
        channelID = static_cast<int>(channelEnum::qvbn);
        engine::Log::Error(std::string("转换渠道出错了") +
                           (sdk ? "渠道文本 '" + sdk->PENTARO_CHANNEL + "' 不是渠道" : std::string("没有 KeltoPentaro")));
    }
    engine::Log::Info(std::string("当前渠道 ：") + ChannelName(channelID));
}

// ---- boot sequencer ------------------------------------------------------------------

void AppManager::DoUpdate() {
    // The order matters: when the first counter sets loadCounter to 0, the second one runs its
    // step 0 in the same frame.
    RunFirstCounter();
    RunSecondCounter();
}

// Runs one step per call. A break that leaves loadOnceCounter unchanged means "ask again next
// frame", which is how the waits for the SDK, the hot update and the logins work without blocking.
void AppManager::RunFirstCounter() {
    UIStartLoading* start = LiveStart(startLoading);
    switch (loadOnceCounter) {
        case 0:
            Tip("正在初始化 99%");
            startLoading = UIManager::Instance()->OpenUI<UIStartLoading>();
            if ((start = LiveStart(startLoading))) {
                start->SetTargetProGress(0);
                start->SetTipsText("启动中");
                start->StartLogoAni();
            }
            loadOnceCounter = 1;
            break;
        case 1:
            // Stays on this step while no start screen is open, because SDK start-up and the font
            // handed to MainLoading depend on it.
            if (!start) break;
            SDKManager::Instance().Init_Awake();
            if (MainLoading* loading = MainLoading::Instance())
                loading->SetRemoteRes(start->infoText ? start->infoText->font() : nullptr);
            loadOnceCounter = 2;
            break;
        case 2:
            if (SDKManager::IsSDKInitSuccess()) loadOnceCounter = 3;
            break;
        case 3:
            SDKManager::Instance().PostInit("1.0.0");
            HttpService::Instance().Init();
            ServerManager::Instance().Setup();
            if (start) start->SetTargetProGress(0.05f);
            loadOnceCounter = 4;
            break;
        case 4:
            Links::Get().hotUpdateInit(channelID);
            loadOnceCounter = 5;
            break;
        case 5: {
            bool done = Links::Get().hotUpdateStep();
            // Polled every frame until the update reports it has finished; the later steps would
            // otherwise run while resources are still being replaced.
            if (!done) break;
            if (start) start->SetTipsText("加载中");
            (void)AntiAddiction::Instance();
            SDKManager::Instance().IOS_ATTRequestTracking();
            loadOnceCounter = 6;
            break;
        }
        case 6:
            if (start) start->SetTargetProGress(0.01f);
            loadOnceCounter = 7;
            break;
        case 7:
            if (start) start->SetTargetProGress(0.02f);
            loadOnceCounter = 8;
            break;
        case 8:
            CSVVibrateMode::GetAllDic(true);
            CSVVibrateConfig::GetAllDic(true);
            if (start) start->SetTargetProGress(0.03f);
            loadOnceCounter = 9;
            break;
        case 9:
            // Keeps the low 32 bits of the tick count, the part that changes fastest, as the seed.
            engine::Random::InitState(static_cast<int>(static_cast<uint32_t>(engine::DateTime::Now().Ticks())));
            UIScreenAdaptive::Init();
            GlobalGameData::Instance().RegisterEvents();
            if (start) start->SetTargetProGress(0.04f);
            loadOnceCounter = 10;
            break;
        case 10: {
            loadOnceCounter = 11;
            std::string text;
            ServerCtrl::Instance().TryShowAnnounce(text);
            break;
        }
        case 11: {
            engine::Ref<AppManager> self(this);
            // Advanced before the call because RunLogin may answer from inside it. Assigning 12
            // afterwards would overwrite the value OnLoginData had just written.
            loadOnceCounter = 12;
            ServerCtrl::Instance().RunLogin([self](const LoginData* data) {
                if (AppManager* app = self.get()) app->OnLoginData(data);
            });
            break;
        }
        // Moves on after one frame whether or not the login has answered; the actual wait is the
        // test of the two flags in step 13.
        case 12: loadOnceCounter = 13; break;
        case 13:
        case 14:
            // Both flags are needed: one login alone leaves the counter here. A retry from a login
            // dialog sets it back to 11, and the sequence 11, 12, 13 runs again.
            if (!isloginSucceeded || !playerLoginSuccess) break;
            if (loadOnceCounter == 13) {
                engine::Log::Info("两个登录完成，同步昵称和头像");
                VeskSDKBase& sdk = SDKManager::Instance().CurrentVeskSDK();
                sdk.GetNickName([](const std::string& name) {
                    // An empty name or avatar address is not sent, so it does not replace what the
                    // server holds. The first argument tells the edits apart: 1 for the name, 2
                    // for the avatar.
                    if (!name.empty()) PlayerSystem::Instance().SendMessage_PlayerEdit(1, name, 0, nullptr);
                });
                sdk.GetAvatarUrl([](const std::string& url) {
                    if (!url.empty()) PlayerSystem::Instance().SendMessage_PlayerEdit(2, url, 0, nullptr);
                });
                loadCounter = 0;
                loadOnceCounter = 14;
                break;
            }
            // Reached a frame after step 13, when RunSecondCounter has normally moved loadCounter
            // to 1 already, so it is left alone; just a negative value is raised to 0. Step 15 has
            // no case, so the first counter rests there.
            if (loadCounter < 0) loadCounter = 0;
            loadOnceCounter = 15;
            break;
        default: break;
    }
}

// Handles the answer of the SDK login, with null meaning it failed. On success the user login is
// sent, and the player login follows once that is accepted. Either failure opens a dialog whose
// retry re-initialises Login and puts loadOnceCounter back to 11, so the next frame calls RunLogin
// again.
void AppManager::OnLoginData(const LoginData* data) {
    auto retry = [] {
        Login::Instance().Init();
        loadOnceCounter = 11;
    };
    auto quit = [] { ServerCtrl::QuitApplication(); };
    if (!data) {
        ServerCtrl::ShowLoginModal("登陆失败，请稍后再试!", retry, quit);
        return;
    }
    ServerCtrl::SendUserLogin(*data, [retry, quit](bool ok) {
        if (ok) ServerCtrl::SendPlayerLogin();
        else ServerCtrl::ShowLoginModal("登陆游戏失败，请检查网络后重试!", retry, quit);
    });
    // On to the wait for both logins, where the profile edits go out: from the login step
    // whether the SDK answered inside RunLogin or frames later. A value another login path
    // wrote (11 for a retry, 13 after its own request) stays.
    if (loadOnceCounter == 12) loadOnceCounter = 13;
}

// Steps 0 to 5 each run once per pass, one per frame, and step 6 is the resting state. The counter
// starts at -1, which matches no case, so nothing happens until the login steps or ResetLoading
// set it to 0.
void AppManager::RunSecondCounter() {
    UIStartLoading* start = LiveStart(startLoading);
    switch (loadCounter) {
        case 0: {
            UIManager::Instance()->CloseAllUI(UIManager::UICloseType::Normal);
            engine::Ref<AppManager> self(this);
            // The screen may arrive frames later. Until then startLoading still points at the old
            // one, and LiveStart gives null once that is closed, so the steps in between skip
            // their progress calls.
            UIManager::Instance()->OpenUIAsync<UIStartLoading>([self](UIStartLoading* ui) {
                AppManager* app = self.get();
                if (!app || !ui) return;
                app->startLoading = ui;
                ui->SetTargetProGress(0.05f);
                ui->SetTipsText("加载中");
                if (app->isResetLoading) ui->SetLogoFinish(true);
            });
            loadCounter = 1;
            break;
        }
        case 1:
            if (start) start->SetTargetProGress(0.06f);
            loadCounter = 2;
            break;
        case 2: {
            SaveGameController& save = SaveGameController::Instance();
            // Must come before IsEnterGame is set. That flag permits the saves on focus loss,
            // pause and quit, which would otherwise write player data that has not been loaded
            // yet.
            save.LoadGame();
            if (save.IsInitThisTime()) save.SaveGame(true);
            IsEnterGame = true;
            if (start) start->SetTargetProGress(0.07f);
            VibrateManager::Enable = PlayeData::Instance().VibrationIsOn;
            loadCounter = 3;
            break;
        }
        case 3: {
            if (!playerLoginSuccess) break;
            engine::Ref<AppManager> self(this);
            // Stays true until the last reply of the chain below: server time, then player info,
            // then the skin list. Each request is sent from the previous one's callback, and the
            // flag is cleared whether or not the skin list succeeded.
            bootChainOpen = true;
            CommonSystem::Instance().Recv_GetServerTime([self] {
                PlayeData::Instance().SetDayOfTheWeek();
                PlayerSystem::Instance().SendMessage_PlayerInfo(
                    [self] {
                        SkinSystem::Instance().SendMessage_SkinList([self](bool) {
                            SkinSystem::Instance().ShuaXinAdvSkin();
                            AppManager* app = self.get();
                            if (app) app->bootChainOpen = false;
                            // matchMain is compared with the live instance before use, because the
                            // screen may have been closed while the replies were under way.
                            if (app && app->matchMain && UIMatchMain::Instance() == app->matchMain)
                                app->matchMain->RefreshButton();
                            if (MainLoading* loading = MainLoading::Instance(); loading && loading->Bottonmenu)
                                if (auto* bar = loading->Bottonmenu->GetComponentInChildren<BtnSelected>(true))
                                    bar->RefreBtnStatu();
                            if (joinRoomNumber != 0) {
                                const std::string code = std::to_string(joinRoomNumber);
                                // Cleared before the check so that a pending room number is used
                                // once, even if ResetLoading runs this chain again.
                                joinRoomNumber = 0;
                                Links::Get().checkTeamInvite(code);
                            }
                        });
                    },
                    false);
            });
            // Does not wait for the replies: steps 4 and 5 follow on the next two frames, so the
            // main state can be entered while bootChainOpen is still true.
            loadCounter = 4;
            break;
        }
        case 4:
            PlayerSystem::Instance().SendStartupReads();
            loadCounter = 5;
            break;
        case 5:
            StateTransform::TransformState(StateDefine::MAIN_STATE, TransformType::Nothing, false, false, nullptr);
            if (start) start->SetTargetProGress(0.1f);
            LocalNotification::DoAwake();
            SDKManager::Instance().EnterGame();
            KTGetTextFromClipboard();
            loadCounter = 6;
            break;
        default: break;
    }
}

// ---- per frame -----------------------------------------------------------------------

void AppManager::Update() {
    // Holds everything back until Start's routine has finished, including the boot counters.
    if (!firstOfItsKind_ || !Initialized) return;
    float dt = engine::Time::deltaTime();
    float udt = engine::Time::unscaledDeltaTime();
    // Truncates to whole milliseconds: a frame of 0.0167 s counts as 16.
    int ms = static_cast<int>(dt * 1000.0f);
    int ums = static_cast<int>(udt * 1000.0f);
    ADVCallBackEvent::DoUpdate();
    HttpService::Instance().Update(dt, engine::Time::frameCount());
    StateManager::Instance().Update(ms);
    GameInputManager::Instance().DoUpdate();
    ServerCtrl::Instance().DoUpdate(static_cast<float>(ums), static_cast<float>(ms));
    DOVODAZIZuvurod::Instance().Update(static_cast<float>(ms));
    // Frames of five seconds or longer, such as the first one after a long stall, are left out of
    // the online time: a frame of 0.02 s is added, one of 30 s is not. The server clock below
    // still receives the whole span.
    if (udt < 5.0f) {
        PlayeData& p = PlayeData::Instance();
        p.TotalOnLineTime += udt;
        p.OnLineTimeServer += udt;
        p.ResetDayServer();
    }
    ServerManager::Instance().LocalUpdateServerTime(static_cast<int64_t>(static_cast<double>(udt) * 1000.0));
    DoUpdate();
    BackKey();
    // Counts in seconds, while TemporaryServerTimestamp is in milliseconds, so a reader combining
    // the two has to convert.
    if (CalculatedTemporaryServerTime) TemporaryServerTimeIncrement += udt;
}

void AppManager::FixedUpdate() {
    // Tests firstOfItsKind_ but not Initialized, so states and effects are stepped during the boot
    // as well.
    if (!firstOfItsKind_) return;
    StateManager::Instance().FixedUpdate();
    // Rounds up to whole milliseconds. The small subtraction absorbs float error: a step of
    // 20.00001 ms gives 20, not 21, while 16.7 still gives 17.
    VFXManager::Instance().DoUpdate(std::ceil(engine::Time::fixedDeltaTime() * 1000.0f - 1e-4f));
}

// Leaves to the home screen on the second of two presses less than three seconds apart. With a
// press at second 100, one at 102 leaves (102 - 100 = 2), while one at 103 just becomes the new
// first press. Ignored until loadCounter reaches 6, when the main state has been entered.
void AppManager::BackKey() {
    if (loadCounter < 6 || engine::Platform::current() != engine::DevicePlatform::Android ||
        !engine::Input::GetKeyDown(engine::KeyCode::Escape))
        return;
    engine::Log::Info("安卓 触发返回键");
    int64_t now = static_cast<int64_t>(std::floor(engine::DateTime::UtcNow().SecondsSince1970()));
    if (now - curBackTime >= 3) {
        curBackTime = now;
        return;
    }
    ++homeScreenShows;
    if (Links::Get().showHomeScreen) {
        Links::Get().showHomeScreen();
        return;
    }
    // The home intent, started on the current activity.
    engine::NativeResult r = engine::NativeClass("android.app.Activity")
                                 .CallStatic("startActivity", {std::string("android.intent.action.MAIN"),
                                                               std::string("android.intent.category.HOME")});
    if (!r.ok) engine::Log::Warning("返回桌面: " + r.error);
}

// ---- application events --------------------------------------------------------------

void AppManager::ShowPauseViewFor(bool away) {
    MainLoading* loading = MainLoading::Instance();
    if (!loading || !loading->PauseView) return;
    // On return away is false, so the picture is hidden whichever screen is on top by then.
    loading->PauseView->sceneObject()->SetActive(away && MatchHudOnTop());
}

void AppManager::OnApplicationFocus(bool focus) {
    if (!firstOfItsKind_) return;
    engine::Log::Info(std::string("OnApplicationFocus ") + (focus ? "True" : "False"));
    ShowPauseViewFor(!focus);
    // Sent for both directions, so the match can measure the time spent away from the two
    // timestamps.
    Links::Get().matchFocusChanged(focus, static_cast<int>(TimeUtil::timestemp()));
    if (!focus && IsEnterGame) {
        try {
            SaveGameController::Instance().SaveGameWithCD(true);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("OnApplicationFocus 异常 ") + e.what());
        }
    }
}

void AppManager::OnApplicationPause(bool pauseStatus) {
    if (!firstOfItsKind_) return;
    engine::Log::Info(std::string("OnApplicationPause ") + (pauseStatus ? "True" : "False"));
    ShowPauseViewFor(pauseStatus);
    if (!pauseStatus && IsEnterGame) KTGetTextFromClipboard();
    try {
        if (IsEnterGame) SaveGameController::Instance().SaveGameWithCD(pauseStatus);
        LocalNotification::DoOnApplicationPause(pauseStatus);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("OnApplicationPause 异常 ") + e.what());
    }
    // Placed after the try block so the preferences are flushed even when saving the game threw.
    if (pauseStatus) engine::Prefs::Save();
}

void AppManager::OnApplicationQuit() {
    if (!firstOfItsKind_) return;
    isQuit = true;
    engine::Log::Info("OnApplicationQuit");
    try {
        if (IsEnterGame) {
            if (AudioCtr* audio = AudioCtr::Instance(); audio && audio->bgMusicSource) audio->bgMusicSource->Stop();
            SaveGameController::Instance().DoOnApplicationQuit();
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("OnApplicationQuit 异常 ") + e.what() + " ");
    }
    engine::Prefs::Save();
    engine::Application::Quit();
}

void AppManager::OnDestroy() {
    // A duplicate destroyed in Awake returns here, so it neither shuts down the hot update nor
    // clears the registration of the first object.
    if (!firstOfItsKind_) return;
    Links::Get().hotUpdateDestroy();
    if (registered().get() == this) registered() = {};
}
