/*
 * Runs the popups laid over a match: pause, revive, give-up confirmation, prop offer, gift offer
 * and guide. All but the guide stop the match on opening with a hold under their own reason, and
 * the path that lets play go on must release that same reason. Videos, shares and server requests
 * answer later, so their callbacks look up the controller and the popup again instead of keeping
 * pointers to them. The prop and gift offers are driven by tables that tie a type to its texts,
 * icon and report numbers. Leaving a match goes through leaveMatch, whose hooks start the menu
 * music and close popups.
 */
#include "match/MatchPopups.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/PropType.h"
#include "match/UIMatchGame.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"
#include "ui/UIScreenAdaptive.h"

using engine::Log;

namespace {

MatchServices& Services() { return MatchServices::Instance(); }
MatchGameController* Game() { return MatchGameController::FindInScene(); }
GameType Mode() { return MatchGameController::gameType; }
void Click() { Services().playSoundEffect(3); }
std::string Text(int id) { return LanguageManager::GetTextById(id); }

bool IsOneOf(GameType t, std::initializer_list<GameType> modes) {
    return std::find(modes.begin(), modes.end(), t) != modes.end();
}

bool ObjectMode(GameType t) {
    return IsOneOf(t, {GameType::FruitsMode, GameType::ShoesMode, GameType::LipstickMode, GameType::WFoodMode});
}

bool ThemedOrMain(GameType t) { return t == GameType::Main || t == GameType::TodayTopic || ObjectMode(t); }

// The lost-match report: milliseconds played, score 0.
void FailReport(MatchGameController* g) {
    if (g) Services().sendGamePass(false, g->UseTimeMs(), 0);
}

// Shows child 0 of the toggle's graphic chain when on, child 1 when off.
void ToggleChildren(engine::Toggle* t, bool isOn) {
    // The two pictures sit three levels down: the toggle's first child, that one's first child,
    // then its children 0 and 1. Each level is checked, so a toggle built differently keeps its
    // pictures as they are.
    if (!t || t->transform()->childCount() < 1) return;
    engine::Transform* chain = t->transform()->GetChild(0);
    if (!chain || chain->childCount() < 1) return;
    engine::Transform* graphic = chain->GetChild(0);
    if (!graphic || graphic->childCount() < 2) return;
    graphic->GetChild(0)->sceneObject()->SetActive(isOn);
    graphic->GetChild(1)->sceneObject()->SetActive(!isOn);
}

// The menu's track, as the menu screens other than the main menu do not start it themselves.
void MenuMusic() { Services().playBackgroundMusic(0); }

void CloseScreen(EUIType type) {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI(type);
}

// The table cleared and a running recording stopped, as every give-up does.
void ClearTable(MatchGameController* g) {
    if (!g) return;
    g->DeletePairs();
    if (g->startRecorder) g->JieShuLuPing();
}

}  // namespace

// ---- pause -------------------------------------------------------------------------------

UIMatchPause::UIMatchPause() {
    type = EUIType::UIMatchPause;
    asset_name = "UI_MatchPause";
}

// The toggles take the stored settings without notifying, so that showing a value does not run the
// handlers that save it. As no event fires, the on and off pictures have to be set by hand
// afterwards.
void UIMatchPause::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        CloseBtn = b->Widget<engine::Button>("CloseBtn");
        GiveUpBtn = b->Widget<engine::Button>("GiveUpBtn");
        SoundEffectToggle = b->Widget<engine::Toggle>("SoundEffectToggle");
        MusicToggle = b->Widget<engine::Toggle>("MusicToggle");
        VibrationToggle = b->Widget<engine::Toggle>("VibrationToggle");
    }
    MatchServices& s = Services();
    if (SoundEffectToggle) SoundEffectToggle->SetIsOnWithoutNotify(s.record.SoundIsOn);
    if (MusicToggle) MusicToggle->SetIsOnWithoutNotify(s.MusicIsOn);
    if (VibrationToggle) VibrationToggle->SetIsOnWithoutNotify(s.record.VibrationIsOn);
    SoundToggleChild(s.record.SoundIsOn);
    MusicToggleChild(s.MusicIsOn);
    VibrationToggleChild(s.record.VibrationIsOn);
}

void UIMatchPause::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (GiveUpBtn) ListenWidgetEvent(GiveUpBtn->onClick, [this] { GiveUpBtnClick(); });
    // Each toggle handler updates the value in memory, stores it under its key with setSetting and
    // then swaps the picture. The music value lives on the services object itself, the other two
    // in the player's record.
    if (SoundEffectToggle)
        ListenWidgetEvent<bool>(SoundEffectToggle->onValueChanged, [this](bool on) {
            Services().record.SoundIsOn = on;
            Services().setSetting("SoundIsOn", on);
            SoundToggleChild(on);
        });
    if (MusicToggle)
        ListenWidgetEvent<bool>(MusicToggle->onValueChanged, [this](bool on) {
            Services().MusicIsOn = on;
            Services().setSetting("MusicIsOn", on);
            MusicToggleChild(on);
        });
    if (VibrationToggle)
        ListenWidgetEvent<bool>(VibrationToggle->onValueChanged, [this](bool on) {
            Services().record.VibrationIsOn = on;
            Services().setSetting("VibrationIsOn", on);
            VibrationToggleChild(on);
        });
}

