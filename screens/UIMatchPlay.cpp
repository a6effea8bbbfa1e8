/*
 * Runs the popup from which a match is started and two props are earned by watching videos.
 * DoStart binds the widgets and RefreshInterface picks one of two layouts, BG for new players and
 * BGBaoZhu for the rest, and sets the prop buttons. Both play buttons go through SendStart, and
 * only a reply with a battle id leads on to MatchSetUps. The shake prop's countdown is shared
 * through AppManager::isOpenSkahe and curShakeRemaingTime: CheckShakeRefresh starts it and
 * DoUpdate runs it down. playType selects the texts, the game type and the way into the match.
 */
#include "screens/UIMatchPlay.h"

#include <cmath>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/RoutineRunner.h"
#include "core/Util.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "player/CommonSystem.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/MatchSetUps.h"
#include "screens/ScreenUtil.h"
#include "screens/ServerClock.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIMatchMain.h"
#include "screens/ScreenOpeners.h"
#include "sdk/AdScreens.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

using ScreenUtil::Show;
using ScreenUtil::Sound;

UIMatchPlay::UIMatchPlay() {
    type = EUIType::UIMatchPlay;
    asset_name = "UI_MatchPlay";
}

// ---- time helpers --------------------------------------------------------------------------

engine::DateTime UIMatchPlay::GetServerTime(bool forcemodifyStamp) {
    // The base is in milliseconds. A forced call stores it as the new stamp, zeroes the increment
    // and returns it directly; other calls return the stored stamp plus the increment in seconds,
    // or the base while no stamp is stored (0).
    const long long base = CommonSystem::Instance().curServerTime - SubNum;
    if (forcemodifyStamp) {
        AppManager::TemporaryServerTimestamp = base;
        AppManager::TemporaryServerTimeIncrement = 0;
    }
    auto local = [](long long ms) {
        // AddMilliseconds may yield no value, in which case the epoch itself stands in. The result
        // is in the device's local zone, unlike the UTC+8 date used for the titles.
        auto t = engine::DateTime::Epoch1970().AddMilliseconds(static_cast<double>(ms));
        return (t ? *t : engine::DateTime::Epoch1970()).ToLocalTime();
    };
    if (AppManager::TemporaryServerTimestamp == 0) return local(base);
    engine::DateTime t = local(AppManager::TemporaryServerTimestamp);
    if (forcemodifyStamp) return t;
    auto moved = t.AddSeconds(AppManager::TemporaryServerTimeIncrement);
    return moved ? *moved : t;
}

float UIMatchPlay::GetshakeRemainingTime() {
    const double end = PlayeData::Instance().ShakeRemainingTime;
    // An expiry of 0 means the prop has no running time. Otherwise the result is a plain
    // difference and turns negative once the expiry has passed: expiry 1000 gives 600 at second
    // 400 and -100 at second 1100, so callers test for values above 0.
    if (end == 0) return 0;
    // The expiry is kept in UTC seconds of the server's clock, whatever the phone's zone.
    return static_cast<float>(end - PlayeData::ServerNowSeconds());
}

// Splits seconds into hours, minutes and seconds, rounding down: 3725 gives 1 hour, 2 minutes and
// 5 seconds, shown as "01:02:05". Hours do not roll over into days, so 90000 is "25:00:00".
std::string UIMatchPlay::GetTimeNoChinese(float t) {
    const int h = static_cast<int>(std::floor(t / 3600));
    const int m = static_cast<int>(std::floor(t / 60 - 60.0f * h));
    const int s = static_cast<int>(std::floor(t - 60.0f * m - 3600.0f * h));
    return engine::Format("{0:00}:{1:00}:{2:00}", h, m, s);
}

// The minutes are not capped at 59: 3725 seconds become "62:05".
std::string UIMatchPlay::GetTimeNoChineseByMinutes(float t) {
    const int m = static_cast<int>(std::floor(t / 60));
    const int s = static_cast<int>(std::floor(t - 60.0f * m));
    return engine::Format("{0:00}:{1:00}", m, s);
}

