/*
 * Backs a panel of buttons that change the running match, the player's record and some server
 * values. OnEventListen ties button names to handlers, and DoStart shows, hides and captions the
 * buttons and takes the match controller if the HUD is open. Handlers reach the match either
 * through that stored reference or through a fresh HUD lookup, and return without acting when it
 * is absent. PVP, brush and segment reward actions go through the functions in GMLinks. Number
 * fields pass through ParseInt or ParseFloat, and a handler that gets no number changes nothing.
 */
#include "devtools/UIMatchGM.h"

#include <cmath>
#include <cstdlib>

#include "core/AppManager.h"
#include "core/Links.h"
#include "core/StateManager.h"
#include "core/VibrateManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/PhoneShake.h"
#include "match/UIMatchGame.h"
#include "player/CommonSystem.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "pvp/PVPSystem.h"
#include "pvp/UIMatchPVPPlay.h"
#include "screens/MatchSetUps.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchSkinGift.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

// ---- links ------------------------------------------------------------------------------

GMLinks& GMLinks::Get() {
    // Built on the first call and never deleted, so the reference and the pointer held by the
    // reset hook stay valid. A runtime reset puts the placeholders back, after which the links
    // must be connected again.
    static GMLinks* links = [] {
        auto* l = new GMLinks();
        l->Reset();
        engine::Runtime::AddResetHook([l] { l->Reset(); });
        return l;
    }();
    return *links;
}

void GMLinks::UnconnectedLinks(std::vector<std::string>& out) const {
    // A new link must be added to this list as well as to Reset, or it will not be reported when
    // nothing is connected to it.
    links::CollectUnconnected(out, pvpHudReady, pvpClockStep, pvpAddCharging, wipeProp, brushSize, setBrushSize,
                              segmentRewardMove, segmentRewardCheck);
}

void GMLinks::Reset() {
    // Each link gets a named placeholder instead of staying empty, because the handlers call links
    // without testing them and calling an empty std::function throws.
    pvpHudReady = links::Missing<bool()>("GMLinks.pvpHudReady");
    pvpClockStep = links::Missing<void(float)>("GMLinks.pvpClockStep");
    pvpAddCharging = links::Missing<void()>("GMLinks.pvpAddCharging");
    wipeProp = links::Missing<void()>("GMLinks.wipeProp");
    brushSize = links::Missing<int()>("GMLinks.brushSize");
    setBrushSize = links::Missing<void(int)>("GMLinks.setBrushSize");
    segmentRewardMove = links::Missing<bool(int)>("GMLinks.segmentRewardMove");
    segmentRewardCheck = links::Missing<void()>("GMLinks.segmentRewardCheck");
}

// ---- helpers ----------------------------------------------------------------------------

