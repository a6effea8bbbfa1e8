#include "app/Composition.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "core/AppManager.h"
#include "core/AudioCtr.h"
#include "core/GameStates.h"
#include "core/Links.h"
#include "core/MainLoading.h"
#include "core/NativeTool.h"
#include "core/SafeWebRequest.h"
#include "core/SettingManager.h"
#include "engine/Log.h"
#include "engine/Application.h"
#include "engine/Runtime.h"
#include "hotupdate/GameUpdateHandler.h"
#include "hotupdate/HotUpdateLinks.h"
#include "hotupdate/KUUI.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/MatchStateLinks.h"
#include "match/UIMatchGame.h"
#include "net/HttpService.h"
#include "net/account/ServerManager.h"
#include "net/socket/MsgHandler.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SaveGameController.h"
#include "platform/Publisher.h"
#include "player/SkinInfoBase.h"
#include "player/SkinSystem.h"
#include "pvp/PvpLinks.h"
#include "pvp/RankSystem.h"
#include "pvp/TopicSystem.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "sdk/AdScreens.h"
#include "sdk/GameClub.h"
#include "sdk/GameRecorderManager.h"
#include "sdk/OVSDKManager.h"
#include "screens/UIMatchMain.h"
#include "sdk/SDKBuryingPoint.h"
#include "sdk/SDKLinks.h"
#include "ui/NoticeScreens.h"
#include "sdk/SDKManager.h"
#include "ui/UIManager.h"
#ifdef PAIRTABLE_DEVTOOLS
#include "devtools/UIMatchGM.h"
#include "match/MatchGameController.h"
#include "match/Wipe.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#endif