// ---- building ----------------------------------------------------------------------------

void UIMatchPlay::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    BaoZhuCloseBtn = b->Widget<engine::Button>("BaoZhuCloseBtn");
    PlayBtn = b->Widget<engine::Button>("PlayBtn");
    BaoZhuPlayBtn = b->Widget<engine::Button>("BaoZhuPlayBtn");
    GetBaoZhuBtn = b->Widget<engine::Button>("GetBaoZhuBtn");
    yaoyiyaoBtn = b->Widget<engine::Button>("yaoyiyaoBtn");
    // Each pair holds the address of a member and the widget name that fills it, so a label added
    // to the class also needs an entry here.
    for (auto [ref, name] : {std::pair{&Title, "Title"}, {&BaoZhuTitle, "BaoZhuTitle"},
                             {&TodayDifficultyText, "TodayDifficultyText"},
                             {&BaoZhuTodayDifficultyText, "BaoZhuTodayDifficultyText"}, {&DescribeText, "DescribeText"},
                             {&BaoZhuDescribeText, "BaoZhuDescribeText"}, {&Tips, "Tips"}, {&BaoZhuTips, "BaoZhuTips"},
                             {&yaoTimeTips, "yaoTimeTips"}, {&ShakeTimeTips, "ShakeTimeTips"}})
        *ref = b->Widget<engine::Text>(name);
    SkinImage = b->Widget<engine::Image>("SkinImage");
    BaoZhuSkinImage = b->Widget<engine::Image>("BaoZhuSkinImage");
    HaveBaoZhu = b->Widget<engine::Image>("HaveBaoZhu");
    HaveShake = b->Widget<engine::Image>("HaveShake");
    BG = b->Widget<engine::SceneObject>("BG");
    BGBaoZhu = b->Widget<engine::SceneObject>("BGBaoZhu");
    ShaketimeBG = b->Widget<engine::SceneObject>("ShaketimeBG");
    FX_xingxingtuowei = b->Widget<engine::SceneObject>("FX_xingxingtuowei");
    vfxRoot = b->Widget<engine::SceneObject>("vfxRoot");

    // The server's day, the one the main menu heads and the daily reset follow.
    const std::string date = ServerClock::Utc8DateText();
    if (Title) Title->SetText(date);
    if (BaoZhuTitle) BaoZhuTitle->SetText(date);
    const std::string difficulty = ScreenUtil::Text(40006);
    if (TodayDifficultyText) TodayDifficultyText->SetText(difficulty);
    if (BaoZhuTodayDifficultyText) BaoZhuTodayDifficultyText->SetText(difficulty);
    // Both layouts get the picture of the current skin, because which of them is visible is
    // decided only afterwards. Without a table row for the skin the images are left alone.
    if (auto skin = CSVSkin::GetSkin(ScreenUtil::CurrentSkinId())) {
        for (engine::Image* image : {SkinImage.get(), BaoZhuSkinImage.get()})
            if (image) AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath(skin->skinImage(), ".png"));
    }
    // Must come after the bindings above, since it switches the layouts and the children of the
    // prop buttons through them.
    RefreshInterface(true);
}

void UIMatchPlay::OnEventListen() {
    // Takes a member function pointer so that one helper serves the four action buttons; a button
    // that was not bound gets no listener.
    auto listen = [this](const ButtonRef& b, void (UIMatchPlay::*handler)()) {
        if (b) ListenWidgetEvent(b->onClick, [this, handler] { (this->*handler)(); });
    };
    auto close = [this] {
        Sound(3);
        Close();
    };
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, close);
    if (BaoZhuCloseBtn) ListenWidgetEvent(BaoZhuCloseBtn->onClick, close);
    listen(PlayBtn, &UIMatchPlay::PlayBtnClick);
    listen(BaoZhuPlayBtn, &UIMatchPlay::BaoZhuPlayBtnClick);
    listen(GetBaoZhuBtn, &UIMatchPlay::GetBaoZhuBtnClick);
    listen(yaoyiyaoBtn, &UIMatchPlay::GetShakePropBtnClick);
}

