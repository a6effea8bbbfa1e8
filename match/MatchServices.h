#pragma once
// What the match asks of the services around it: sounds and vibration, the player record,
// server reports, analytics, the screen recorder, result screens and the in-match HUD.
// Each entry is a link to the service that owns it. The few the match reaches by itself are
// wired here; every other one starts unconnected (logged once and answered as failure, see
// core/Links.h) until the client's start-up connects it; tests replace them to watch the match.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Links.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "match/PhoneShake.h"

class MatchGameController;
namespace engine {
class Image;
}

// The fields of the player record that the match reads and writes. In the client they are
// kept in step with the player's own record (`syncRecord`); alone, they are a plain record.
struct MatchPlayerRecord {
    bool VibrationIsOn = true;
    bool SoundIsOn = true;
    int HaveBaoZhuProp = 0;
    int autoFlyInTipNum = 0;
    bool CompleteTheNoviceGuide = false;
    bool usePropNoviceGuide = false;
    int No_ad_pass_num = 0;
    int PassCountCommon = 0;
    int TodayPlayCountCommon = 0;
    int TodayPlayCountTopic = 0;
    int fruitsModePassCount = 0;
    int shoesModePassCount = 0;
    int lipstickModePassCount = 0;
    int WFoodModePassCount = 0;
    // Share offers left for the freeze, jump, auto fly-in and glow props.
    int wx_canShareInGameCount = 0, wx_canShareInGameCount2 = 0, wx_canShareInGameCount3 = 0,
        wx_canShareInGameCount4 = 0;
};

// The in-match HUD as the controller uses it. The default keeps the few values the match
// reads back and runs the stage-change routine, so a match plays without the screen.
class MatchHud {
public:
    virtual ~MatchHud() = default;
    virtual bool IsOpen() const { Unanswered("IsOpen"); return true; }
    virtual void RefreshLevel(int /*stage*/) { Unanswered("RefreshLevel"); }
    virtual void RefreshAllPropNum() { Unanswered("RefreshAllPropNum"); }
    virtual void RefreshUpUIByUnlimitedTime() { Unanswered("RefreshUpUIByUnlimitedTime"); }
    virtual void SetTimeText(const std::string& text) { Unanswered("SetTimeText"); timeText = text; }
    virtual void SetComboText(const std::string& text) { Unanswered("SetComboText"); comboText = text; }
    // The combo window's bar, 0..1.
    virtual void SetJinDuTiao(float fraction) { Unanswered("SetJinDuTiao"); comboBar = fraction; }
    // Gold earned by a combo, shown rising from the door.
    virtual void GetGoldShow(int n) { Unanswered("GetGoldShow"); localGoldNum += n; }
    virtual void DianZan(int /*combo*/) { Unanswered("DianZan"); }
    virtual void ShowTextBubble(const std::string& text, engine::Vector2 size) {
        Unanswered("ShowTextBubble");
        bubbleText = text;
        bubbleSize = size;
    }
    // A combo tip rising from the door, with its value in the scoring modes (else empty).
    virtual void ShowComboTip(const std::string& /*value*/) { Unanswered("ShowComboTip"); }
    virtual void SetUnlimitedScore(const std::string& text) { Unanswered("SetUnlimitedScore"); unlimitedScore = text; }
    // Opens the gift popup for the gift kind (UIMatchGift); the popup itself, for any HUD.
    virtual void OpenGift(int kind);
    void OpenGiftPopup(int kind);
    // The shake prop: a new accelerometer reading (in g) while the HUD is open.
    virtual bool IsShaking() const { Unanswered("IsShaking"); return shake.isShaking; }
    virtual void Shake(double x, double y, double z) { Unanswered("Shake"); shake.Shake(x, y, z); }
    PhoneShake shake;
    // The HUD's stage change: the controller runs the timing (banner 1.8 s) itself.
    virtual void ShowStageBanner(bool /*shown*/) { Unanswered("ShowStageBanner"); }
    virtual bool isPlayByGM() const { Unanswered("isPlayByGM"); return false; }
    // The firecracker counter of the firecracker mode, its time bar (0..1) and the bar's end.
    virtual void SetRemoveBaoZhuNum(int /*n*/) { Unanswered("SetRemoveBaoZhuNum"); }
    virtual void BaoZhuTimeRemaining(float fraction) { Unanswered("BaoZhuTimeRemaining"); baoZhuBar = fraction; }
    virtual void BaoZhuImageBGXiaoShi() { Unanswered("BaoZhuImageBGXiaoShi"); baoZhuBar = -1; }
    float baoZhuBar = 0;
    // Night falls on the HUD: on, the moon fades in over 2 s and the countdown panel shows
    // its time bar; off, the moon fades out over 2 s and the panel goes.
    virtual void NightFalls(bool on) {
        Unanswered("NightFalls");
        widgets["yueliang"] = on;
        widgets["BaoZhuPanel"] = on;
    }
    // A prop tip: its marker, the button it points at (1 freeze, 2 jump, 3 auto fly-in,
    // 4 glow; the finger stays 10 s) and the HUD routine that shows it.
    virtual void ShowPropTip(const std::string& marker, int button, const std::string& routine) {
        Unanswered("ShowPropTip");
        propTips.push_back(marker + ":" + std::to_string(button) + ":" + routine);
    }
    // The real stage's first prop guide (the finger points at the glow button for 5 s).
    virtual void UsePropNoviceGuide() { Unanswered("UsePropNoviceGuide"); ++propGuides; }
    std::vector<std::string> propTips;
    int propGuides = 0;