void UIMatchPause::DoOpen(const UIArgs&) {
    // Holds are counted, so a second "pause" hold would need a second release. The check keeps the
    // count at 1 however often the popup opens, and a single ReleaseMatch lets go of it.
    if (auto* g = Game(); g && g->stopHolds.Count("pause") == 0) g->HoldMatch("pause");
}

// Closing saves the game but does not release the "pause" hold; CloseBtnClick does that. A give-up
// that closes this popup therefore leaves the match stopped while the menu comes up.
void UIMatchPause::DoClose() { Services().saveGameNow(); }

void UIMatchPause::SoundToggleChild(bool isOn) { ToggleChildren(SoundEffectToggle.get(), isOn); }
void UIMatchPause::MusicToggleChild(bool isOn) { ToggleChildren(MusicToggle.get(), isOn); }
void UIMatchPause::VibrationToggleChild(bool isOn) { ToggleChildren(VibrationToggle.get(), isOn); }

void UIMatchPause::CloseBtnClick() {
    Click();
    if (auto* g = Game()) g->ReleaseMatch("pause");
    Close();
}

// Has two courses. While resurrectionUsed is false it only opens the confirmation popup, which
// does the leaving itself. Once it is true, the match is left from here, with a menu screen,
// report and closing order that depend on the mode.
void UIMatchPause::GiveUpBtnClick() {
    Click();
    MatchGameController* g = Game();
    if (!g) return;
    if (!g->resurrectionUsed) {
        UIManager* ui = UIManager::Instance();
        if (!ui) return;
        ui->OpenUIAsync<UIMatchResurrectionTip>([](UIMatchResurrectionTip* tip) {
            if (!tip) return;
            // Only these two modes get their text here; in the others the popup keeps the text it
            // was built with. The empty strings leave the button captions alone, and the null
            // means that nothing extra runs after giving up.
            if (Mode() == GameType::UnlimitedTime) tip->SetMiddleTips(Text(40087), false, "", "", nullptr);
            else if (Mode() == GameType::PVPMode) tip->SetMiddleTips(Text(40100), true, "", "", nullptr);
        });
        return;
    }
    const GameType mode = Mode();
    MatchServices& s = Services();
    if (mode == GameType::TodayTopic) {
        s.requestTopicCampMain([](bool ok) {
            if (!ok) return;
            FailReport(Game());
            CloseScreen(EUIType::UIMatchPause);
            Services().leaveMatch("UIMatchTodayTopicMain", {.inMenu = MenuMusic, .opened = nullptr});
        });
    } else if (mode == GameType::Main) {
        FailReport(g);
        // The pause popup closes only once the menu screen has opened, so it stays up during the
        // change. The UnlimitedTime and PVPMode branch closes it before leaving and sends no
        // report from here.
        s.leaveMatch("UIMatchMain", {.inMenu = nullptr, .opened = [] { CloseScreen(EUIType::UIMatchPause); }});
    } else if (mode == GameType::HellMode || ObjectMode(mode)) {
        FailReport(g);
        s.leaveMatch("UIMatchMoreMode", {.inMenu = nullptr, .opened = [] {
                         MenuMusic();
                         CloseScreen(EUIType::UIMatchPause);
                     }});
    } else if (mode == GameType::UnlimitedTime || mode == GameType::PVPMode) {
        Close();
        s.leaveMatch("UIMatchMoreMode", {.inMenu = MenuMusic, .opened = nullptr});
    } else {
        // A mode without a branch goes nowhere, so it must return before ClearTable; otherwise the
        // player would be left in a match with an empty table.
        return;
    }
    ClearTable(g);
}

// ---- revive ------------------------------------------------------------------------------

UIMatchResurrection::UIMatchResurrection() {
    type = EUIType::UIMatchResurrection;
    asset_name = "UI_MatchResurrection";
}

void UIMatchResurrection::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        CloseBtn = b->Widget<engine::Button>("CloseBtn");
        AdvBtn = b->Widget<engine::Button>("AdvBtn");
        CancelBtn = b->Widget<engine::Button>("CancelBtn");
        Title = b->Widget<engine::Text>("Title");
        Description = b->Widget<engine::Text>("Description");
        Tips = b->Widget<engine::Text>("Tips");
        Icon = b->Widget<engine::Image>("Icon");
    }
    RefreshInterface();
    Services().playSoundEffect(1);
}