namespace {

// A whole number or a decimal number, the whole text; none otherwise.
std::optional<int> ParseInt(const std::string& text) {
    // For empty text strtol would stop at the terminator, pass the test on end and yield 0, so a
    // blank field would count as a typed zero.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Anything left after the digits refuses the text: "12a" stops at the a and gives none. The
    // range test matters where long has 64 bits: 2147483648 is read but does not fit an int, so it
    // gives none too.
    if (*end || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<float> ParseFloat(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // strtof accepts "inf" and "nan" and returns infinity for a number too large for a float, such
    // as 1e50. The finite test turns these into none.
    if (*end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Looks the HUD up anew on each call and returns null unless the UI manager reports it open, so
// callers must test the result and should not keep it between frames.
UIMatchGame* Hud() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->IsHasUI(EUIType::UIMatchGame)) return nullptr;
    return UIMatchGame::Instance();
}

std::string Vec(const engine::Vector3& v) { return engine::Format("({0:F1}, {1:F1}, {2:F1})", v.x, v.y, v.z); }

}  // namespace

UIMatchGM::UIMatchGM() {
    type = EUIType::UIMatchGM;
    asset_name = "UI_MatchGM";
}

engine::Button* UIMatchGM::ButtonOf(const std::string& name) const {
    UIWidgetBinds* b = GetWidgetBinds();
    return b ? b->Widget<engine::Button>(name) : nullptr;
}

engine::SceneObject* UIMatchGM::AreaOf(const std::string& name) const {
    UIWidgetBinds* b = GetWidgetBinds();
    return b ? b->Widget<engine::SceneObject>(name) : nullptr;
}

engine::InputField* UIMatchGM::FieldOf(const std::string& name) const {
    UIWidgetBinds* b = GetWidgetBinds();
    return b ? b->Widget<engine::InputField>(name) : nullptr;
}

// A missing button, child or Text component gives an empty string, which a caller cannot tell from
// an empty caption.
std::string UIMatchGM::LabelOf(const std::string& button) const {
    engine::Button* b = ButtonOf(button);
    engine::Transform* c = b ? b->transform()->GetChild(0) : nullptr;
    engine::Text* t = c ? c->sceneObject()->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : std::string();
}

// Follows the same path as LabelOf. If a link of the chain is missing nothing is written, so
// handlers may caption buttons that the template lacks.
void UIMatchGM::SetLabel(const std::string& button, const std::string& text) {
    engine::Button* b = ButtonOf(button);
    engine::Transform* c = b ? b->transform()->GetChild(0) : nullptr;
    if (engine::Text* t = c ? c->sceneObject()->GetComponent<engine::Text>() : nullptr) t->SetText(text);
}

// A name may be bound as a scene object or as a button. The scene object is tried first, and
// otherwise the button's own object is switched, so one call serves panels and buttons alike. An
// unknown name does nothing.
void UIMatchGM::ShowArea(const std::string& name, bool shown) {
    if (engine::SceneObject* o = AreaOf(name)) o->SetActive(shown);
    else if (engine::Button* b = ButtonOf(name)) b->sceneObject()->SetActive(shown);
}

// A missing field reads as empty text, which ParseInt and ParseFloat refuse, so the number
// handlers treat a missing field and a blank one alike.
std::string UIMatchGM::FieldText(const std::string& name) const {
    engine::InputField* f = FieldOf(name);
    return f ? f->text() : std::string();
}

// Returns the reference taken in DoStart, not a fresh lookup. It is null when the panel started
// without the HUD, so the handlers that use it do nothing if the match was opened later.
MatchGameController* UIMatchGM::Controller() const { return game.get(); }
bool UIMatchGM::HudOpen() const { return Hud() != nullptr; }

// ---- lifecycle --------------------------------------------------------------------------

void UIMatchGM::DoStart() {
    // Without binds no widget can be found by name, so start-up stops here and the match reference
    // stays unset.
    if (!GetWidgetBinds()) return;
    for (const char* name : {"levelCoinBtn", "displayGsensorBtn", "enterUnlimitedTimeBtn", "HenshinBtn",
                             "OpenServerTimeCtrBtn", "OpenRobotBtn", "OpenSetAbilityBtn", "AddChargingBtn",
                             "AddAllPVPPropBtn", "forceEnterRoomBtn", "SetSegmentBtn", "PermanentUnlockingBtn", "BrushBtn"})
        ShowArea(name, true);
    // The controller is looked up by the object name "Controller", and only while the HUD is open.
    // The score button is shown in the same case, since its handler needs the HUD.
    if (UIMatchGame* hud = Hud()) {
        if (engine::SceneObject* c = engine::SceneObject::Find("Controller"))
            game = engine::Ref<MatchGameController>(c->GetComponent<MatchGameController>());
        ShowArea("addUnlimitedTimeScoreBtn", true);
        (void)hud;
    }
    ShowArea("SubCurTimeBtn", true);
    ShowArea("AddCurTimeBtn", true);
    // These four stay wired in OnEventListen though hidden here. HenshinBtn, which uses the same
    // handler with target 5, is shown above.
    for (const char* name : {"FrozenBtn", "JumpBtn", "AutoFlyBtn", "GlowBtn"}) ShowArea(name, false);
    SetLabel("NOAdvBtn", PlayeData::Instance().NoAdv ? "免广告中" : "免广告");
    // The captions start from the HUD's current shake values. Without the HUD the template's own
    // texts stay. TiltStep later replaces the force and sensibility captions with a longer
    // wording.
    if (UIMatchGame* hud = Hud()) {
        SetLabel("ShakeBtn", hud->shake.isStressedAlone ? "单独受力" : "父物体移动");
        SetLabel("AddShakeBtn", engine::Format("力度：{0}", hud->shake.forceMultiple));
        SetLabel("DecreaseShakeBtn", engine::Format("力度：{0}", hud->shake.forceMultiple));
        SetLabel("AddSensibility", engine::Format("灵敏度：{0}", hud->shake.sensibility));
        SetLabel("DecreaseSensibility", engine::Format("灵敏度：{0}", hud->shake.sensibility));
        SetLabel("No_zBtn", std::string("Z轴不受力：") + (hud->shake.On_z ? "True" : "False"));
    }
}

void UIMatchGM::OnEventListen() {
    // Pairs each template button name with its handler, so a new button needs a row here. Most
    // handlers capture this and must not be called once the panel is gone.
    const std::pair<const char*, std::function<void()>> wiring[] = {
        {"CloseBtn", [this] { CloseBtnClick(); }},
        {"FrozenBtn", [this] { GetTargetProp(1); }},
        {"JumpBtn", [this] { GetTargetProp(2); }},
        {"AutoFlyBtn", [this] { GetTargetProp(3); }},
        {"GlowBtn", [this] { GetTargetProp(4); }},
        {"HenshinBtn", [this] { GetTargetProp(5); }},
        {"AddCoinBtn", [this] { OnAddCoinBtnClick(); }},
        {"SubCurTimeBtn", [this] { ClockStep(-60); }},
        {"AddCurTimeBtn", [this] { ClockStep(60); }},
        {"GetSkinBtn", [this] { GetSkinBtnClick(); }},
        {"NOAdvBtn", [this] { NOAdvBtnClick(); }},
        {"OpenHellModeBtn", [this] { OpenHellModeBtnClick(); }},
        {"TongGuanBtn", [this] { TongGuanBtnClick(); }},
        {"levelCoinBtn", [this] { OnLevelAddCoinClick(); }},
        {"passTenMinuteBtn", [this] { OnpassTenMinuteBtnClick(); }},
        {"resetAppriseBtn", [this] { resetAppriseBtnClcik(); }},
        {"ShakeBtn", [this] { ShakeBtnClick(); }},
        {"EasyBtn", [] {}},
        {"AddShakeBtn", [this] { TiltStep("force", 0.1f); }},
        {"DecreaseShakeBtn", [this] { TiltStep("force", -0.1f); }},
        {"AddSensibility", [this] { TiltStep("sensibility", 0.1f); }},
        {"DecreaseSensibility", [this] { TiltStep("sensibility", -0.1f); }},
        {"No_zBtn", [this] { No_yBtnClick(); }},
        {"displayGsensorBtn", [this] { OnDisplayGsensorBtnClick(); }},
        {"enterUnlimitedTimeBtn", [this] { OnEnterUnlimitedTimeBtnClick(); }},
        {"addUnlimitedTimeScoreBtn", [this] { OnAddUnlimitedTimeScoreBtnClick(); }},
        {"ResetUnlimitedCountBtn", [this] { OnResetUnlimitedCountBtnClick(); }},
        {"VibrateBtn", [this] { VibrateBtnClick(); }},
        {"OpenServerTimeCtrBtn", [this] { OpenServerTimeCtrBtnClick(); }},
        {"AddServerTime", [this] { ServerTimeStep(1); }},
        {"ReduceServerTime", [this] { ServerTimeStep(-1); }},
        {"ModifyServerTime", [this] { ModifyServerTimeClick(); }},
        {"OpenRobotBtn", [this] { ShowArea("ScrollView", false), ShowArea("PVPRobot", true); }},
        {"Robot1Play", [this] { RobotPlayClick(1); }},
        {"Robot2Play", [this] { RobotPlayClick(2); }},
        {"OpenSetAbilityBtn", [this] { ShowArea("ScrollView", false), ShowArea("PVPNengLiZhi", true); }},
        {"SetAibityBtn", [this] { SetAibityBtnClick(); }},
        {"AddChargingBtn", [this] { OnAddChargingBtnClick(); }},
        {"AddAllPVPPropBtn", [this] { OnAddAllPVPPropClick(); }},
        {"forceEnterRoomBtn", [this] { ShowArea("forceEnterRoomPanel", true); }},
        {"forceEnterBtn", [this] { OnForceEnterBtnClick(); }},
        {"forceEnterRoomBackBtn",
         [this] {
             // The field is cleared as the panel hides, so the next opening starts blank and not
             // with the previous entry.
             if (auto* f = FieldOf("InputFieldRoomID")) f->SetText("");
             ShowArea("forceEnterRoomPanel", false);
         }},
        {"SetSegmentBtn", [this] { ShowArea("SetSegmentPanel", true); }},
        {"setSegmentEnterBtn", [this] { OnSetSegmentEnterBtnClick(); }},
        {"setSegmentBackBtn",
         [this] {
             if (auto* f = FieldOf("InputFieldSegment")) f->SetText("");
             ShowArea("SetSegmentPanel", false);
         }},
        {"setSegmentEnter2Btn", [this] { OnSetSegmentEnter2BtnClick(); }},
        {"setSegmentEnter3Btn", [this] { OnSetSegmentEnter3BtnClick(); }},
        {"PermanentUnlockingBtn", [this] { PermanentUnlockingBtnClick(); }},
        {"CreateLongJuan", [this] { TestCreateLongJuan(); }},
        {"CreateShandian", [this] { createShanDianBtnClick(); }},
        {"BrushBtn", [this] { BrushBtnClick(); }},
        {"ChangeBrush", [this] { ChangeBrushClick(); }},
        {"HideWipeBtn", [this] { ShowArea("ScrollView", true), ShowArea("WipePanel", false); }},
        {"WipePropBtn", [this] { WipePropBtnClick(); }},
    };
    // Names without a button in the template are skipped, so a row may stay in the table even when
    // its button is absent.
    for (auto& [name, handler] : wiring)
        if (engine::Button* b = ButtonOf(name)) ListenWidgetEvent(b->onClick, handler);
}

void UIMatchGM::DoUpdate(int) {
    // Runs on each update but formats the text only while the readout is active, so a hidden
    // readout costs little more than the lookup.
    engine::SceneObject* info = AreaOf("displayGsensorInfo");
    if (!info || !info->activeInHierarchy()) return;
    if (UIWidgetBinds* b = GetWidgetBinds())
        if (auto* t = b->Widget<engine::Text>("displayGsensorInfoText"))
            t->SetText(engine::Format(" GSensorDir:{0}", Vec(GSensorCtr::GSensorDir)));
}

// ---- handlers ---------------------------------------------------------------------------

void UIMatchGM::CloseBtnClick() {
    ScreenUtil::Sound(3);
    Close();
}

void UIMatchGM::GetTargetProp(int target) {
    if (MatchGameController* c = Controller()) c->GetTargetProp(target, nullptr);
}

void UIMatchGM::OnAddCoinBtnClick() {
    // With curAddGold at 1000 the text sent is "1000_1". The local gold rises by the same amount
    // before the request goes out, so both must use the same constant.
    info = engine::Format("{0}_{1}", curAddGold, 1);
    PlayeData::Instance().gold += curAddGold;
    // The reply replaces the local coins with the server's figure.
    PlayerSystem::Instance().SendMessage_PlayerEdit(7, info, 0, nullptr);
}

// Steps the match clock, and in PVP mode the PVP HUD's own clock too. A step down that passes zero
// is held at 0, or at 1 in unlimited time: with 45 seconds left, -60 gives -15, which becomes 0 or
// 1. Steps up have no limit.
void UIMatchGM::ClockStep(int seconds) {
    UIMatchGame* hud = Hud();
    MatchGameController* c = hud ? hud->game.get() : nullptr;
    if (!c) return;
    const bool pvp = MatchGameController::gameType == GameType::PVPMode;
    // PVP keeps a second clock behind the link, so both must move by the same step or they drift
    // apart.
    if (pvp) GMLinks::Get().pvpClockStep(static_cast<float>(seconds));
    c->currentTime += seconds;
    if (seconds < 0 && c->currentTime < 0) c->currentTime = MatchGameController::gameType == GameType::UnlimitedTime ? 1 : 0;
    engine::Log::Error(engine::Format(seconds < 0 ? "<color=green>关卡时长减1分钟,当前剩余时间 : {0}秒</color>"
                                                  : "<color=green>关卡时长加1分钟,当前剩余时间 : {0}秒</color>",
                                      c->currentTime));
}

// Handles at most one skin per press, the first in list order that is still locked, and does
// nothing when none is locked.
void UIMatchGM::GetSkinBtnClick() {
    auto& skins = SkinSystem::Instance();
    for (SkinData& s : skins.data->allSkinData) {
        if (s.unlock) continue;
        // The id is copied because the popup callback may run after this loop has ended, and it
        // must not hold a reference into the skin list.
        int id = s.skinId;
        skins.GetSkin(id);
        skins.SendMessage_SkinNew(id, 12, nullptr);
        ScreenOpeners::Open("UIMatchGetSkin", [id](UIBase* ui) {
            if (auto* popup = dynamic_cast<UIMatchGetSkin*>(ui)) popup->Show(id);
        });
        return;
    }
}

void UIMatchGM::NOAdvBtnClick() {
    // A reference, so the flip changes the player data itself. No request is sent from here.
    bool& flag = PlayeData::Instance().NoAdv;
    flag = !flag;
    SetLabel("NOAdvBtn", flag ? "免广告中" : "免广告");
}

void UIMatchGM::OpenHellModeBtnClick() {
    PlayeData& p = PlayeData::Instance();
    // Acts only on a count of 0, so a player who has already passed levels never has the record
    // lowered to 1.
    if (p.PassCountCommon != 0) return;
    PlayerSystem::Instance().Save("PassCountCommon", "1");
    p.PassCountCommon = 1;
    // An open main menu is updated directly, so the button appears without reopening the menu.
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchMain))
        if (UIMatchMain* menu = UIMatchMain::Instance()) ScreenUtil::Show(menu->HellModeBtn.get(), true);
}