    // Props and gifts. A named widget shown or hidden (fingerDianJi, getPropTipQiPao,
    // useJumpGlowPropTip, FX_bing, autoFlyInTip, BaoZhuShow, BaoZhuPanel, ...), a clip played
    // on a widget's animation, a widget scaled (all axes) in `duration` seconds, a widget
    // placed at a local point of the front canvas.
    virtual void ShowWidget(const std::string& name, bool shown) { Unanswered("ShowWidget"); widgets[name] = shown; }
    virtual void PlayWidgetClip(const std::string& name, const std::string& clip) {
        Unanswered("PlayWidgetClip");
        clips.push_back(name + ":" + clip);
    }
    virtual void ScaleWidget(const std::string& name, float /*scale*/, float /*duration*/) {
        Unanswered("ScaleWidget");
        scaledWidgets.push_back(name);
    }
    virtual void PlaceWidget(const std::string& /*name*/, engine::Vector3 /*localPosition*/) {
        Unanswered("PlaceWidget");
    }
    bool WidgetShown(const std::string& name) const {
        auto it = widgets.find(name);
        return it != widgets.end() && it->second;
    }
    // The button of an assist prop (1 freeze, 2 jump, 3 auto fly-in, 4 glow, 5 henshin).
    virtual void RefreshPropButton(int grant) { Unanswered("RefreshPropButton"); refreshedButtons.push_back(grant); }
    // A granted prop's tip rises towards its button; `done` runs when it has risen.
    virtual void GetPropTipShow(const std::string& /*text*/, int /*grant*/, std::function<void()> done) {
        Unanswered("GetPropTipShow");
        if (done) done();
    }
    // The tip that invites the use of a granted prop, for the controller to run (the
    // controller stops the previous one first).
    virtual engine::Routine GetPropUseTip() {
        Unanswered("GetPropUseTip");
        return {};
    }
    // A notice in the tip panel for 1.5 s plus `extraSeconds`; `action` runs first. The
    // caller runs the routine on the controller.
    virtual engine::Routine TipTextShow(const std::string& text, float /*extraSeconds*/, std::function<void()> action) {
        Unanswered("TipTextShow");
        tipTexts.push_back(text);
        if (action) action();
        return {};
    }
    // The cracked prop image of a prop caught by the opponent's booster block.
    virtual void ZhuXiaoShiXiao() { Unanswered("ZhuXiaoShiXiao"); ++cracks; }
    int cracks = 0;
    // Re-arms the frost overlay "frostFlakes" (its picture whole again).
    virtual void WipeInit() { Unanswered("WipeInit"); ++wipeInits; }
    int wipeInits = 0;
    // A point of the match scene on the front canvas.
    virtual engine::Vector3 WorldPointToUILocalPoint(engine::Vector3 point) {
        Unanswered("WorldPointToUILocalPoint");
        return point;
    }
    // A flash's lightning and a tornado pair's praise icon at a point of the front canvas.
    virtual void FlashAt(engine::Vector3 /*hudPoint*/) { Unanswered("FlashAt"); }
    virtual void DianZan2At(engine::Vector3 /*hudPoint*/) { Unanswered("DianZan2At"); }
    // The alarm clock's pulse of the time text's parent.
    virtual void ScaleTimeText(float /*scale*/, float /*duration*/) { Unanswered("ScaleTimeText"); }
    // The guides. One pass of the first-match guide's finger between two points of the
    // front canvas; whether a touch or key has been seen in this match. A prop button's
    // world position and size in UI pixels, and a click on it as a real one would be (the
    // default uses the prop).
    virtual void GuideFingerPass(engine::Vector3 /*from*/, engine::Vector3 /*to*/) {
        Unanswered("GuideFingerPass");
        ++guidePasses;
    }
    bool dianji = false;
    virtual bool SeenTouch() const { Unanswered("SeenTouch"); return dianji; }
    int guidePasses = 0;
    virtual engine::Vector3 PropButtonPosition(int /*grant*/) {
        Unanswered("PropButtonPosition");
        return {};
    }
    virtual engine::Vector2 PropButtonSize(int /*grant*/) {
        Unanswered("PropButtonSize");
        return {100, 100};
    }
    virtual void ClickPropButton(int grant) { Unanswered("ClickPropButton"); UseProp(grant); }
    // The use of an assist prop on the live controller, as its button's click runs it.
    static void UseProp(int grant);
    std::map<std::string, bool> widgets;
    std::vector<std::string> clips, tipTexts, scaledWidgets;
    std::vector<int> refreshedButtons;