void UIMatchPlay::ShowTxt() {
    auto both = [](const TextRef& a, const TextRef& b, const std::string& text) {
        if (a) a->SetText(text);
        if (b) b->SetText(text);
    };
    // Reads playType, so it has to be set before this runs. Type 1 takes its texts from the table,
    // types 2, 4, 6 and 7 hide the tips and write both layouts, and type 3 writes only the BaoZhu
    // description. Other types leave the labels as they are.
    switch (playType) {
        case 1:
            both(Tips, BaoZhuTips, ScreenUtil::Text(40008));
            both(DescribeText, BaoZhuDescribeText, ScreenUtil::Text(40007));
            break;
        case 2:
        case 4:
        case 6:
        case 7:
            Show(Tips.get(), false);
            Show(BaoZhuTips.get(), false);
            both(DescribeText, BaoZhuDescribeText, playType == 2 ? "通关为阵营加菜" : "通关获得皮肤");
            break;
        case 3:
            Show(Tips.get(), false);
            Show(BaoZhuTips.get(), false);
            if (BaoZhuDescribeText) BaoZhuDescribeText->SetText("通关加入排行榜");
            break;
        default: break;
    }
}

// Switches a state picture of a button by child index. A missing button or an index past the last
// child is ignored, so callers need not check the layout first.
void UIMatchPlay::Mark(engine::Button* button, int child, bool on) {
    if (!button) return;
    engine::Transform* t = button->sceneObject()->transform();
    if (child < t->childCount()) t->GetChild(child)->sceneObject()->SetActive(on);
}

// Reads the child's own active flag, so the answer does not depend on whether a parent is hidden.
// A missing button or child counts as off.
bool UIMatchPlay::MarkOn(engine::Button* button, int child) {
    if (!button) return false;
    engine::Transform* t = button->sceneObject()->transform();
    return child < t->childCount() && t->GetChild(child)->sceneObject()->activeSelf();
}

void UIMatchPlay::RefreshInterface(bool isCheckShake) {
    // New players get the layout without props, so the method leaves before touching any prop
    // button or the shake countdown.
    if (UIMatchMain::CheckIsNewPlayer()) {
        Show(BG.get(), true);
        Show(BGBaoZhu.get(), false);
        return;
    }
    Show(BGBaoZhu.get(), true);
    Show(BG.get(), false);
    engine::Button* baoZhu = GetBaoZhuBtn.get();
    // On the prop buttons child 1 goes with a prop that can still be earned and child 2 with one
    // already held. Child 3 is an extra mark that is meant for one of the two buttons at a time,
    // hence the check of the shake button before it is turned on here.
    if (PlayeData::Instance().HaveBaoZhuProp == 1) {
        Mark(baoZhu, 2, true);
        if (baoZhu) baoZhu->SetInteractable(false);
        Mark(baoZhu, 1, false);
        Mark(baoZhu, 3, false);
    } else {
        Mark(baoZhu, 2, false);
        if (baoZhu) baoZhu->SetInteractable(true);
        Mark(baoZhu, 1, true);
        if (!MarkOn(yaoyiyaoBtn.get(), 3)) Mark(baoZhu, 3, true);
    }
    if (isCheckShake) CheckShakeRefresh();
    // Runs after CheckShakeRefresh because it reads the marks set there. When both props can be
    // earned, one draw decides which button carries child 3: 1 gives it to the shake button, any
    // other value to the BaoZhu button.
    if (MarkOn(baoZhu, 1) && MarkOn(yaoyiyaoBtn.get(), 1)) {
        const int r = engine::Random::Range(0, 3);
        Mark(yaoyiyaoBtn.get(), 3, r == 1);
        Mark(baoZhu, 3, r != 1);
    }
}