void UIMatchGM::TongGuanBtnClick() {
    // Only brings the score level with pairGenNumber. Nothing here ends the level, which is left
    // to the controller.
    if (MatchGameController* c = Controller()) c->levelScore = c->pairGenNumber;
}

void UIMatchGM::OnLevelAddCoinClick() {
    UIMatchGame* hud = Hud();
    if (!hud) return;
    // Changes the HUD's own count, not PlayeData's gold. The text does not follow the number by
    // itself, so it is written right after it.
    hud->localGoldNum += 50;
    if (hud->goldNum) hud->goldNum->SetText(std::to_string(hud->localGoldNum));
}

void UIMatchGM::OnpassTenMinuteBtnClick() {
    DOVODAZIZuvurod::Instance().playTime += 600;
    PlayeData::Instance().playTimeString = "600";
}

void UIMatchGM::resetAppriseBtnClcik() {
    // The play time and the isOpenApprise flag are each held both in the SDK object and in
    // PlayeData, so both copies go back to zero together.
    auto& sdk = DOVODAZIZuvurod::Instance();
    sdk.isOpenApprise = 0;
    sdk.playTime = 0;
    PlayeData::Instance().playTimeString = "0";
    PlayeData::Instance().isOpenApprise = 0;
}

void UIMatchGM::ShakeBtnClick() {
    UIMatchGame* hud = Hud();
    if (!hud) return;
    hud->shake.isStressedAlone = !hud->shake.isStressedAlone;
    SetLabel("ShakeBtn", hud->shake.isStressedAlone ? "单独受力" : "父物体移动");
}