    std::string timeText, comboText, bubbleText, unlimitedScore;
    engine::Vector2 bubbleSize;
    float comboBar = 0;
    int localGoldNum = 0;
    std::vector<int> giftsOpened;

protected:
    // The base form of a request the HUD in place does not answer: it says its own name once
    // per HUD, at warning level ("[links] MatchHud.<name> not connected: called").
    void Unanswered(const char* name) const;

private:
    mutable std::set<std::string> unanswered_;
};

// No HUD screen in place: the match scene's first frames before its HUD opens, and after
// it closed. It is not open and nothing on it shakes: true answers, so they say nothing.
// Any other request that still reaches it is said by name, as the base form says it.
class NoHud final : public MatchHud {
public:
    bool IsOpen() const override { return false; }
    bool IsShaking() const override { return false; }
};

class MatchServices : public KStore::Singleton<MatchServices> {
public:
    MatchServices();

    // A result screen of the match's end. Where that screen does not exist the match still
    // ends: it is said once and the player goes back to the main menu.
    void OpenResult(const std::string& screen);
    // The names of the links still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const;

    MatchPlayerRecord record;
    // Brings `record` (and MusicIsOn) in step with the player's record: what the match changed
    // since the last call goes there, everything else is read back from there. The match
    // calls it at its set-up, every frame and when it ends.
    std::function<void()> syncRecord = links::Missing<void()>("MatchServices.syncRecord");
    std::shared_ptr<MatchHud> hud = std::make_shared<NoHud>();

