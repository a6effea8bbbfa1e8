/*
 * Drives the home screen of the menu. DoStart looks the widgets up by name and draws the first
 * state, OnEventListen ties buttons to their handlers, and DoUpdate then redraws the countdown,
 * scroll buttons and currencies every frame and asks for leaderboard rows about every two seconds.
 * The values shown are read from the PlayeData singleton at the moment of drawing. Handlers that
 * must not overlap hold a canClick flag until their reply arrives, and those flags also pause the
 * leaderboard refresh. Replies can come after the screen has closed, so callbacks that touch it
 * check an Alive guard or the current instance first.
 */
#include "screens/UIMatchMain.h"

#include <algorithm>

#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/Portrait.h"
#include "player/SkinSystem.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/ServerClock.h"
#include "screens/UIMatchPlay.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

using ScreenUtil::Show;
using ScreenUtil::Sound;

UIMatchMain::UIMatchMain() {
    type = EUIType::UIMatchMain;
    asset_name = "UI_MatchMain";
    isMain = true;
}

// All three conditions must hold, so a finished guide, one main level cleared today or the skin is
// each enough to end the new-player state. RefreshButton hides the topic and dish buttons while
// this returns true.
bool UIMatchMain::CheckIsNewPlayer() {
    const PlayeData& p = PlayeData::Instance();
    return !p.CompleteTheNoviceGuide && p.TodayPassCountCommon <= 0 && !SkinSystem::hasSkin20001;
}

// Writes the three inputs of CheckIsNewPlayer to the log, so a hidden topic or dish button can be
// traced to the value behind it. Keep the two in step when the rule changes.
void UIMatchMain::LogNewPlayerInputs() const {
    const PlayeData& p = PlayeData::Instance();
    engine::Log::Info(engine::Format("新手判断: CompleteTheNoviceGuide={0} TodayPassCountCommon={1} hasSkin20001={2}",
                                     p.CompleteTheNoviceGuide, p.TodayPassCountCommon, SkinSystem::hasSkin20001));
}

void UIMatchMain::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    // Without the binds the widget references stay empty. The code below and the other methods
    // therefore test a widget before using it.
    if (!b) return;
    PlayBtn = b->Widget<engine::Button>("PlayBtn");
    NotPlayBtn = b->Widget<engine::Button>("NotPlayBtn");
    HellModeBtn = b->Widget<engine::Button>("HellModeBtn");
    MoreModeBtn = b->Widget<engine::Button>("MoreModeBtn");
    TodayTopicBtn = b->Widget<engine::Button>("TodayTopicBtn");
    ChangeDishesBtn = b->Widget<engine::Button>("ChangeDishesBtn");
    pvpPlayBtn = b->Widget<engine::Button>("pvpPlayBtn");
    segmentBtn = b->Widget<engine::Button>("segmentBtn");
    RankBtn = b->Widget<engine::Button>("RankBtn");
    SettingBtn = b->Widget<engine::Button>("SettingBtn");
    MyPositionBtn = b->Widget<engine::Button>("MyPositionBtn");
    BackToTopBtn = b->Widget<engine::Button>("BackToTopBtn");
    BG_Btn = b->Widget<engine::Button>("BG_Btn");
    CreateShortcutBtn = b->Widget<engine::Button>("CreateShortcutBtn");
    ShareBtn = b->Widget<engine::Button>("ShareBtn");
    GameCircleBtn = b->Widget<engine::Button>("GameCircleBtn");
    VorelyExchangeBtn = b->Widget<engine::Button>("VorelyExchangeBtn");
    Table = b->Widget<engine::SceneObject>("Table");
    DishesList = b->Widget<engine::RectTransform>("DishesList");
    UI_MatchMainRect = b->Widget<engine::RectTransform>("UI_MatchMain");
    TopiInfo = b->Widget<engine::RectTransform>("TopiInfo");
    TitleTime = b->Widget<engine::Text>("TitleTime");
    TitleText = b->Widget<engine::Text>("TitleText");
    ResetCountdown = b->Widget<engine::Text>("ResetCountdown");
    skinInfo = b->Widget<engine::Image>("skinInfo");
    skinInfoText = b->Widget<engine::Text>("skinInfoText");
    Title = b->Widget<engine::Image>("Title");
    MyRegionalRanking = b->Widget<engine::Text>("MyRegionalRanking");
    MyRegionalRanking2 = b->Widget<engine::Text>("MyRegionalRanking2");
    HeadPhoto = b->Widget<engine::Image>("HeadPhoto");
    // The portrait's button has no bind name of its own; it is the Button component on the same
    // object as the image, so HeadPhoto has to be found first.
    if (HeadPhoto) HeadPhotoBtn = HeadPhoto->sceneObject()->GetComponent<engine::Button>();
    MoneyText = b->Widget<engine::Text>("MoneyText");
    ScoreText = b->Widget<engine::Text>("ScoreText");
    DiamondText = b->Widget<engine::Text>("DiamondText");

    RefreshButton();
    // A game screen that still exists is closed here, so coming back to the menu does not leave it
    // open beside this one.
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchGame)) ui->CloseUI(EUIType::UIMatchGame);
    ScreenUtil::Music(0);
    RefreshRankTexts();
    const int icon = PlayeData::Instance().gameMainIconType;
    // Just the values 0 and 1 have a title picture here. With another value the title keeps the
    // picture it already has.
    if (Title && (icon == 0 || icon == 1))
        AyncSpriteLoader::LoadHide(Title.get(), AyncSpriteLoader::FromPath(icon == 0 ? "UI/Texture/Match/ms_text_02"
                                                                                    : "UI/Texture/Match/New/ms_text_biaoti2",
                                                                          ".png"));
    Show(CreateShortcutBtn.get(), false);
    Show(ShareBtn.get(), false);
}