// "force" changes forceMultiple, and any other word changes sensibility. The buttons pass steps of
// 0.1 up or down, applied without limits. Both captions of the pair are rewritten because each
// shows the shared value: from 1.0, one step up puts 1.1 on both.
void UIMatchGM::TiltStep(const std::string& which, float delta) {
    UIMatchGame* hud = Hud();
    if (!hud) return;
    if (which == "force") {
        hud->shake.forceMultiple += delta;
        SetLabel("AddShakeBtn", engine::Format("加大力度：{0}", hud->shake.forceMultiple));
        SetLabel("DecreaseShakeBtn", engine::Format("减小力度：{0}", hud->shake.forceMultiple));
    } else {
        hud->shake.sensibility += delta;
        SetLabel("AddSensibility", engine::Format("加大灵敏度：{0}", hud->shake.sensibility));
        SetLabel("DecreaseSensibility", engine::Format("减小灵敏度：{0}", hud->shake.sensibility));
    }
}

void UIMatchGM::No_yBtnClick() {
    UIMatchGame* hud = Hud();
    if (!hud) return;
    // Flips On_z, whatever the method's name suggests, and the caption shows the new value.
    hud->shake.On_z = !hud->shake.On_z;
    SetLabel("No_zBtn", std::string("Z轴不受力：") + (hud->shake.On_z ? "True" : "False"));
}