    // AudioCtr.playerTargetSoundEffect and playerTargetBgMusic (wired by default).
    std::function<void(int id)> playSoundEffect;
    std::function<void(int track)> playBackgroundMusic;
    // VibrateManager: VibrateTimes = ms, then Vibrate() (wired by default).
    std::function<void(int ms)> vibrate;
    // PlayerSystem.SendMessage_PlayerDataSave.
    std::function<void(const std::string& key, const std::string& value)> savePlayerData =
        links::Missing<void(const std::string&, const std::string&)>("MatchServices.savePlayerData");
    // PlayerSystem.SendMessage_PlayerInfo.
    std::function<void()> refreshPlayerInfo = links::Missing<void()>("MatchServices.refreshPlayerInfo");
    // GameSystem.SendMessage_GamePass (sent without a callback).
    std::function<void(bool isWin, int useTimeMs, int score)> sendGamePass =
        links::Missing<void(bool, int, int)>("MatchServices.sendGamePass");
    // OVSDKManager events with their one count ("No_ad_pass", "Hell_condition", ...).
    std::function<void(const std::string& eventName, int n)> sendAnalytics =
        links::Missing<void(const std::string&, int)>("MatchServices.sendAnalytics");
    // RankSystem.SendMessage_RankList / TopicSystem.SendMessage_TeamPass: answer the callback
    // (true on a reply, false on a failed request).
    std::function<void(std::function<void(bool)>)> requestRankList =
        links::MissingRequest<bool>("MatchServices.requestRankList", false);
    std::function<void(std::function<void(bool)>)> requestTeamPass =
        links::MissingRequest<bool>("MatchServices.requestTeamPass", false);
    // UIManager.OpenUIAsync of a screen by class name ("UIMatchVictory", ...); false when no
    // such screen exists.
    std::function<bool(const std::string& screen)> openUI = links::Missing<bool(const std::string&)>("MatchServices.openUI");
    // SkinSystem: whether skin 20001 is owned; reporting it (way 0).
    std::function<bool()> hasSkin20001 = links::Missing<bool()>("MatchServices.hasSkin20001");
    // SkinSystem.SendMessage_SkinNew: `done` runs once the server has booked the skin.
    std::function<void(int skinId, int way, std::function<void()> done)> sendSkinNew =
        links::Missing<void(int, int, std::function<void()>)>("MatchServices.sendSkinNew");
    // PlayerSystem.SendMessage_PlayerEdit (no completion).
    std::function<void(int editType, const std::string& valueString, int valueInt)> sendPlayerEdit =
        links::Missing<void(int, const std::string&, int)>("MatchServices.sendPlayerEdit");
    // GameRecorderManager.Start / Stop with one clip (ms from the start of the recording).
    std::function<void()> recorderStart = links::Missing<void()>("MatchServices.recorderStart");
    std::function<void(int beginMs, int endMs)> recorderStop = links::Missing<void(int, int)>("MatchServices.recorderStop");
    // PlayerSystem.SendMessage_PlayerDataGetUseProp: answers whether the prop guide was shown
    // (nothing when the read failed).
    std::function<void(std::function<void(bool shown)>)> fetchUsePropNoviceGuide =
        links::Missing<void(std::function<void(bool)>)>("MatchServices.fetchUsePropNoviceGuide");
    // PlayerSystem.GetServerPassForceGuide (its continuation does nothing).
    std::function<void()> checkForceGuide = links::Missing<void()>("MatchServices.checkForceGuide");
    // UIMatchMain.CheckIsNewPlayer: the HUD's first-update check of a new player.
    std::function<bool()> checkIsNewPlayer = links::Missing<bool()>("MatchServices.checkIsNewPlayer");
    // The firecracker mode's start (a first firecracker pair), the little flashes' strike
    // (with LittleFlash_DestroyNum), the firecracker mode's end (the table objects come back)
    // and the glow's end (the materials come back), on the live controller (wired by default).
    std::function<void()> triggerBaoZhu;
    std::function<void(int count)> flashShow;
    std::function<void()> modelRestore;
    std::function<void()> recoveryTexture;
    // The duel's per-frame work, and the PVP header's charge by a pair and its combo display.
    std::function<void()> pvpUpdate = links::Missing<void()>("MatchServices.pvpUpdate");
    std::function<void(int combo)> pvpCharge = links::Missing<void(int)>("MatchServices.pvpCharge");
    std::function<void(int combo)> pvpUpLianji = links::Missing<void(int)>("MatchServices.pvpUpLianji");
    // PVPSystem.levelExcelId, robotType and isGmRobot.
    int pvpLevelExcelId = 0;
    int pvpRobotType = 0;
    bool pvpIsGmRobot = false;
    // PVPSystem.SendMessage_FightExit: result 1 win, 2 loss or draw; pairs cleared; seconds played.
    std::function<void(int result, int levelScore, int seconds)> sendFightExit =
        links::Missing<void(int, int, int)>("MatchServices.sendFightExit");
    // A PVP fight given up, after its exit report: the trophy score takes the loss (outside a
    // friend room); the pairs the match had cleared at the press.
    std::function<void(int)> pvpGaveUp = links::Missing<void(int)>("MatchServices.pvpGaveUp");