void UIMatchResurrection::OnEventListen() {
    // The close button counts as a refusal too: both buttons lead to ReviveRefused, so the popup
    // cannot be dismissed without settling the revive.
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CancleBtnClick(); });
    if (CancelBtn) ListenWidgetEvent(CancelBtn->onClick, [this] { CancleBtnClick(); });
    if (AdvBtn) ListenWidgetEvent(AdvBtn->onClick, [this] { AdvBtnClick(); });
}

void UIMatchResurrection::DoOpen(const UIArgs&) {
    if (auto* g = Game(); g && g->stopHolds.Count("revive") == 0) g->HoldMatch("revive");
}

void UIMatchResurrection::RefreshInterface() {
    auto config = CSVGame_config::GetGame_config(1);
    if (Title) Title->SetText(Text(40018));
    // The seconds named here have to agree with what AdvBtnClick grants: hell_mode_increase_time
    // in hell mode, increase_time otherwise. Text 40019 is a pattern that receives the number, so
    // a setting of 60 puts 60 into the sentence. Without the config row the description stays as
    // it was.
    if (Description && config) {
        if (Mode() == GameType::Main || Mode() == GameType::TodayTopic)
            Description->SetText(engine::Format(Text(40019), config->increase_time()));
        else if (Mode() == GameType::HellMode)
            Description->SetText(engine::Format(Text(40019), config->hell_mode_increase_time()));
    }
    if (Tips) Tips->SetText(Text(40017));
}

// The press is reported first, then the video is shown; the reward is given only in the callback.
// That callback captures nothing and fetches controller, config and mode when it runs.
void UIMatchResurrection::AdvBtnClick() {
    Click();
    Services().tapRewardVideo(5, "复活道具");
    Services().showRewardVideo([] {
        MatchGameController* g = Game();
        if (g) {
            g->AdvSeen = true;
            auto config = CSVGame_config::GetGame_config(1);
            const GameType mode = Mode();
            if (config && (ThemedOrMain(mode) || mode == GameType::HellMode)) {
                // The cast drops any fraction, so the clock and additionalTime grow by the same
                // whole number: a setting of 30.5 adds 30 to both. UnlimitedTime and PVPMode get
                // no extra time, but their hold is still released below.
                const int t = static_cast<int>(mode == GameType::HellMode ? config->hell_mode_increase_time()
                                                                           : config->increase_time());
                g->AddTime(t);
                g->additionalTime += t;
            }
            // Released after AddTime, so the clock already has its extra time when the match moves
            // again.
            g->ReleaseMatch("revive");
        }
        if (auto* popup = UIMatchResurrection::Instance()) popup->Close();
    });
}

void UIMatchResurrection::CancleBtnClick() {
    Click();
    // The failure's counters, screen and report are the controller's; the match stays
    // stopped behind the failure screen.
    if (MatchGameController* g = Game()) g->ReviveRefused();
    Close();
}

// ---- give-up confirmation ------------------------------------------------------------------

UIMatchResurrectionTip::UIMatchResurrectionTip() {
    type = EUIType::UIMatchResurrectionTip;
    asset_name = "UI_MatchResurrectionTip";
}

void UIMatchResurrectionTip::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        CloseBtn = b->Widget<engine::Button>("CloseBtn");
        GiveUpBtn = b->Widget<engine::Button>("GiveUpBtn");
        TryAgainBtn = b->Widget<engine::Button>("TryAgainBtn");
        Title = b->Widget<engine::Text>("Title");
        Description = b->Widget<engine::Text>("Description");
        giveUpText = b->Widget<engine::Text>("giveUpText");
        tyText = b->Widget<engine::Text>("tyText");
        Icon = b->Widget<engine::Image>("Icon");
        normalImage = b->Widget<engine::Image>("normalImage");
        pvpPropIcon1 = b->Widget<engine::Image>("pvpPropIcon1");
        pvpPropIcon2 = b->Widget<engine::Image>("pvpPropIcon2");
        PVPImageRoot = b->Widget<engine::SceneObject>("PVPImageRoot");
    }
}

void UIMatchResurrectionTip::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (TryAgainBtn) ListenWidgetEvent(TryAgainBtn->onClick, [this] { TryAgainBtnClick(); });
    if (GiveUpBtn) ListenWidgetEvent(GiveUpBtn->onClick, [this] { GiveUpBtnClick(); });
}

void UIMatchResurrectionTip::DoOpen(const UIArgs&) {
    // This hold comes on top of the "pause" one, as the popup is opened from the pause popup
    // without releasing that. The match has to lose both before it moves.
    if (auto* g = Game(); g && g->stopHolds.Count("giveup") == 0) g->HoldMatch("giveup");
}