namespace app {
namespace {

// Every screen the match and its popups open by name.
constexpr const char* kScreensAskedFor[] = {
    "UIMatchPause",   "UIMatchResurrection", "UIMatchResurrectionTip", "UIMatchMain",
    "UIMatchVictory", "UIMatchFailure",      "UIMatchMoreMode",        "UIMatchTodayTopicMain",
    "UIMatchPVPVictory", "UIMatchPVPFailure",
};

// The screens, with a screen nothing answers said once per name and answered as not opened.
bool OpenByName(const std::string& name) {
    if (ScreenOpeners::Has(name)) {
        ScreenOpeners::Open(name);
        return true;
    }
    static std::set<std::string> said;
    static const bool once = (engine::Runtime::AddResetHook([] { said.clear(); }), true);
    (void)once;
    if (said.insert(name).second) links::ReportUnconnected("MatchServices.openUI", name);
    return false;
}

void ConnectMatch() {
    MatchStateLinks::Install();
    MatchServices& s = MatchServices::Instance();
    s.openUI = OpenByName;
    // Leaving for a menu screen that does not exist still reaches the main menu.
    auto leave = s.leaveMatch;
    s.leaveMatch = [leave](const std::string& menuScreen, MatchServices::LeaveSteps steps) {
        const bool known = menuScreen == "UIMatchMain" || HasScreen(menuScreen);
        leave(known ? menuScreen : "UIMatchMain", std::move(steps));
    };
    s.checkIsNewPlayer = [] { return UIMatchMain::CheckIsNewPlayer(); };
    s.hasSkin20001 = [] { return SkinSystem::hasSkin20001; };
    s.sendSkinNew = [](int skinId, int way, std::function<void()> done) {
        SkinSystem::Instance().SendMessage_SkinNew(skinId, way, std::move(done));
    };
    s.sendPlayerEdit = [](int editType, const std::string& valueString, int valueInt) {
        PlayerSystem::Instance().SendMessage_PlayerEdit(editType, valueString, valueInt, nullptr);
    };
    // The reads land in the player's record; the match's record takes them before it answers.
    s.fetchAutoFlyInTipNum = [](std::function<void(int)> done) {
        PlayerSystem::Instance().SendMessage_PlayerDataGetAutoFlyInTipNum("autoFlyInTipNum", [done] {
            MatchServices::Instance().syncRecord();
            if (done) done(PlayeData::Instance().autoFlyInTipNum);
        });
    };
    s.fetchUsePropNoviceGuide = [](std::function<void(bool)> done) {
        PlayerSystem::Instance().SendMessage_PlayerDataGetUseProp("usePropNoviceGuide", [done] {
            MatchServices::Instance().syncRecord();
            if (done) done(PlayeData::Instance().usePropNoviceGuide);
        });
    };
    s.checkForceGuide = [] { PlayerSystem::Instance().GetServerPassForceGuide(nullptr); };
}

// The music and sound switches are the player's: the audio reads them, and a rewarded
// video stops and restores the music through them.
void ConnectAudioAndSdk() {
    AudioCtr::musicIsOn = [] { return PlayeData::Instance().MusicIsOn; };
    AudioCtr::soundIsOn = [] { return PlayeData::Instance().SoundIsOn; };
    SDKLinks& l = SDKLinks::Get();
    l.musicIsOn = [] { return PlayeData::Instance().MusicIsOn; };
    l.setMusicIsOn = [](bool on) { PlayeData::Instance().SetMusicIsOn(on); };
    l.writeMusicFlag = [](bool on) { PlayeData::Instance().MusicIsOn = on; };
}

// The rankings and the topic contest, as the match and the menu screens reach them. A camp
// request answers true on its reply; a failed one answers false where the caller has a
// button to release.
void ConnectCompetition() {
    MatchServices& s = MatchServices::Instance();
    s.requestRankList = [](std::function<void(bool)> done) { RankSystem::Instance().SendMessage_RankList(done); };
    s.requestTeamPass = [](std::function<void(bool)> done) { TopicSystem::Instance().SendMessage_TeamPass(done); };
    s.requestTopicCampMain = [](std::function<void(bool)> done) {
        TopicSystem::Instance().SendMessage_TopicCampMain(1, 40, [done] {
            if (done) done(true);
        });
    };
    ScreenLinks& l = ScreenLinks::Get();
    l.rankList = [](ScreenLinks::Done done) { RankSystem::Instance().SendMessage_RankList(done); };
    l.stopRankFills = [] { RankSystem::StopTableFills(); };
    l.rankInfo = [](int first, int last, ScreenLinks::Done done) {
        RankSystem::Instance().SendMessage_RankInfo(first, last, [done] {
            if (done) done(true);
        });
    };
    l.topicMain = [](ScreenLinks::Done done) { TopicSystem::Instance().SendMessage_TopicMain(done); };
    l.topicCampMain = [](int first, int last, ScreenLinks::Done done) {
        TopicSystem::Instance().SendMessage_TopicCampMain(
            first, last, [done] { if (done) done(true); }, [done] { if (done) done(false); });
    };
    l.unlimitedRankInfo = [](int first, int last, ScreenLinks::Done done) {
        UnlimitedTimeRankSystem::Instance().SendMessage_GeneraldutyRankInfo(first, last, [done] {
            if (done) done(true);
        });
    };
}

// The screens' reach into the SDK: the user-info component a button carries, and the screen
// recorder (whose back end in use never answers a share).
void ConnectSdkScreens() {
    ScreenLinks& l = ScreenLinks::Get();
    l.userInfo = [](engine::SceneObject* button, ScreenLinks::UserInfoDone done) {
        GetUserInfoComponent* info = button ? button->GetComponent<GetUserInfoComponent>() : nullptr;
        if (!info) {
            engine::Log::Warning("GetUserInfo: no user-info component on " + (button ? button->name() : std::string("no button")));
            if (done) done(std::nullopt);
            return;
        }
        info->GetUserInfo([done](const std::optional<BaseUserInfoComponent::UserInfo>& user) {
            if (!done) return;
            if (user) done(SdkUserInfo{user->nickName, user->avatarUrl});
            else done(std::nullopt);
        });
    };
    l.recorderShare = [](ScreenLinks::Done done) { GameRecorderManager::Instance().Share(std::move(done)); };
}

// The match's and the notice screens' hooks into the screens above them: the reward
// window's stamina-for-video screen (opened at once with its argument).
void ConnectMatchScreens() {
    UIReward::openAdvTv = [](int n) { UIManager::Instance()->OpenUI<UIAdvTv>({n}); };
}

#ifdef PAIRTABLE_DEVTOOLS
// The GM panel's reach into the PVP HUD and the frost overlay.
Wipe* FrostOverlay() {
    UIMatchGame* hud = UIMatchGame::Instance();
    engine::SceneObject* overlay = hud ? hud->frostFlakes.get() : nullptr;
    return overlay ? overlay->GetComponent<Wipe>() : nullptr;
}

void ConnectDevtools() {
    GMLinks& gm = GMLinks::Get();
    gm.pvpHudReady = [] {
        PVPUICtr* hud = PVPUICtr::Instance();
        return hud && hud->isInit;
    };
    gm.pvpClockStep = [](float seconds) {
        if (PVPUICtr* hud = PVPUICtr::Instance()) hud->curTimeRemaining = std::max(0.0f, hud->curTimeRemaining + seconds);
    };
    gm.pvpAddCharging = [] {
#ifdef PAIRTABLE_DEVTOOLS
        if (PVPUICtr* hud = PVPUICtr::Instance()) hud->GMAddCharging();
#else
        engine::Log::Warning("GM: charging the gauges exists only in builds with the developer tools");
#endif
    };
    gm.wipeProp = [] {
        PVPUICtr* hud = PVPUICtr::Instance();
        auto land = [] {
            if (MatchGameController* game = MatchGameController::Instance()) game->HoodwinkTheTruthPropEffectuate();
        };
        if (hud)
            hud->CreatePlayer2GanRaoVfx(1011, land);
        else
            land();
    };
    gm.brushSize = [] {
        Wipe* wipe = FrostOverlay();
        return wipe ? wipe->brushSize : 0;
    };
    gm.setBrushSize = [](int size) {
        if (Wipe* wipe = FrostOverlay()) wipe->brushSize = size;
    };
    // The GM panel moves the segment track's marker while the track is open.
    gm.segmentRewardMove = [](int score) {
        UIMatchPVPSegmentReward* track = UIMatchPVPSegmentReward::Instance();
        if (!track || track->IsClose()) return false;
        track->curSegmentIntegral = score;
        track->segmentIconMove(score, false, true, nullptr);
        return true;
    };
    gm.segmentRewardCheck = [] {
        if (UIMatchPVPSegmentReward* track = UIMatchPVPSegmentReward::Instance(); track && !track->IsClose())
            track->CheckCurSegmentInteral();
    };
}
#endif

// The hot update's front end reports its failed address request as an analytics event; the
// sample update screen opens the system browser and quits like the front end.
void ConnectHotUpdate() {
    KStore::HotUpdate::GameUpdateHandler::Links::Get().gtJoinSystem = SDKBuryingPoint::Send_gt_join_system;
    KStore::HotUpdate::KUUI::openUrl = KStore::HotUpdate::HotUpdateLinks::OpenInBrowser;
    KStore::HotUpdate::KUUI::quit = [] { engine::Application::Quit(); };
}

}  // namespace

bool HasScreen(const std::string& name) { return ScreenOpeners::Has(name); }

void ConnectLinks() {
    // The start-up's own seams (player sign-in, save standing, the JSON channel's values and
    // screens) and what the framework asks of the SDK.
    AppManager::InstallSubsystemLinks();
    SDKManager::Install();
    ScreenOpeners::Install();
    ConnectMatch();
    ConnectAudioAndSdk();
    PvpLinksInstall::Install();
    // A dish of the menu scene names its skin on the main menu's label.
    SkinLinks::Get().setSkinInfo = [](engine::Transform* pos, const std::string& name, engine::Vector3 deviation,
                                      engine::Vector3 rotation) {
        if (UIMatchMain* menu = UIMatchMain::Instance()) menu->SetSkinInfo(pos, name, deviation, rotation);
    };
    ConnectCompetition();
    ConnectSdkScreens();
    ConnectMatchScreens();
    ConnectHotUpdate();
#ifdef PAIRTABLE_DEVTOOLS
    ConnectDevtools();
#endif
    PvpLinks::Get().sendPropChoice = [](int attack, int help) {
        OVSDKManager::Instance().SendV3_PK_different_prop_choice(attack, help);
    };
    // The publisher stand-in asks the game server's token service for its login tokens.
    platform::SetPublisherGameServer([] { return SettingManager::ServerURL(); });
}

std::vector<std::string> UnconnectedLinks() {
    std::vector<std::string> out;
    AppManager::Links::Get().UnconnectedLinks(out);
    KStore::GameStateLinks::Get().UnconnectedLinks(out);
    MatchServices::Instance().UnconnectedLinks(out);
    SDKLinks::Get().UnconnectedLinks(out);
    PvpLinks::Get().UnconnectedLinks(out);
    SkinLinks::Get().UnconnectedLinks(out);
#ifdef PAIRTABLE_DEVTOOLS
    GMLinks::Get().UnconnectedLinks(out);
#endif
    ScreenLinks::Get().UnconnectedLinks(out);
    UIReward::UnconnectedLinks(out);
    KStore::HotUpdate::GameUpdateHandler::Links::Get().UnconnectedLinks(out);
    KStore::HotUpdate::KUUI::UnconnectedLinks(out);
    ServerManager::Instance().UnconnectedLinks(out);
    PlayerSystem::Instance().UnconnectedLinks(out);
    ItemManager::Instance().UnconnectedLinks(out);
    HttpService::Instance().UnconnectedLinks(out);
    MsgHandler::Instance().UnconnectedLinks(out);
    SaveRepository::UnconnectedLinks(out);
    MainLoading::UnconnectedLinks(out);
    KStore::NativeTool::UnconnectedLinks(out);
    KStore::SafeWebRequestManager::UnconnectedLinks(out);
    for (const char* screen : kScreensAskedFor)
        if (!HasScreen(screen)) out.push_back(std::string("MatchServices.openUI(") + screen + ")");
    return out;
}

}  // namespace app