void UIMatchGM::OnDisplayGsensorBtnClick() {
    engine::SceneObject* info = AreaOf("displayGsensorInfo");
    if (!info) return;
    // The new state comes from the object's own flag and also goes to debugPos, so the readout and
    // the sensor's debug switch agree after each press.
    bool shown = !info->activeSelf();
    info->SetActive(shown);
    GSensorCtr::debugPos = shown;
}

void UIMatchGM::OnEnterUnlimitedTimeBtnClick() {
    ScreenUtil::Sound(3);
    ScreenUtil::Music(1);
    // The mode is held in two places. Both are set before the state change, so code that runs
    // during the change already sees unlimited time.
    AppManager::curGameType = GameType::UnlimitedTime;
    MatchGameController::gameType = GameType::UnlimitedTime;
    // No game-start request: the match so started reports no result either.
    auto param = std::make_shared<KStore::GameStateParam>();
    // The set-up is static and the callback captures nothing, so it does not depend on this panel
    // still existing when the HUD opens.
    param->OnUIOpenComplete = [] { SetUpGMUnlimitedTime(); };
    KStore::StateTransform::TransformState(KStore::StateDefine::GAME_STATE, param);
}

// Expects the HUD to be open already, as it is when the state change reports completion. The
// controller is prepared first, then given its time, and only then started. The menu and this
// panel close last, so if the controller is missing they stay open.
void UIMatchGM::SetUpGMUnlimitedTime() {
    UIMatchGame* hud = UIMatchGame::Instance();
    if (!hud) return;
    // Marks the HUD before the controller is looked up, so the mark stays set even when the set-up
    // stops below.
    hud->isPlayByGM = true;
    MatchGameController* c = MatchGameController::Instance();
    if (!c) {
        engine::Log::Error("没有对局控制器 Controller");
        return;
    }
    MatchServices::Instance().syncRecord();
    c->StageInitialization();
    hud->RefreshUpUIByUnlimitedTime();
    c->InitializeProperties();
    // Written after the controller's own preparation, so those steps cannot overwrite it, and
    // before StartLevel, so the level starts with the table's time. Without row 1 the time stays
    // as the preparation left it.
    if (auto config = CSVGame_config::GetGame_config(1)) c->currentTime = config->game_time();
    c->StartLevel();
    MatchSetUps::ResetMatchFlags(*c);
    MatchSetUps::PreloadResultScreens();
    if (UIManager* ui = UIManager::Instance()) {
        // Closing goes through the UI manager because a static method has no panel object to
        // close.
        if (ui->IsHasUI(EUIType::UIMatchMain)) ui->CloseUI(EUIType::UIMatchMain);
        if (ui->IsHasUI(EUIType::UIMatchGM)) ui->CloseUI(EUIType::UIMatchGM);
    }
}