// Called by the opener once the popup exists. The two captions are looked at only when isPvp is
// true, and an empty one keeps the caption already there. The callback is replaced on each call,
// so passing null drops an earlier one.
void UIMatchResurrectionTip::SetMiddleTips(const std::string& info, bool isPvp, const std::string& giveUp,
                                           const std::string& goon, std::function<void()> giveUpcallBack) {
    if (Description) Description->SetText(info);
    if (isPvp) {
        if (normalImage) normalImage->sceneObject()->SetActive(false);
        MatchServices::Instance().pvpShowChargedPropIcons(pvpPropIcon1.get(), pvpPropIcon2.get());
        if (PVPImageRoot) PVPImageRoot->SetActive(true);
        if (!giveUp.empty() && giveUpText) giveUpText->SetText(giveUp);
        if (!goon.empty() && tyText) tyText->SetText(goon);
    }
    callBack = std::move(giveUpcallBack);
}

// Going back to play has to undo both popups. Releasing "giveup" alone would leave "pause" at a
// count of 1 and the match stopped, with the pause popup still on screen.
void UIMatchResurrectionTip::CloseBtnClick() {
    Click();
    if (auto* g = Game()) {
        g->ReleaseMatch("giveup");
        g->ReleaseMatch("pause");
    }
    if (UIMatchPause::Instance()) UIMatchPause::Instance()->Close();
    Close();
}

// Neither "giveup" nor "pause" is released here, so the match stays still while the menu is
// brought up. Each mode chooses its menu screen and report; the table is cleared afterwards for
// all of them.
void UIMatchResurrectionTip::GiveUpBtnClick() {
    Click();
    MatchGameController* g = Game();
    MatchServices& s = Services();
    const GameType mode = Mode();
    // What the reports carry is read before the state change and the clearing of the table.
    const int levelScore = g ? g->levelScore : 0;
    // Time played is the full time less what is left: 900 - 840 gives 60. Without a controller
    // this and the other figures are 0.
    const int played = g ? g->allTime - g->currentTime : 0;
    const int useTimeMs = g ? g->UseTimeMs() : 0;
    // The score is sent in tenths, with the rest cut off: 12.34 goes out as 123.
    const int unlimitedScore = g ? static_cast<int>(g->unlimitedTimeTotalScore * 10) : 0;
    // Closing may end this screen before the opener's action runs.
    const std::function<void()> after = callBack;
    // The menu screen of the mode, with what runs in the menu scene before it opens; once it
    // is open the pause popup and this popup close.
    auto leave = [](const std::string& screen, std::function<void()> inMenu) {
        // The lambda captures nothing, so the copy held by the topic request stays usable after
        // this popup is gone.
        Services().leaveMatch(screen, {.inMenu = std::move(inMenu), .opened = [] {
                                           CloseScreen(EUIType::UIMatchPause);
                                           CloseScreen(EUIType::UIMatchResurrectionTip);
                                       }});
    };
    switch (mode) {
        case GameType::Main:
            leave("UIMatchMain", nullptr);
            s.sendGamePass(false, useTimeMs, 0);
            break;
        case GameType::TodayTopic:
            // The answer may come after ClearTable has run below, so the callback carries
            // useTimeMs by value instead of asking the controller again.
            s.requestTopicCampMain([useTimeMs, leave](bool ok) {
                if (!ok) return;
                Services().sendGamePass(false, useTimeMs, 0);
                leave("UIMatchTodayTopicMain", MenuMusic);
            });
            break;
        case GameType::HellMode:
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode:
            s.sendGamePass(false, useTimeMs, 0);
            leave("UIMatchMoreMode", MenuMusic);
            break;
        case GameType::UnlimitedTime:
            // The score is reported only while the HUD is open and the match is not one played by
            // GM. This mode sends its score with a time of 0, where the other modes send their
            // time with a score of 0.
            if (MatchGameController::Hud().IsOpen() && !MatchGameController::Hud().isPlayByGM())
                s.sendGamePass(false, 0, unlimitedScore);
            leave("UIMatchMoreMode", MenuMusic);
            break;
        case GameType::PVPMode:
            // The exit report and the trophy score go from the menu scene, with what was
            // played as it stood at the press.
            leave("UIMatchPVPPlay", [levelScore, played] {
                MatchServices& services = Services();
                // With pvpIsGmRobot set, neither the exit report nor the trophy change is sent,
                // but the menu music still starts.
                if (!services.pvpIsGmRobot) {
                    services.sendFightExit(2, levelScore, played);
                    services.pvpGaveUp(levelScore);
                }
                MenuMusic();
            });
            break;
        default:
            leave("UIMatchMain", nullptr);
            break;
    }
    ClearTable(g);
    // Runs last, with the table already cleared, and in every mode. In TodayTopic that can be
    // before the server has answered.
    if (after) after();
}

// ---- get-prop offer ------------------------------------------------------------------------