void UIMatchMain::OnEventListen() {
    // Connects one button to one member function. A button that was not found is skipped, and the
    // handler pointer is captured by value because the parameter is gone by the time a click
    // arrives.
    auto listen = [this](const ButtonRef& b, void (UIMatchMain::*handler)()) {
        if (b) ListenWidgetEvent(b->onClick, [this, handler] { (this->*handler)(); });
    };
    listen(PlayBtn, &UIMatchMain::PlayBtnClick);
    listen(NotPlayBtn, &UIMatchMain::NotPlayBtnClick);
    listen(HellModeBtn, &UIMatchMain::HellModeBtnClick);
    listen(MoreModeBtn, &UIMatchMain::MoreModeBtnClick);
    listen(TodayTopicBtn, &UIMatchMain::TodayTopicBtnClick);
    listen(ChangeDishesBtn, &UIMatchMain::ChangeDishesBtnClick);
    listen(pvpPlayBtn, &UIMatchMain::PvpPlayBtnClick);
    listen(segmentBtn, &UIMatchMain::SegmentBtnClick);
    listen(RankBtn, &UIMatchMain::RankBtnClick);
    listen(SettingBtn, &UIMatchMain::SettingBtnClick);
    listen(MyPositionBtn, &UIMatchMain::MyPositionBtnClick);
    listen(BackToTopBtn, &UIMatchMain::BackToTopBtnClick);
    listen(BG_Btn, &UIMatchMain::BGBtnClick);
    listen(HeadPhotoBtn, &UIMatchMain::HeadPhotoBtnClick);
    listen(ShareBtn, &UIMatchMain::ShareBtnClick);
    listen(CreateShortcutBtn, &UIMatchMain::CreateShortcutBtnClick);
    if (VorelyExchangeBtn) ListenWidgetEvent(VorelyExchangeBtn->onClick, [] {});
}

// Redraws what depends on the player's progress. It can be called again at any time, since it sets
// each button's visibility from the current record instead of toggling it.
void UIMatchMain::RefreshButton() {
    ++refreshCount;
    engine::Log::Info("主界面刷新按钮");
    // The server's day, the one the reset countdown counts to, not the phone's.
    if (TitleTime) TitleTime->SetText(ServerClock::Utc8DateText());
    if (TitleText) TitleText->SetText(ScreenUtil::Text(40001));
    const PlayeData& p = PlayeData::Instance();
    // One main level cleared today swaps the two buttons: PlayBtn goes and NotPlayBtn, which just
    // asks the player to wait for the reset, takes its place. Exactly one of them is switched on.
    const bool cleared = p.TodayPassCountCommon > 0;
    Show(NotPlayBtn.get(), cleared);
    Show(PlayBtn.get(), !cleared);
    const bool notNew = !CheckIsNewPlayer();
    Show(TodayTopicBtn.get(), notNew);
    Show(ChangeDishesBtn.get(), notNew);
    LogNewPlayerInputs();
}

void UIMatchMain::RefreshRankTexts() {
    const std::string t = engine::Format("我的地区排名：第{0}名", PlayeData::Instance().provinceRank);
    if (MyRegionalRanking) MyRegionalRanking->SetText(t);
    if (MyRegionalRanking2) MyRegionalRanking2->SetText(t);
}