void UIMatchGM::OnAddUnlimitedTimeScoreBtnClick() {
    UIMatchGame* hud = Hud();
    MatchGameController* c = hud ? hud->game.get() : nullptr;
    if (!c) return;
    // The total belongs to the controller and the text to the HUD, so both are updated here. A
    // missing text widget does not stop the score from rising.
    c->unlimitedTimeTotalScore += 100;
    if (hud->unlimitedScore) hud->unlimitedScore->SetText(engine::Format("{0}", c->unlimitedTimeTotalScore));
}

// Stores a count of 1, not 0.
void UIMatchGM::OnResetUnlimitedCountBtnClick() { PlayerSystem::Instance().Save("UnlimitedTimePlayCount", "1"); }

void UIMatchGM::VibrateBtnClick() {
    // A shared static: the value stays at 75 after this press until something else sets it.
    VibrateManager::VibrateTimes = 75;
    VibrateManager::Vibrate();
    engine::Log::Info("震动");
}

void UIMatchGM::OpenServerTimeCtrBtnClick() {
    ShowArea("ScrollView", false);
    ShowArea("ModifyServerTimePanel", true);
    // The server's UTC+8 wall clock, read as a UTC date-time.
    dateTime = engine::DateTime::FromTicks(engine::DateTime::UnixEpochTicks + CommonSystem::Instance().curServerTime * 10'000,
                                           engine::DateTimeKind::Utc)
                   .value_or(engine::DateTime::Epoch1970());
    RefreshDateTime();
}