void UIMatchPlay::CheckShakeRefresh() {
    engine::Button* shake = yaoyiyaoBtn.get();
    const float left = GetshakeRemainingTime();
    if (left > 0) {
        // Setting the shared flag is what makes DoUpdate count; curShakeRemaingTime, filled below,
        // is the value it counts down from. The button stays disabled while time is left.
        AppManager::isOpenSkahe = true;
        if (ShakeTimeTips) ShakeTimeTips->SetText(GetTimeNoChinese(left));
        Show(ShaketimeBG.get(), true);
        Mark(shake, 1, false);
        Mark(shake, 2, true);
        Mark(shake, 3, false);
        if (shake) shake->SetInteractable(false);
        curShakeRemaingTime = left;
    } else {
        Show(ShaketimeBG.get(), false);
        Mark(shake, 1, true);
        Mark(shake, 2, false);
        Mark(shake, 3, true);
        // The shake button has just taken child 3, so the BaoZhu button gives it up.
        // RefreshInterface may hand it back by its draw.
        Mark(GetBaoZhuBtn.get(), 3, false);
        if (shake) shake->SetInteractable(true);
    }
}

void UIMatchPlay::DoUpdate(int) {
    // The flag keeps the frame update idle while no shake time is running.
    if (!AppManager::isOpenSkahe) return;
    float value = curShakeRemaingTime;
    if (value > 0) {
        // Counts down locally with unscaled time, so a changed time scale does not slow it. The
        // expiry is not read again until the local count has run out.
        value -= engine::Time::unscaledDeltaTime();
    } else {
        // The local count is used up, so the server clock decides. If time is still left, counting
        // goes on from that value, which corrects drift; if not, the flag is cleared and the
        // button goes back to its earnable state.
        value = GetshakeRemainingTime();
        if (value <= 0) {
            AppManager::isOpenSkahe = false;
            curShakeRemaingTime = 0;
            Show(ShaketimeBG.get(), false);
            Mark(yaoyiyaoBtn.get(), 1, true);
            Mark(yaoyiyaoBtn.get(), 2, false);
            Mark(yaoyiyaoBtn.get(), 3, true);
            if (yaoyiyaoBtn) yaoyiyaoBtn->SetInteractable(true);
            return;
        }
    }
    curShakeRemaingTime = value;
    if (ShakeTimeTips) ShakeTimeTips->SetText(GetTimeNoChinese(value));
}

// ---- starting ----------------------------------------------------------------------------

// One start request at a time: a second press before the reply sends nothing. A reply
// without a battle id releases the guard; with one the match is under way and the popup
// closes once it is set up, so the guard stays (a press meanwhile would start a second match).
void UIMatchPlay::SendStart(int type, std::function<void()> onBattle) {
    if (startInFlight_) return;
    startInFlight_ = true;
    // The reply may come after the popup has gone, so the guard is released through a checked
    // handle and not through this.
    ScreenUtil::Alive<UIMatchPlay> self(this);
    GameSystem::Instance().SendMessage_GameStart(type, [self, onBattle](const std::optional<std::string>& battleId) {
        const bool battle = MatchSetUps::HasBattleId(battleId);
        if (self && !battle) self->startInFlight_ = false;
        // Runs even when the popup no longer exists. A continuation that needs the popup therefore
        // has to check its own handle, as the ones in both play handlers do.
        if (battle && onBattle) onBattle();
    });
}

void UIMatchPlay::PlayBtnClick() {
    // Sets the shared flag afresh from the local count, so it tells whether shake time is left
    // when the match is started.
    AppManager::isOpenSkahe = curShakeRemaingTime > 0;
    // GameTypeOf may return nothing, and type 5 is left out on purpose; in both cases curGameType
    // keeps its earlier value.
    if (auto mode = MatchSetUps::GameTypeOf(playType); mode && playType != 5) AppManager::curGameType = *mode;
    Sound(3);
    // SendStart makes the same test, but leaving here also keeps a repeated press from reaching
    // the music call.
    if (startInFlight_) return;
    ScreenUtil::Music(1);
    ScreenUtil::Alive<UIMatchPlay> self(this);
    SendStart(playType, [self] {
        if (self) self->Play();
    });
}