void UIMatchMain::SetSkinInfo(engine::Transform* pos, const std::string& skinName, engine::Vector3 deviation,
                              engine::Vector3 rotation) {
    // With no position to attach to, the label is left as it was, shown or hidden.
    if (!skinInfo || !pos) return;
    skinInfo->sceneObject()->SetActive(true);
    if (skinInfoText) skinInfoText->SetText(skinName);
    engine::Transform* label = skinInfo->sceneObject()->transform();
    // The world position has to be set first. The deviation is then added in the label's local
    // space, and setting the world position afterwards would wipe it out.
    label->SetPosition(pos->position());
    label->SetLocalPosition(label->localPosition() + deviation);
    label->SetEulerAngles(rotation);
    // The text gets the same angles as a local rotation, on top of whatever its parent has. If it
    // sits under the label, the two turns add up: 180 degrees about y applied twice brings it back
    // to its starting direction.
    if (skinInfoText) skinInfoText->sceneObject()->transform()->SetLocalEulerAngles(rotation);
}

void UIMatchMain::HideSkinInfo() { Show(skinInfo.get(), false); }

namespace {
// The scroll view that holds the list (its viewport may stand between them).
engine::ScrollRect* ScrollOf(engine::RectTransform* list) {
    // The climb starts at the list's parent and stops at the nearest ancestor with a ScrollRect. A
    // missing list or a chain without one gives null, which the two callers turn into position 1
    // and into no action.
    for (engine::Transform* t = list ? list->parent() : nullptr; t; t = t->parent())
        if (auto* scroll = t->sceneObject()->GetComponent<engine::ScrollRect>()) return scroll;
    return nullptr;
}
}  // namespace

float UIMatchMain::ScrollPosition() const {
    engine::ScrollRect* scroll = ScrollOf(DishesList.get());
    return scroll ? scroll->verticalNormalizedPosition() : 1.0f;
}

void UIMatchMain::SetScrollPosition(float p) {
    if (engine::ScrollRect* scroll = ScrollOf(DishesList.get())) scroll->SetVerticalNormalizedPosition(p);
}

// Maps the scroll position, which falls from 1 at the top to 0 at the bottom, to a block of five
// ranks. The comparisons are strict, so 0.5 gives 16 to 20 while exactly 0.45 already gives 21 to
// 25. Positions outside 0 to 1 land in the first or last block.
std::pair<int, int> UIMatchMain::RankWindow(float p) {
    if (p > 0.9f) return {1, 5};
    if (p > 0.75f) return {6, 10};
    if (p > 0.6f) return {11, 15};
    if (p > 0.45f) return {16, 20};
    if (p > 0.3f) return {21, 25};
    if (p > 0.15f) return {26, 30};
    return {31, 35};
}

// Ranks 1, 2 and 35 have fixed positions and the rest lie on a straight line that starts at rank
// 2. Rank 3 gives 1 / -34.1 + 0.9678, about 0.9385. The result is not clamped, so a rank beyond 35
// comes out slightly below 0.
float UIMatchMain::MyPositionScroll(int provinceRank) {
    if (provinceRank == 1) return 1.0f;
    if (provinceRank == 2) return 0.9678f;
    if (provinceRank == 35) return 0.0f;
    return static_cast<float>(provinceRank - 2) / -34.1f + 0.9678f;
}

void UIMatchMain::ShuaXinRank() {
    auto [first, last] = RankWindow(ScrollPosition());
    ScreenLinks& links = ScreenLinks::Get();
    // The first time the top block is asked for, the rank list is requested after the rows. The
    // flag is set before sending, so the next timed refresh does not start the same chain while
    // the replies are pending.
    if (first == 1 && !refreshmyRanking) {
        refreshmyRanking = true;
        links.rankInfo(first, last, [](bool) {
            ScreenLinks::Get().rankList([](bool) {
                // Looks the menu up again instead of capturing this, because it may have been
                // closed before the second reply.
                if (UIMatchMain* menu = UIMatchMain::Instance()) menu->RefreshRankTexts();
            });
        });
    } else {
        links.rankInfo(first, last, nullptr);
    }
    // Draws the rank known now, without waiting for the requests just sent.
    RefreshRankTexts();
}

void UIMatchMain::DoClose() { ScreenLinks::Get().stopRankFills(); }