    // Props and gifts. The get-prop popup for a PropType (opens "UIMatchGetProp" by default).
    std::function<void(int propType)> openGetProp;
    // PlayerSystem.SendMessage_PlayerDataGetAutoFlyInTipNum: answers the stored count, or
    // nothing when the read failed.
    std::function<void(std::function<void(int count)>)> fetchAutoFlyInTipNum =
        links::Missing<void(std::function<void(int)>)>("MatchServices.fetchAutoFlyInTipNum");
    // AudioCtr.playerTargetSoundEffectLoop / StopSoundEffecctLoop (wired by default).
    std::function<void(int id)> playSoundEffectLoop;
    std::function<void()> stopSoundEffectLoop;
    // The duel's record of prop uses (PVPSystem.usePropData), the player's combo as sent with
    // it, the pairs of the last 10 s (from the PVP header), SendMessage_UpdateAndAction
    // (pairs left, pairs cleared) and the PVP header's caught-prop notice (PVP prop id).
    std::string pvpUsePropData, pvpPlayerlianji, pvpPlayerEliminationNumIn10s;
    std::function<int()> pvpEliminationNumIn10s = links::Missing<int()>("MatchServices.pvpEliminationNumIn10s");
    // The report's result action (none for a prop-use report) gets the duel's outcome: 1 win,
    // 0 loss, 2 draw, 3 lost by time-out.
    std::function<void(int left, int cleared, std::function<void(int result)> result)> pvpSendUpdateAndAction =
        links::Missing<void(int, int, std::function<void(int)>)>("MatchServices.pvpSendUpdateAndAction");
    std::function<void(int pvpProp)> pvpCaughtPropNotice = links::Missing<void(int)>("MatchServices.pvpCaughtPropNotice");
    // The PVP header's opponent side: its cleared pairs, its pace (pairs in its window, which
    // also redraws its bar), a side's target grown by extra pairs (isPlayer1 1 the player's),
    // the offline marker and grey bar, and an incoming prop's flight from the opponent's
    // portrait, after which `effect` runs. The duel system's last-report times (whole seconds,
    // the player's and the opponent's) for the connection watch.
    std::function<void(int cleared)> pvpSetOpponentScore = links::Missing<void(int)>("MatchServices.pvpSetOpponentScore");
    std::function<void(int count)> pvpOpponentPace = links::Missing<void(int)>("MatchServices.pvpOpponentPace");
    std::function<void(int add, int isPlayer1)> pvpRefreshProgress =
        links::Missing<void(int, int)>("MatchServices.pvpRefreshProgress");
    std::function<void(bool offline)> pvpOpponentOffline = links::Missing<void(bool)>("MatchServices.pvpOpponentOffline");
    std::function<void(int pvpProp, std::function<void()> effect)> pvpIncomingProp =
        links::Missing<void(int, std::function<void()>)>("MatchServices.pvpIncomingProp");
    std::function<std::pair<int64_t, int64_t>()> pvpLastUpTimes =
        links::Missing<std::pair<int64_t, int64_t>()>("MatchServices.pvpLastUpTimes");
    // The PVP result screens filled for the match's outcome (1 win, 0 loss, 2 draw, 3 lost by
    // time-out): opened and given both sides' cards and the prop-use summary.
    std::function<void(int outcome)> pvpOpenResult = links::Missing<void(int)>("MatchServices.pvpOpenResult");
    // The icons of the player's two charged duel props (the HUD's left and right charging
    // slots) shown in the two given images; an image is left alone when its slot has none.
    std::function<void(engine::Image* left, engine::Image* right)> pvpShowChargedPropIcons =
        links::Missing<void(engine::Image*, engine::Image*)>("MatchServices.pvpShowChargedPropIcons");

    // Popups. A rewarded video (SDKManager.ShowADVideo, revive type; wired by default) with
    // its analytics tap (the video's type and explanation set on the analytics fields, then
    // the Tap_reward_video event; wired by default); leaving the match for a menu screen (the
    // state change to the menu scene, where `steps.inMenu` runs first, then `menuScreen`
    // opens and `steps.opened` runs once it is open); TopicSystem's camp
    // request (true on a reply); the local save written at once; a player setting switched
    // ("SoundIsOn", "MusicIsOn", "VibrationIsOn").
    std::function<void(std::function<void()> reward)> showRewardVideo;
    std::function<void(int type, const std::string& explain)> tapRewardVideo;
    // The analytics fields alone, for a share in place of a video (wired by default).
    std::function<void(int type, const std::string& explain)> setRewardVideo;
    struct LeaveSteps {
        std::function<void()> inMenu;
        std::function<void()> opened;
    };
    std::function<void(const std::string& menuScreen, LeaveSteps steps)> leaveMatch;
    std::function<void(std::function<void(bool)>)> requestTopicCampMain =
        links::MissingRequest<bool>("MatchServices.requestTopicCampMain", false);
    std::function<void()> saveGameNow;
    std::function<void(const std::string& setting, bool on)> setSetting =
        links::Missing<void(const std::string&, bool)>("MatchServices.setSetting");
    // The SDK's message share (a random share configuration, no query); `done` answers
    // whether it counted, `successTime` the seconds it must last (wired by default).
    std::function<void(std::function<void(bool)> done, float successTime)> shareMessage;
    // The loading overlay's mask with its two-button dialog box, and hiding both (wired by
    // default).
    std::function<void(const std::string& title, const std::string& text, const std::string& left,
                       const std::string& right, std::function<void()> onLeft, std::function<void()> onRight)>
        showDialog;
    std::function<void()> hideDialog;
    bool MusicIsOn = true;
};