namespace {

// One row per prop on offer. The member pointers name the controller counter, HUD flag and record
// field that belong to the prop, so the popup needs no branch per type. shareOffer, shareCount and
// shareKey are set together or not at all, so testing shareOffer covers all three.
struct OfferedProp {
    int propType, nameText, descriptionText;
    const char* icon;
    int MatchGameController::*videoCounter;
    int grant, analyticsType;
    const char* explain;
    // The HUD's share offer, the player's share count and its server key (none for henshin).
    bool UIMatchGame::*shareOffer = nullptr;
    int MatchPlayerRecord::*shareCount = nullptr;
    const char* shareKey = nullptr;
};

// propType, grant and analyticsType are three separate numberings and must not be mixed: type 0
// grants 1 and reports 1, while type 6 grants 5 and reports 16. The last row leaves out the share
// fields, so they stay null and that prop is offered by video only.
const OfferedProp kOffers[] = {
    {0, 40009, 40010, "UI/Texture/Match/UIMatchGame/pvp/ms_icon_xuehua", &MatchGameController::isAdvGetFrozenProp, 1, 1,
     "时间冻结道具", &UIMatchGame::isShareFromMatchGetProp1, &MatchPlayerRecord::wx_canShareInGameCount,
     "wx_canShareInGameCount"},
    {1, 40011, 40012, "UI/Texture/Match/UIMatchGame/pvp/ms_icon_hezi", &MatchGameController::isAdvGetJumpProp, 2, 2,
     "跃然而起道具", &UIMatchGame::isShareFromMatchGetProp2, &MatchPlayerRecord::wx_canShareInGameCount2,
     "wx_canShareInGameCount2"},
    {2, 40013, 40014, "UI/Texture/Match/UIMatchGame/pvp/ms_icon_feiji", &MatchGameController::isAdvGetAutoFlyProp, 3,
     3, "自动飞入道具", &UIMatchGame::isShareFromMatchGetProp3, &MatchPlayerRecord::wx_canShareInGameCount3,
     "wx_canShareInGameCount3"},
    {3, 40015, 40016, "UI/Texture/Match/UIMatchGame/pvp/ms_icon_xianxian", &MatchGameController::isAdvGetGlowProp, 4,
     4, "突出显示道具", &UIMatchGame::isShareFromMatchGetProp4, &MatchPlayerRecord::wx_canShareInGameCount4,
     "wx_canShareInGameCount4"},
    {6, 40085, 40086, "UI/Texture/Match/UIMatchGame/pvp/ms_icon_zhuanhuan", &MatchGameController::isAdvGetHenshinProp,
     5, 16, "原地变身道具"},
};

// Null for a type without a row, such as 4 or 5, so each caller checks the result. The rows are
// static, so a returned pointer stays valid.
const OfferedProp* Offer(int propType) {
    for (const auto& o : kOffers)
        if (o.propType == propType) return &o;
    return nullptr;
}

}  // namespace

UIMatchGetProp::UIMatchGetProp() {
    type = EUIType::UIMatchGetProp;
    asset_name = "UI_MatchGetProp";
}

void UIMatchGetProp::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        CloseBtn = b->Widget<engine::Button>("CloseBtn");
        AdvBtn = b->Widget<engine::Button>("AdvBtn");
        CancelBtn = b->Widget<engine::Button>("CancelBtn");
        ShareBtn = b->Widget<engine::Button>("ShareBtn");
        PropName = b->Widget<engine::Text>("PropName");
        DescriptionOfProp = b->Widget<engine::Text>("DescriptionOfProp");
        AdvText = b->Widget<engine::Text>("AdvText");
        Tips = b->Widget<engine::Text>("Tips");
        downTips = b->Widget<engine::Text>("downTips");
        FoodIcon = b->Widget<engine::Image>("FoodIcon");
        PropIcon = b->Widget<engine::Image>("PropIcon");
    }
    if (Tips) Tips->SetText(Text(40017));
}

void UIMatchGetProp::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (CancelBtn) ListenWidgetEvent(CancelBtn->onClick, [this] { CloseBtnClick(); });
    if (AdvBtn) ListenWidgetEvent(AdvBtn->onClick, [this] { AdvBtnClick(); });
    if (ShareBtn) ListenWidgetEvent(ShareBtn->onClick, [this] { OnShareBtnClick(); });
}

// Here the hold is tied to opening and closing: DoClose releases it, so the close button and the
// reward need no release of their own. Moving the release into a button handler as well would let
// go of it twice.
void UIMatchGetProp::DoOpen(const UIArgs&) {
    if (auto* g = Game()) g->HoldMatch("getprop", Mode() == GameType::UnlimitedTime);
}

void UIMatchGetProp::DoClose() {
    if (auto* g = Game()) g->ReleaseMatch("getprop");
}