void UIMatchMain::DoUpdate(int) {
    // The daily reset comes at 00:00 of UTC+8 on the server's clock, wherever the phone is.
    const int into = ServerClock::SecondsIntoUtc8Day();
    // Counts down from 23:59:59 at midnight to zeros in the last second of the day. With 3661
    // seconds gone the three parts are 23 - 1, 59 - 1 and 59 - 1, giving 22:58:58.
    if (ResetCountdown)
        ResetCountdown->SetText(engine::Format("{0}:{1}:{2}后重置", 23 - into / 3600, 59 - into / 60 % 60, 59 - into % 60));
    const float p = ScrollPosition();
    // Near the top both scroll buttons are hidden. Between 0.935 and 0.965 just the jump to the
    // player's own rank is offered, and from 0.935 down the way back to the top appears too.
    if (p > 0.965f) {
        Show(MyPositionBtn.get(), false);
        Show(BackToTopBtn.get(), false);
    } else {
        Show(MyPositionBtn.get(), true);
        Show(BackToTopBtn.get(), p <= 0.935f);
    }
    // Any key, button or finger that went down this frame hides the skin label.
    bool touched = engine::Input::GetMouseButtonDown(0);
    for (const auto& t : engine::Input::Touches()) touched = touched || t.phase == engine::TouchPhase::Began;
    for (int k = 1; !touched && k < static_cast<int>(engine::KeyCode::Count); ++k)
        touched = engine::Input::GetKeyDown(static_cast<engine::KeyCode>(k));
    if (touched) HideSkinInfo();
    // The timer starts at 0, so the first frame with a positive delta already triggers a refresh.
    if (refreshRankTime >= 0) refreshRankTime -= engine::Time::deltaTime();
    if (refreshRankTime < 0) {
        UIManager* ui = UIManager::Instance();
        const bool onTop = ui && ui->GetTopUIActived() == this;
        // Rows are requested just while this screen is on top and none of the three guarded button
        // requests is waiting for its reply.
        if (onTop && canClickChangeDishesBtn && canClickTodayTopicBtn && canClickRankBtn) {
            ShuaXinRank();
            engine::Log::Info("刷新排行榜");
        }
        // Rearmed even when the refresh was skipped, so a blocked turn is tried again two seconds
        // later and not on the next frame.
        refreshRankTime = 2;
    }
    RefreshResource();
}

void UIMatchMain::RefreshResource() {
    PlayeData& p = PlayeData::Instance();
    // The player's portrait, given once the record is known to hold none.
    Portrait::ChooseOnce();
    // This runs every frame, so the portrait is loaded just when its text differs from the last
    // one. The text is stored before the load starts, which means a failed load is not repeated
    // until the text changes.
    if (const std::string own = Portrait::OwnText(); own != lastUrl && !own.empty()) {
        lastUrl = own;
        Portrait::LoadOwn(HeadPhoto.get());
    }
    if (MoneyText) MoneyText->SetText(std::to_string(p.gold));
    if (ScoreText) ScoreText->SetText(std::to_string(p.pvpScore));
    if (DiamondText) DiamondText->SetText(std::to_string(p.diamond));
}

// ---- buttons -----------------------------------------------------------------------------

void UIMatchMain::PlayBtnClick() {
    Sound(3);
    engine::Log::Info("点击加菜");
    ScreenOpeners::Open("UIMatchPlay", [](UIBase* ui) {
        // The cast gives null for a screen that did not open as well as for one of another type,
        // and then nothing is set. playType is assigned before ShowTxt is called.
        if (auto* play = dynamic_cast<UIMatchPlay*>(ui)) {
            play->playType = 1;
            play->ShowTxt();
        }
    });
}

void UIMatchMain::NotPlayBtnClick() {
    Sound(3);
    ScreenUtil::Toast("等待重置");
    engine::Log::Info("等待重置");
}

void UIMatchMain::HellModeBtnClick() {
    Sound(3);
    engine::Log::Info("点击地狱模式");
    ScreenOpeners::Open("UIMatchHellModePlay");
}

void UIMatchMain::MoreModeBtnClick() {
    Sound(3);
    ScreenUtil::Alive<UIMatchMain> self(this);
    ScreenOpeners::Open("UIMatchMoreMode", [self](UIBase* ui) {
        // The menu closes once the new screen exists. If opening fails, it stays, so the player is
        // not left without a screen.
        if (ui && self) self->Close();
    });
}

void UIMatchMain::PvpPlayBtnClick() {
    Sound(3);
    ScreenOpeners::Open("UIMatchPVPPlay");
}

