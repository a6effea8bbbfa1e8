#pragma once
// The start-up object: a component of the start scene that survives scene loads. On
// creation it reads the package settings, loads the code patch and computes the client
// version; one frame later it installs the table loaders, reads the distribution channel
// and marks itself initialised. From then on it drives the game each frame (replies, the
// state manager, the account controller, the online clocks, the boot sequencer, the back
// key) and reacts to focus, pause and quit. It also holds the process-wide values other
// subsystems read and write (channel, client version, login flags, current play mode).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Links.h"

#include "core/GameType.h"
#include "engine/Object.h"

class UIStartLoading;
class UIMatchMain;

// The distribution channel sent to the server.
enum class channelEnum : int {
    ios = -1, none = 0, android = 1, qvbn = 2, oppo = 3, vivo = 4, xiaomi = 5, huawei = 6,
};
const char* ChannelName(int channel);
// A channel text by member name (exact case) or as a decimal number of a known channel.
std::optional<int> ParseChannel(const std::string& text);

class AppManager : public engine::Behaviour {
public:
    // ---- process-wide values ----
    static inline bool isloginSucceeded = false;
    static inline bool playerLoginSuccess = false;
    static inline int loadOnceCounter = 0;
    static inline int channelID = 2;
    // Unix milliseconds of the server, seeded by the first server-time reply; 0 until then.
    static inline int64_t TemporaryServerTimestamp = 0;
    static inline double TemporaryServerTimeIncrement = 0;
    static inline bool CalculatedTemporaryServerTime = false;
    static inline int clientVersion = 0;
    static inline GameType curGameType = GameType::None;  // mode of the current or next match
    static inline GameType AdvGameType = GameType::None;  // mode a rewarded video is asked for
    static inline bool isOpenSkahe = false;
    static inline bool isRefreshSegment = false;
    static inline int joinRoomNumber = 0;
    static inline bool isPingShen = false;
    static inline int pingShenVersion = 0;
    static inline bool isQuit = false;
    static inline std::string appWebsite = "https://pairtable.invalid/invite?{0}&{1}&{2}";

    // Back to the values of a fresh process (tests; the runtime reset calls it).
    static void ResetStatics();

    // ---- the start-up object ----
    static AppManager* Instance();

    bool Initialized = false;
    int loadCounter = -1;
    bool isResetLoading = false;
    bool IsEnterGame = false;
    UIStartLoading* startLoading = nullptr;
    UIMatchMain* matchMain = nullptr;
    int64_t curBackTime = 0;
    std::string ClipboardText;
    // The boot's reply chain (server time, player info, skin list) has not reached its end.
    bool bootChainOpen = false;

    int LoadCounter() const { return loadCounter; }
    void SetLoadCounter(int v) { loadCounter = v; }

    // Reruns the second boot counter from step 0 (account switch, data reset).
    static void ResetLoading();
    // Connects the seams the start-up serves: the player messages' sign-in, the save
    // repository's record standing, the JSON channel's values and screens, the SDK's view
    // of the game. The client's composition calls it; the start-up object's Awake repeats
    // it for a start-up without the composition.
    static void InstallSubsystemLinks();

    // "<version>_<True|False>": the store-review switch; false (logged) when a part does not
    // parse, nothing changes then; fewer than two parts change nothing either.
    static bool SetPingShenInfo(const std::string& info);
    static bool IsVersionInPingShen() { return isPingShen && clientVersion >= pingShenVersion; }
    static void SetDontDestruy(engine::SceneObject* obj);
    // The skin table's way of obtaining skin `_csvId`; 0 (logged) for an unknown id.
    static int GetSkinCSV(int _csvId);
    static void EditorDebug(const std::string&, const std::string&, const std::string&) {}
    static std::string GetInvitationCode(const std::string& format, const std::string& code);
    static std::string GetCodePrefix() { return "DEMO"; }
    // Reads the clipboard for an invitation code.
    void KTGetTextFromClipboard();
    void ParseInvitationCode_Android() { KTGetTextFromClipboard(); }

    // The boot sequencer: one step of each counter.
    void DoUpdate();

    // Where the start-up reaches the hot update (its own subsystem) and the running match.
    // Unconnected, the hot update's step says it has finished (the boot goes on with the
    // installed resources), logged once like every unconnected link.
    struct Links {
        std::function<void(int channelId)> hotUpdateInit = links::Missing<void(int)>("AppManager.Links.hotUpdateInit");
        // KUManager.UpdateStateMachine: true once the update has finished.
        std::function<bool()> hotUpdateStep =
            links::Missing<bool()>("AppManager.Links.hotUpdateStep", [] { return true; });
        std::function<void()> hotUpdateDestroy = links::Missing<void()>("AppManager.Links.hotUpdateDestroy");
        // Finishes an install of downloaded resources a crash interrupted; runs before anything
        // reads the downloaded-resource folder.
        std::function<void()> hotUpdateRollForward = links::Missing<void()>("AppManager.Links.hotUpdateRollForward");
        std::function<void()> showHomeScreen;  // empty: the platform's home intent
        // The running match's background time: the focus change with the current whole
        // seconds, for the match HUD when it is open.
        std::function<void(bool focus, int nowSeconds)> matchFocusChanged =
            links::Missing<void(bool, int)>("AppManager.Links.matchFocusChanged");
        // PVPSystem.CheckTeamInvite with the pending friend-room number.
        std::function<void(const std::string& code)> checkTeamInvite =
            links::Missing<void(const std::string&)>("AppManager.Links.checkTeamInvite");
        static Links& Get();
        // The names of the links still at their unconnected default.
        void UnconnectedLinks(std::vector<std::string>& out) const {
            links::CollectUnconnected(out, hotUpdateInit, hotUpdateStep, hotUpdateDestroy, hotUpdateRollForward,
                                      matchFocusChanged, checkTeamInvite);
        }
    };
    // Counts of what the boot did that tests and the client's progress lines read.
    static inline int homeScreenShows = 0;
    static inline bool fatalSetup = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void RunFirstCounter();
    void RunSecondCounter();
    void OnLoginData(const class LoginData* data);
    void BackKey();
    void ShowPauseViewFor(bool away);
    void StartFailed(const std::string& why);
    void SetChannelID_DoAwake();
    bool firstOfItsKind_ = false;
};