void UIMatchGM::ServerTimeStep(int hours) {
    // The step carries into the date, so 23:30 plus one hour is 00:30 on the next day. A step out
    // of range yields no value and leaves the time as it was. Only the panel's copy moves; the
    // server is told in ModifyServerTimeClick.
    if (auto moved = dateTime.AddHours(hours)) dateTime = *moved;
    RefreshDateTime();
}

void UIMatchGM::RefreshDateTime() {
    // The parts and the field's text are both derived from dateTime, so whatever was typed into
    // the field is overwritten by the next hour step. Parts other than the year are padded to two
    // digits: month 3 shows as 03.
    year = dateTime.Year();
    month = dateTime.Month();
    day = dateTime.Day();
    hour = dateTime.Hour();
    minute = dateTime.Minute();
    second = dateTime.Second();
    if (engine::InputField* f = FieldOf("InputFieldServerTime"))
        f->SetText(engine::Format("{0}-{1:00}-{2:00} {3:00}:{4:00}:{5:00}", year, month, day, hour, minute, second));
}

void UIMatchGM::ModifyServerTimeClick() {
    // The typed text goes out as it stands, unparsed. dateTime is not updated from it, so a later
    // hour step continues from the panel's earlier time.
    std::string text = FieldText("InputFieldServerTime");
    engine::Log::Error("修改服务器时间为：" + text);
    CommonSystem::Instance().SetServerTime(text, nullptr);
}

void UIMatchGM::RobotPlayClick(int robotType) {
    // Needs the PVP entry screen open; the typed speed is kept only then.
    UIManager* ui = UIManager::Instance();
    UIMatchPVPPlay* entry = ui && ui->IsHasUI(EUIType::UIMatchPVPPlay) ? UIMatchPVPPlay::Instance() : nullptr;
    if (!entry) return;
    auto speed = ParseFloat(FieldText("playerAbilitySpeed"));
    // Text that is not a number leaves the panel open, so the entry can be corrected and tried
    // again.
    if (!speed) return;
    myAbilitySpeed = *speed;
    // The panel is built with the developer tools, and so are the entry screen's robot buttons.
    if (robotType == 1)
        entry->OnPlayJiaRobotClick(myAbilitySpeed);
    else
        entry->OnPlayYiRobotClick(myAbilitySpeed);
    Close();
}

void UIMatchGM::SetAibityBtnClick() {
    std::string text = FieldText("SetPlayerAbilitySpeed");
    auto speed = ParseFloat(text);
    if (!speed) return;
    myAbilitySpeed = *speed;
    // The server receives the text as typed, not the parsed number printed again. Parsing serves
    // to refuse bad input and to set the local speed.
    CommonSystem::Instance().SetAbilitySpeed(text, nullptr);
    Close();
}