void UIMatchMain::SegmentBtnClick() {
    Sound(3);
    ScreenOpeners::Open("UIMatchPVPSegmentReward");
}

void UIMatchMain::SettingBtnClick() {
    Sound(3);
    engine::Log::Info("打开主页设置界面");
    LogNewPlayerInputs();
    ScreenOpeners::Open("UIMatchSetting");
}

void UIMatchMain::RankBtnClick() {
    Sound(3);
    engine::Log::Info("打开排行榜界面");
    if (!canClickRankBtn) return;
    // Taken before the request and released by the reply whatever its result. The ranking screen
    // opens in both cases, even if this menu has gone by then.
    canClickRankBtn = false;
    ScreenUtil::Alive<UIMatchMain> self(this);
    ScreenLinks::Get().rankList([self](bool) {
        if (self) self->canClickRankBtn = true;
        ScreenOpeners::Open("UIMatchRanking");
    });
}

void UIMatchMain::ChangeDishesBtnClick() {
    Sound(3);
    if (canClickChangeDishesBtn) {
        canClickChangeDishesBtn = false;
        ScreenUtil::Alive<UIMatchMain> self(this);
        SkinSystem::Instance().SendMessage_SkinList([self](bool ok) {
            if (ok) ScreenOpeners::Open("UIMatchSkin");
            // Released on failure too, otherwise the button would stay dead and the leaderboard
            // refresh in DoUpdate would stop with it.
            if (self) self->canClickChangeDishesBtn = true;
        });
    }
    engine::Log::Info("换菜");
}

// The guard holds until the camp request the topic reply starts has answered too, so a
// second press meanwhile sends nothing.
void UIMatchMain::TodayTopicBtnClick() {
    Sound(3);
    if (!canClickTodayTopicBtn) return;
    canClickTodayTopicBtn = false;
    ScreenUtil::Alive<UIMatchMain> self(this);
    ScreenLinks::Get().topicMain([self](bool ok) {
        if (!ok) {
            // A failed first request ends the chain here, so the guard must be given back at this
            // point; the release further down would not be reached.
            if (self) self->canClickTodayTopicBtn = true;
            return;
        }
        ScreenLinks::Get().topicCampMain(1, 40, [self](bool campOk) {
            if (self) self->canClickTodayTopicBtn = true;
            if (!campOk) return;
            // A player who already has a camp today goes to the topic screen, which replaces the
            // menu. With 0 the camp choice opens and the menu is kept.
            if (PlayeData::Instance().todayCamp != 0) {
                ScreenOpeners::Open("UIMatchTodayTopicMain", [self](UIBase* ui) {
                    if (ui && self) self->Close();
                });
            } else {
                ScreenOpeners::Open("UIMatchSelectCamp");
            }
        });
    });
}

void UIMatchMain::MyPositionBtnClick() {
    Sound(3);
    engine::Log::Info("去到我的位置");
    const int rank = PlayeData::Instance().provinceRank;
    // Asks for the player's neighbours at once, without waiting for the timed refresh. Both ends
    // are clamped to 1 to 35: rank 1 asks for 1 to 2, rank 35 for 34 to 35.
    ScreenLinks::Get().rankInfo(std::clamp(rank - 1, 1, 35), std::clamp(rank + 1, 1, 35), nullptr);
    SetScrollPosition(MyPositionScroll(rank));
}

void UIMatchMain::BackToTopBtnClick() {
    Sound(3);
    SetScrollPosition(1.0f);
    engine::Log::Info("回到顶部");
}

void UIMatchMain::BGBtnClick() { HideSkinInfo(); }

void UIMatchMain::HeadPhotoBtnClick() {
    Sound(3);
    // The steps are nested because their order matters: portrait and name are dealt with first,
    // then the player's record is requested, and the personal data screen opens from that
    // request's callback.
    ScreenUtil::FixUpPortraitAndName(HeadPhotoBtn ? HeadPhotoBtn->sceneObject() : nullptr, [] {
        PlayerSystem::Instance().SendMessage_PlayerInfo([] { ScreenOpeners::Open("UIMatchPersonalData"); }, false);
    });
}

void UIMatchMain::ShareBtnClick() {
    Sound(3);
    auto row = CSVShare::GetShare(engine::Random::Range(1001, 1008));
    // Without a share row for the drawn id there is nothing to send, and the press ends with the
    // click sound.
    if (!row) return;
    SDKManager::Instance().CurrentVeskSDK().ShareMessage(row, "", nullptr, 0);
}

void UIMatchMain::CreateShortcutBtnClick() { Sound(3); }