// Called after opening to fill the popup for one prop. The type is remembered even when it has no
// row; the texts then stay as they are, and GetReward would close without granting anything.
void UIMatchGetProp::RefreshInterface(int propType) {
    thisPropType = propType;
    const OfferedProp* o = Offer(propType);
    auto config = CSVGame_config::GetGame_config(1);
    if (!o) return;
    if (PropName) PropName->SetText(Text(o->nameText));
    if (DescriptionOfProp) {
        std::string d = Text(o->descriptionText);
        // The freeze names its seconds; glow and henshin both name the glow's seconds.
        if (config && propType == 0) d = engine::Format(d, config->prop_frozen_time());
        else if (config && (propType == 3 || propType == 6)) d = engine::Format(d, config->prop_glow_time());
        DescriptionOfProp->SetText(d);
    }
    if (PropIcon) AyncSpriteLoader::LoadHide(PropIcon.get(), AyncSpriteLoader::FromPath(o->icon, ".png"));
    UIMatchGame* hud = UIMatchGame::Instance();
    // Sharing takes the place of the video only when the prop has a share path, the HUD is open
    // and its flag for this prop is still on. The order matters: a null member pointer or a null
    // HUD must be ruled out before the flag is read through them.
    if (o->shareOffer && hud && !hud->is_close && hud->*(o->shareOffer)) {
        if (AdvBtn) AdvBtn->sceneObject()->SetActive(false);
        if (ShareBtn) ShareBtn->sceneObject()->SetActive(true);
        if (Tips) Tips->SetText(Text(40097));
    }
}

// Returns nothing despite its name: it hands the prop's report number and text to setRewardVideo.
// The share path uses it, while the video path passes the same pair to tapRewardVideo.
void UIMatchGetProp::GetPropType() {
    if (const OfferedProp* o = Offer(thisPropType)) Services().setRewardVideo(o->analyticsType, o->explain);
}

// usePropNoviceGuide is set on the press, before the video has been watched. The prop itself is
// granted only in the callback, through GetReward.
void UIMatchGetProp::AdvBtnClick() {
    Click();
    Services().record.usePropNoviceGuide = true;
    if (const OfferedProp* o = Offer(thisPropType)) Services().tapRewardVideo(o->analyticsType, o->explain);
    Services().showRewardVideo([] {
        if (auto* g = Game()) g->AdvSeen = true;
        if (auto* popup = UIMatchGetProp::Instance()) popup->GetReward();
    });
}

// Both the video and the share end here. For type 6 it adds 1 to isAdvGetHenshinProp and asks for
// prop 5. Close runs even when nothing could be granted, and through DoClose it releases the
// match.
void UIMatchGetProp::GetReward() {
    const OfferedProp* o = Offer(thisPropType);
    MatchGameController* g = Game();
    if (o && g) {
        g->*(o->videoCounter) += 1;
        g->GetTargetProp(o->grant, nullptr);
    }
    Close();
}

void UIMatchGetProp::OnShareBtnClick() {
    // A share that answers at once may close this popup before the call returns.
    std::shared_ptr<UIMatchGetProp> keep = SharedInstance();
    Click();
    Services().record.usePropNoviceGuide = true;
    GetPropType();
    Services().shareMessage(
        [](bool success) {
            UIMatchGetProp* popup = UIMatchGetProp::Instance();
            // The instance can still exist after it has closed, so is_close is tested as well. A
            // late answer grants nothing and leaves the share offer unspent.
            if (!popup || popup->is_close) {
                Log::Info("share answered after the offer closed");
                return;
            }
            if (success) {
                // The share offer is spent before GetReward, because GetReward closes the popup.
                popup->SetProp(popup->thisPropType);
                Log::Error("分享成功");
                popup->GetReward();
                return;
            }
            auto& s = Services();
            s.showDialog(
                "提示", Text(40117), "取消", "去分享",
                [] {
                    Click();
                    Services().hideDialog();
                },
                [] {
                    // Hidden first, so that the dialog of a second failure stays up.
                    Services().hideDialog();
                    // Trying again repeats the whole press, including the step that lowers
                    // shareTime, so each further attempt passes a smaller value.
                    if (UIMatchGetProp* again = UIMatchGetProp::Instance(); again && !again->is_close)
                        again->OnShareBtnClick();
                });
        },
        shareTime);
    // Lowered after the call, so this press still used the old value. Starting from 2.5, the
    // presses pass 2.5, 1.5, 0.5 and then 0, never a negative number.
    shareTime = std::max(shareTime - 1, 0.0f);
    Log::Error(engine::Format("下次分享无效时间是：{0}", shareTime));
}

// Spends the share offer in three places: the HUD flag, the count in the player's record and the
// saved copy under shareKey. A prop without a share path returns early, since its member pointers
// and key are null.
void UIMatchGetProp::SetProp(int propType) {
    const OfferedProp* o = Offer(propType);
    if (!o || !o->shareOffer) return;
    if (UIMatchGame* hud = UIMatchGame::Instance()) hud->*(o->shareOffer) = false;
    Services().record.*(o->shareCount) = 0;
    Services().savePlayerData(o->shareKey, "0");
}

void UIMatchGetProp::CloseBtnClick() {
    Click();
    Close();
}

// ---- in-play gift offer ------------------------------------------------------------------------