void UIMatchPlay::BaoZhuPlayBtnClick() {
    AppManager::isOpenSkahe = curShakeRemaingTime > 0;
    if (auto mode = MatchSetUps::GameTypeOf(playType); mode && playType != 5) AppManager::curGameType = *mode;
    Sound(3);
    // Types 4, 6, 7 and 9 go through PlayOtherMode, which ends in SetUpB. The remaining types send
    // playType itself and continue in Play, which ends in SetUpA or the more-modes screen.
    switch (playType) {
        case 4: PlayOtherMode(GameType::FruitsMode); return;
        case 6: PlayOtherMode(GameType::ShoesMode); return;
        case 7: PlayOtherMode(GameType::LipstickMode); return;
        case 9: PlayOtherMode(GameType::WFoodMode); return;
        default: break;
    }
    ScreenUtil::Alive<UIMatchPlay> self(this);
    SendStart(playType, [self] {
        if (self) self->Play();
    });
}

void UIMatchPlay::PlayOtherMode(GameType gameType) {
    // The number sent is the one OtherModePlayType gives for the mode, not playType. The
    // continuations capture only the game type, so they do not depend on the popup still being
    // there.
    SendStart(MatchSetUps::OtherModePlayType(gameType), [gameType] {
        MatchSetUps::EnterGame(gameType, [gameType] { MatchSetUps::SetUpB(gameType); });
    });
}

void UIMatchPlay::Play() {
    if (playType == 3) {
        // Type 3 is handed to the more-modes screen, which must exist and be open; otherwise
        // nothing is entered.
        if (UIMatchMoreMode* more = UIMatchMoreMode::Instance(); more && !more->IsClose()) more->EnterUnlimitedTimeGame();
        return;
    }
    auto mode = MatchSetUps::GameTypeOf(playType);
    if (!mode) return;
    // The type is copied so that the callback holds a plain number instead of this.
    const int type = playType;
    MatchSetUps::EnterGame(*mode, [type] { MatchSetUps::SetUpA(type); });
}

// ---- rewarded props ----------------------------------------------------------------------

void UIMatchPlay::GetBaoZhuBtnClick() {
    Sound(3);
    // The number given to the offer panel selects the prop: 2 from this button, 1 from the shake
    // button. The cast skips the call if a different screen or none comes back.
    ScreenOpeners::Open("UIMatchPlayADV", [](UIBase* ui) {
        if (auto* adv = dynamic_cast<UIMatchPlayADV*>(ui)) adv->SetData(2);
    });
}

void UIMatchPlay::GetShakePropBtnClick() {
    Sound(3);
    ScreenOpeners::Open("UIMatchPlayADV", [](UIBase* ui) {
        if (auto* adv = dynamic_cast<UIMatchPlayADV*>(ui)) adv->SetData(1);
    });
}

namespace {
// Records the mode in which the video is watched. Types without a case, such as 1 or 2, leave
// AdvGameType at its earlier value.
void SetAdvGameTypeFrom(int playType) {
    switch (playType) {
        case 3: AppManager::AdvGameType = GameType::UnlimitedTime; break;
        case 4: AppManager::AdvGameType = GameType::FruitsMode; break;
        case 6: AppManager::AdvGameType = GameType::ShoesMode; break;
        case 7: AppManager::AdvGameType = GameType::LipstickMode; break;
        case 9: AppManager::AdvGameType = GameType::WFoodMode; break;
        default: break;
    }
}
void CloseOfferPanel() {
    // The panel may already be gone when the video's callback runs, so it is looked up before
    // closing.
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchPlayADV)) ui->CloseUI(EUIType::UIMatchPlayADV);
}
}  // namespace