void UIMatchGM::OnAddChargingBtnClick() {
    // The link is asked only once the HUD is known to be open. An unconnected pvpHudReady answers
    // false, so the charging link is then not reached.
    if (!HudOpen() || !GMLinks::Get().pvpHudReady()) return;
    GMLinks::Get().pvpAddCharging();
}

void UIMatchGM::OnAddAllPVPPropClick() {
    newItemDic.clear();
    // Grants one each of the eight items 80002 to 80009, both ends included. The map was cleared
    // first, so it holds just this grant.
    for (int id = 80002; id <= 80009; ++id) newItemDic[id] = 1;
    ItemManager::ItemMap items;
    for (auto& [id, count] : newItemDic) items[id] = count;
    ItemManager::Instance().ShowRewardAndGet(items, true, nullptr, nullptr);
    engine::Log::Error("添加所有道具");
}

void UIMatchGM::OnForceEnterBtnClick() { PVPSystem::Instance().CheckTeamInvite(FieldText("InputFieldRoomID")); }

void UIMatchGM::OnSetSegmentEnterBtnClick() {
    auto score = ParseInt(FieldText("InputFieldSegment"));
    if (!score) return;
    // The panel closes only when the link reports success. On false, which an unconnected link
    // also gives, it stays open with the typed score.
    if (GMLinks::Get().segmentRewardMove(*score)) Close();
}

void UIMatchGM::OnSetSegmentEnter2BtnClick() {
    auto score = ParseInt(FieldText("InputFieldSegment"));
    if (!score) return;
    // Changes the local score only. It is set before the reward screen is asked to check, so the
    // check finds the new value.
    PlayeData::Instance().pvpScore = *score;
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchPVPSegmentReward))
        GMLinks::Get().segmentRewardCheck();
    Close();
}

void UIMatchGM::OnSetSegmentEnter3BtnClick() {
    auto score = ParseInt(FieldText("InputFieldSegment"));
    if (!score) return;
    PlayeData::Instance().segmentUIMaxScore = *score;
    // Unlike the pvpScore handler above, this one also sends the value to be saved. The toast
    // callback captures nothing, so it can still run after the panel has closed.
    PlayerSystem::Instance().SendMessage_PlayerDataSave("segmentUIMaxScore", std::to_string(*score), false, nullptr,
                                                        [] { ScreenUtil::Toast("段位奖励最高积分修改成功"); }, false);
    Close();
}

void UIMatchGM::PermanentUnlockingBtnClick() { PlayeData::Instance().PermanentUnlocking = true; }

void UIMatchGM::TestCreateLongJuan() {
    if (MatchGameController* c = Controller()) c->GMLongJuanPropClick();
}

void UIMatchGM::createShanDianBtnClick() {
    if (MatchGameController* c = Controller()) c->CreateShanDianItem();
}

void UIMatchGM::BrushBtnClick() {
    // The brush belongs to the HUD's overlay, so there is nothing to edit outside a match. This
    // handler says so with a toast, where other HUD handlers return silently.
    if (!HudOpen()) {
        ScreenUtil::Toast("请进入游戏中设置");
        return;
    }
    // The field is filled with the current size before the panel is shown, so the tester edits the
    // real value.
    if (engine::InputField* f = FieldOf("InputFieldBrush")) f->SetText(std::to_string(GMLinks::Get().brushSize()));
    ShowArea("ScrollView", false);
    ShowArea("WipePanel", true);
}

void UIMatchGM::ChangeBrushClick() {
    if (!HudOpen()) return;
    auto size = ParseInt(FieldText("InputFieldBrush"));
    if (!size) return;
    // Whatever whole number was typed goes to the link unchanged; no range is applied here.
    GMLinks::Get().setBrushSize(*size);
    Close();
}

void UIMatchGM::WipePropBtnClick() {
    // Tested before the sound, so a press without the HUD has no effect at all, not even an
    // audible one.
    if (!HudOpen()) return;
    ScreenUtil::Sound(26);
    GMLinks::Get().wipeProp();
    Close();
}