namespace {

struct OfferedGift {
    int type;
    const char* image;
    int nameText, descriptionText, analyticsType;
    const char* explain;
};

// The types are 1, 2 and 4. There is no row for 3, so Gift(3) gives null, and the report numbers
// do not follow the order of the types.
const OfferedGift kGifts[] = {
    {1, "UI/Texture/Match/GiftAndLoading/ms_icon_libao_2", 40057, 40058, 10, "消除道具（龙卷风）"},
    {2, "UI/Texture/Match/GiftAndLoading/ms_icon_libao_1", 40059, 40060, 9, "加时道具（闹钟）"},
    {4, "UI/Texture/Match/GiftAndLoading/ms_icon_libao_shandian", 40123, 40122, 23, "大闪电广告"},
};

const OfferedGift* Gift(int type) {
    for (const auto& g : kGifts)
        if (g.type == type) return &g;
    return nullptr;
}

// The big flash 0.2 s after its reward, on the controller so it ends with the match.
engine::Routine BigFlashAfterReward(MatchGameController* g) {
    co_await engine::WaitForSeconds{0.2f};
    auto config = CSVGame_config::GetGame_config(1);
    // Without the config row the flash is started with a count of 0.
    g->StartRoutine(g->FlashShow(config ? config->BigFlash_DestroyNum() : 0));
    // The popup closes without releasing its hold when the reward is the big flash, so that hold
    // covers the 0.2 s wait. It goes only after FlashShow has been started, so the match does not
    // move in between.
    g->ReleaseMatch("gift");
}

}  // namespace

UIMatchGift::UIMatchGift() {
    type = EUIType::UIMatchGift;
    asset_name = "UI_MatchGift";
}

void UIMatchGift::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    closeBtn = b->Widget<engine::Button>("CloseBtn");
    advBtn = b->Widget<engine::Button>("AdvBtn");
    cancelBtn = b->Widget<engine::Button>("CancelBtn");
    propName = b->Widget<engine::Text>("PropName");
    descriptionOfProp = b->Widget<engine::Text>("DescriptionOfProp");
    advText = b->Widget<engine::Text>("AdvText");
    tips = b->Widget<engine::Text>("Tips");
    giftImage = b->Widget<engine::Image>("GiftImage");
    if (tips) tips->SetText(Text(40017));
}

void UIMatchGift::OnEventListen() {
    if (closeBtn) ListenWidgetEvent(closeBtn->onClick, [this] { CloseBtnClick(); });
    if (cancelBtn) ListenWidgetEvent(cancelBtn->onClick, [this] { CloseBtnClick(); });
    if (advBtn) ListenWidgetEvent(advBtn->onClick, [this] { AdvBtnClick(); });
}

void UIMatchGift::DoOpen(const UIArgs&) {
    // Taken at most once, like the pause hold. It is not released by closing, because the big
    // flash needs it to outlast the popup; each path that ends the offer releases it itself.
    if (auto* g = Game(); g && g->stopHolds.Count("gift") == 0) g->HoldMatch("gift");
}

// Keeps the type for AdvBtnClick, which picks the reward by it. A type without a row leaves
// picture and texts unchanged.
void UIMatchGift::Refresh(int type) {
    liBaoType = type;
    const OfferedGift* o = Gift(type);
    if (!o) return;
    if (giftImage) AyncSpriteLoader::LoadHide(giftImage.get(), AyncSpriteLoader::FromPath(o->image, ".png"));
    if (propName) propName->SetText(Text(o->nameText));
    if (descriptionOfProp) descriptionOfProp->SetText(Text(o->descriptionText));
}

void UIMatchGift::AdvBtnClick() {
    const OfferedGift* o = Gift(liBaoType);
    Click();
    if (o) Services().tapRewardVideo(o->analyticsType, o->explain);
    // Copied before the video starts, so the callback knows which gift to give even if the popup
    // is gone by then.
    const int type = liBaoType;
    Services().showRewardVideo([type] {
        // The gift's effect holds the match itself; the popup's hold goes as it starts.
        if (MatchGameController* g = Game()) {
            // Type 4 hands the release over to its routine. The other types start their effect
            // first and release straight after it, so there is no gap in which the match is free.
            // A new gift type needs its own branch here, or the video would end with no effect.
            if (type == 4) {
                g->StartRoutine(BigFlashAfterReward(g));
            } else {
                if (type == 2) g->NaoZhongPropClick();
                else if (type == 1) g->LongJuanPropClick();
                g->ReleaseMatch("gift");
            }
        }
        if (auto* popup = UIMatchGift::Instance()) popup->Close();
    });
}

void UIMatchGift::CloseBtnClick() {
    Click();
    if (auto* g = Game()) g->ReleaseMatch("gift");
    Close();
}

// ---- forced guide --------------------------------------------------------------------------

UIMatchGuide::UIMatchGuide() {
    type = EUIType::UIMatchGuide;
    asset_name = "UI_MatchGuide";
}

void UIMatchGuide::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        ngLightBtn = b->Widget<engine::Button>("ngLight");
        clickTipsBtn = b->Widget<engine::SceneObject>("clickTipsBtn");
    }
}