void UIMatchPlay::GetBaoZhuBtnRewardClick() {
    Sound(3);
    OVSDKManager::Instance().SendV3_Tap_reward_video(12, "鞭炮道具");
    SetAdvGameTypeFrom(playType);
    ScreenUtil::Alive<UIMatchPlay> self(this);
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, [self] {
        // The prop is granted and saved before the popup is checked, so the reward is kept even if
        // the popup was closed during the video. Only the visual part below needs it.
        PlayeData::Instance().HaveBaoZhuProp = 1;
        PlayerSystem::Instance().Save("HaveBaoZhuProp", "1");
        CloseOfferPanel();
        UIMatchPlay* ui = self.get();
        if (!ui) return;
        // Disabled at once to prevent another press during the star's flight; the marks change
        // only when the star arrives.
        if (ui->GetBaoZhuBtn) ui->GetBaoZhuBtn->SetInteractable(false);
        ui->MoveStar(ui->GetBaoZhuBtn.get(), [self] {
            if (UIMatchPlay* p = self.get()) {
                Mark(p->GetBaoZhuBtn.get(), 2, true);
                Mark(p->GetBaoZhuBtn.get(), 1, false);
                Mark(p->GetBaoZhuBtn.get(), 3, false);
            }
        });
    }, false);
}

void UIMatchPlay::GetShakePropBtnRewardClick() {
    Sound(3);
    OVSDKManager::Instance().SendV3_Tap_reward_video(14, "摇一摇道具");
    SetAdvGameTypeFrom(playType);
    ScreenUtil::Alive<UIMatchPlay> self(this);
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::shakeProp, [self] {
        PlayeData& p = PlayeData::Instance();
        // The field holds the moment of expiry in seconds, not a duration, so ExtendShake's result
        // replaces it as a whole. As with the other prop, it is saved before the popup is checked.
        p.ShakeRemainingTime = p.ExtendShake(1800);
        PlayerSystem::Instance().Save("ShakeRemainingTime", engine::Format("{0}", p.ShakeRemainingTime));
        CloseOfferPanel();
        UIMatchPlay* ui = self.get();
        if (!ui) return;
        if (ui->yaoyiyaoBtn) ui->yaoyiyaoBtn->SetInteractable(false);
        ui->MoveStar(ui->yaoyiyaoBtn.get(), [self] {
            // Reads the new expiry, which shows the time label, sets the marks and starts the
            // countdown in DoUpdate.
            if (UIMatchPlay* p2 = self.get()) p2->CheckShakeRefresh();
        });
    }, false);
}

// A star flies from the effect root to the prop button in 0.7 s.
void UIMatchPlay::MoveStar(engine::Button* to, std::function<void()> callBack) {
    engine::SceneObject* star = nullptr;
    if (FX_xingxingtuowei && vfxRoot)
        star = KStore::AssetManager::Instance().Instantiate(FX_xingxingtuowei.get(), vfxRoot->transform(), true);
    engine::Ref<engine::SceneObject> starRef(star);
    // Shared by both endings below. The star is held through a reference and tested, since it may
    // be missing or gone on arrival, while the callback runs either way.
    auto arrive = [starRef, callBack] {
        Sound(14);
        if (starRef) starRef->SetActive(false);
        Util::Evaluate(callBack);
    };
    // Without a star or a target there is no flight, but the callback still comes after the same
    // 0.7 s, so the button's marks are updated all the same.
    if (!star || !to) {
        ScreenUtil::After(0.7f, arrive);
        return;
    }
    star->SetActive(true);
    // Start and target are both positions taken from the transforms' position(), not local
    // offsets, because the star and the button may sit under different parents.
    star->transform()->SetPosition(vfxRoot->transform()->position());
    engine::tween::Move(star->transform(), to->sceneObject()->transform()->position(), 0.7f)->OnComplete(arrive);
}