void UIMatchGuide::OnEventListen() {
    if (ngLightBtn) ListenWidgetEvent(ngLightBtn->onClick, [this] { OnNgLightClick(); });
}

// Moves the light to a target and shrinks it around it. With useBtn false the light is neither
// pressable nor a raycast target, and a press action set earlier is kept. callBack runs when the
// shrinking ends, pressAction when the light is pressed.
void UIMatchGuide::UseLightMash(engine::Vector3 targetPos, engine::Vector2 pixelSize, bool useBtn,
                                std::function<void()> pressAction, std::function<void()> callBack,
                                engine::Vector3 offset) {
    if (!ngLightBtn) return;
    ngLightBtn->SetEnabled(useBtn);
    // A tween still running from an earlier call would go on changing the same scale, so it is
    // stopped before the new one starts.
    if (ngLightTweener) ngLightTweener->Kill();
    if (auto* image = ngLightBtn->sceneObject()->GetComponent<engine::Image>()) image->SetRaycastTarget(useBtn);
    if (useBtn) btnCallBack = std::move(pressAction);
    engine::Transform* t = ngLightBtn->transform();
    t->SetLocalScale(engine::Vector3(30, 30, 30));
    t->SetPosition(targetPos + offset);
    // The size in pixels is divided by 100 to get the scale: a target of 200 by 150 shrinks the
    // light from 30 to 2 by 1.5 in 0.65 s.
    ngLightTweener = engine::tween::Scale(t, engine::Vector3(pixelSize.x / 100, pixelSize.y / 100, 0.8f), 0.65f);
    ngLightTweener->SetEase(engine::tween::Ease::OutCubic);
    if (callBack) ngLightTweener->OnComplete(std::move(callBack));
}

// Gives a position in UI space. FromUI values are there already; FromScene values go through the
// main camera to the screen and from there through the UI camera back to a world position. If a
// camera is missing its step is left out and the value passes on unconverted.
engine::Vector3 UIMatchGuide::SwitchPos(TipsPosType tipsPosType, engine::Vector3 targetPos, engine::Vector3 offset) const {
    switch (tipsPosType) {
        case TipsPosType::FromUI:
            return targetPos + offset;
        case TipsPosType::FromScene: {
            engine::Camera* main = engine::Camera::main();
            const engine::Vector3 screen = main ? main->WorldToScreenPoint(targetPos + offset) : targetPos + offset;
            auto* viewport = UICameraViewport::Instance();
            engine::Camera* ui = viewport ? viewport->p_Camera() : nullptr;
            return ui ? ui->ScreenToWorldPoint(screen) : screen;
        }
    }
    Log::Info("UIMatchGuide: unknown position kind");
    return engine::Vector3::zero();
}

// Places the hand and shows it. The finger animation sits on the first child and is only ever
// switched on here: with useFingerAni false it is left as it was.
void UIMatchGuide::UseGuideHand(TipsPosType tipsPosType, engine::Vector3 targetPos, engine::Vector3 offset,
                                bool useFingerAni) {
    if (!clickTipsBtn) return;
    clickTipsBtn->transform()->SetPosition(SwitchPos(tipsPosType, targetPos, offset));
    clickTipsBtn->SetActive(true);
    if (!useFingerAni) return;
    if (engine::Transform* hand = clickTipsBtn->transform()->GetChild(0))
        if (auto* a = hand->sceneObject()->GetComponent<engine::Animation>()) a->SetEnabled(true);
}

void UIMatchGuide::OnNgLightClick() {
    if (btnCallBack) {
        // The action is called through a copy, because it may itself set a new btnCallBack, for
        // example by calling UseLightMash, and that would replace the function while it is
        // running. The guide closes after the press with or without an action.
        auto action = btnCallBack;
        action();
    }
    Close();
}

// Does nothing until isAutoDelayClose is set. It then adds up unscaled time, so the guide still
// closes by itself when the game's time scale is 0.
void UIMatchGuide::DoUpdate(int) {
    if (!isAutoDelayClose) return;
    if (liftTime < LiftMaxTime) {
        liftTime += engine::Time::unscaledDeltaTime();
        return;
    }
    Services().savePlayerData("strongGuidance", "1");
    if (auto* g = MatchGameController::Instance()) {
        // Stopping the match and blocking touches are separate holds, so both have to be released
        // under "guide" for play to go on.
        g->ReleaseMatch("guide");
        g->ReleaseTouch("guide");
    }
    // Cleared before closing so that a further update does not save, release and close again.
    isAutoDelayClose = false;
    Close();
}

// A tween left running would keep scaling the light after the popup has closed and could still
// fire its completion callback. Both are stopped first and then dropped.
void UIMatchGuide::DoClose() {
    if (ngLightTweener) ngLightTweener->Kill();
    if (fingerTweener) fingerTweener->Kill();
    ngLightTweener.reset();
    fingerTweener.reset();
}
