/*
 * Runs the victory and failure screens that end a match. Both share MatchResultBase, which binds
 * the common widgets, finds the match controller and holds the gold payout panel; the static
 * MatchGameController::gameType then decides which background, texts, rewards and exits apply.
 * Leaving goes through LeaveTo, which changes to the game-out state and closes the result screen
 * around the opening of the next one. A retry from the failure screen first asks the server for a
 * match and then resets the existing controller in place, without a state change. Server and video
 * replies may arrive late, so they hold Alive handles.
 */
#include "screens/UIMatchResults.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/RoutineRunner.h"
#include "core/StateManager.h"
#include "core/Util.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "screens/MatchSetUps.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchSkinGift.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

using ScreenUtil::Show;
using ScreenUtil::Sound;

namespace {
// Prefers the component on the scene object named "Controller" and falls back to the static
// instance. The result can be null, which is why the screens test game before reading it.
MatchGameController* FindController() {
    if (engine::SceneObject* o = engine::SceneObject::Find("Controller"))
        if (auto* g = o->GetComponent<MatchGameController>()) return g;
    return MatchGameController::Instance();
}
// Reads the match gold from the HUD screen if there is one, otherwise from the HUD held by
// MatchServices. Either counter can be the one read, so RestartInPlace sets both to zero.
int HudGold() {
    if (UIMatchGame* hud = UIMatchGame::Instance()) return hud->localGoldNum;
    return MatchServices::Instance().hud->localGoldNum;
}
// Opens the rating prompt only if the check agrees. The exits from victory pass false, those from
// failure pass true.
void RatingCheck(bool isNeedTime) {
    if (DOVODAZIZuvurod::Instance().CheckiOSPopScore(isNeedTime)) ScreenOpeners::Open("UIMatchAppraise");
}
// The pause screen can still be open when a match ends; the exits that ask for it close it here.
void ClosePauseIfOpen() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(EUIType::UIMatchPause)) ui->CloseUI(EUIType::UIMatchPause);
}
void DeletePairs() {
    if (MatchGameController* g = MatchGameController::Instance()) g->DeletePairs();
}
void Save(const std::string& key, const std::string& value) { PlayerSystem::Instance().Save(key, value); }
std::string Decimal(float v) { return engine::Format("{0}", v); }
}  // namespace

// ---- shared ------------------------------------------------------------------------------

void MatchResultBase::BindCommon(UIWidgetBinds& b) {
    // Must run before anything in DoStart that touches the shared widgets, the panel or game.
    // Names absent from a template leave empty references, and the users of these fields test for
    // that.
    panel.Bind(b);
    CloseBtn = b.Widget<engine::Button>("CloseBtn");
    MainInterfaceBtn = b.Widget<engine::Button>("MainInterfaceBtn");
    HellModeMainInterfaceBtn = b.Widget<engine::Button>("HellModeMainInterfaceBtn");
    ReturnCampBtn = b.Widget<engine::Button>("ReturnCampBtn");
    FenXiangBtn = b.Widget<engine::Button>("FenXiangBtn");
    ShareBtn = b.Widget<engine::Button>("ShareBtn");
    unlimitedRanklistBtn = b.Widget<engine::Button>("unlimitedRanklistBtn");
    CampData = b.Widget<engine::Text>("CampData");
    unlimitedScore = b.Widget<engine::Text>("unlimitedScore");
    BGMain = b.Widget<engine::SceneObject>("BGMain");
    BGTodayTopic = b.Widget<engine::SceneObject>("BGTodayTopic");
    BGHellMode = b.Widget<engine::SceneObject>("BGHellMode");
    BGUnlimitedTimeMode = b.Widget<engine::SceneObject>("BGUnlimitedTimeMode");
    middleCoin = b.Widget<engine::SceneObject>("middleCoin");
    myRecordBG = b.Widget<engine::Image>("myRecordBG");
    game = FindController();
}

// The share button is only ever switched on here; if the SDK cannot share, it keeps the state the
// template gave it.
void MatchResultBase::ShowShareIfPossible() {
    if (SDKManager::Instance().CurrentVeskSDK().CanShareMessage()) Show(ShareBtn.get(), true);
}

// Panel modes are the ones that pay out through GoldPayoutPanel. HellMode and UnlimitedTime are
// left out: they have backgrounds and exits of their own, and closing them must not trigger a
// panel payout.
bool MatchResultBase::IsPanelMode(GameType mode) {
    switch (mode) {
        case GameType::Main:
        case GameType::TodayTopic:
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode: return true;
        default: return false;
    }
}

// The target screen is opened by the state change through OpenUI, not directly here. The opened
// callback runs only if that screen really came up, so cleanup placed in it, such as closing the
// result screen, does not happen when opening fails.
void MatchResultBase::LeaveTo(const std::string& screen, std::function<void(UIBase*)> opened) {
    auto param = std::make_shared<KStore::GameOutStateParam>();
    param->OpenUI = [screen, opened] {
        ScreenOpeners::Open(screen, [screen, opened](UIBase* ui) {
            if (!ui) return;
            // The main menu needs more than opening: AppManager keeps a pointer to it, which has
            // to be renewed, and it is made active explicitly.
            if (auto* menu = dynamic_cast<UIMatchMain*>(ui)) {
                if (AppManager* app = AppManager::Instance()) app->matchMain = menu;
                menu->SetActive(true);
            }
            if (opened) opened(ui);
        });
    };
    KStore::StateTransform::TransformState(KStore::StateDefine::GAMEOUT_STATE, param);
}

// The result screen is closed only after the more-modes screen has opened, so the player is not
// left with neither. The handle is taken by value because the screen may already be gone by then.
void MatchResultBase::LeaveToMoreModes(ScreenUtil::Alive<UIBase> screen, bool closePause) {
    LeaveTo("UIMatchMoreMode", [screen, closePause](UIBase*) {
        ScreenUtil::Music(0);
        if (closePause) ClosePauseIfOpen();
        if (screen) screen->Close();
    });
}

// The derived screen passes in its own listen function, which skips missing buttons and registers
// the click with that screen. Return, retry and share buttons are wired by the derived classes.
void MatchResultBase::ListenCommon(UIBase&, const Listen& listen) {
    listen(CloseBtn, [this] {
        Sound(3);
        CloseBtnClick();
    });
    listen(FenXiangBtn, FenXiangBtnClick);
    listen(panel.moreMultipleBtn, [this] { panel.ONmoreMultipleBtnClick(); });
    listen(panel.oneMultipleBtn, [this] { panel.OnOneMultipleBtnCLick(); });
    listen(unlimitedRanklistBtn, [this] { RankListClick(); });
}

void MatchResultBase::CloseBtnClick() {
    // Closing a panel mode must not lose the gold: while a reward video runs the press is ignored,
    // and if nothing was paid yet the single payout is taken first. Only then does the screen
    // leave by the route of its mode.
    if (IsPanelMode(MatchGameController::gameType)) {
        if (panel.VideoRunning()) return;
        if (!panel.Paid()) panel.OnOneMultipleBtnCLick();
    }
    ReturnByMode();
}

// Builds the player's camp line. Camp 1 uses camp1 and team1PassCount; any other value of
// todayCamp uses the second camp. If the topic row is missing, the camp name is empty but the
// count still shows.
std::string MatchResultBase::CampLine() {
    const PlayeData& p = PlayeData::Instance();
    auto topic = CSVTopic::GetTopic(p.TodayTopicExcelId);
    const bool first = p.todayCamp == 1;
    const std::string camp = topic ? (first ? topic->camp1() : topic->camp2()) : std::string();
    return engine::Format(ScreenUtil::Text(40036), camp, first ? p.team1PassCount : p.team2PassCount);
}

// Shows the better of this match and the stored record, so a score of 150 against a record of 120
// reads 150 even before the new record is saved. The text sits in the first child of myRecordBG.
void MatchResultBase::ShowRecord(float score) {
    if (!myRecordBG) return;
    engine::Transform* t = myRecordBG->sceneObject()->transform();
    if (t->childCount() > 0)
        if (auto* text = t->GetChild(0)->sceneObject()->GetComponent<engine::Text>())
            text->SetText(engine::Format("我的最高记录：{0}", std::max(score, PlayeData::Instance().UnlimitedTimeScoreRecord)));
    myRecordBG->sceneObject()->SetActive(true);
}

// Sharing reports back later: success is only logged, failure is shown to the player.
void MatchResultBase::FenXiangBtnClick() {
    Sound(3);
    ScreenLinks::Get().recorderShare([](bool ok) {
        if (ok) engine::Log::Info("分享成功");
        else ScreenUtil::Toast("分享失败");
    });
}

void MatchResultBase::RankListClick() {
    engine::Log::Info("排行榜按钮点击");
    Sound(3);
    // The button's own object is passed along, or null when the template has no such button.
    ScreenUtil::OpenUnlimitedTimeRanking(unlimitedRanklistBtn ? unlimitedRanklistBtn->sceneObject() : nullptr);
}

// ---- victory -----------------------------------------------------------------------------

UIMatchVictory::UIMatchVictory() : MatchResultBase(GoldPayoutPanel::Form::Victory) {
    type = EUIType::UIMatchVictory;
    asset_name = "UI_MatchVictory";
}

void UIMatchVictory::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    BindCommon(*b);
    limitedTimeBackBtn = b->Widget<engine::Button>("limitedTimeBackBtn");
    // Each pair ties a member to its widget name, so a new text needs one entry here and a widget
    // of the same name in the template.
    for (auto [ref, name] : {std::pair{&Describe, "Describe"}, {&DishName, "DishName"}, {&GameTime, "GameTime"},
                             {&TodayTopicDishName, "TodayTopicDishName"}, {&HellModeDescribe, "HellModeDescribe"},
                             {&HellModeTip, "HellModeTip"}, {&DescribeCamp, "DescribeCamp"}, {&Title, "Title"},
                             {&unlimitedCoinValue, "unlimitedCoinValue"},
                             {&unlimitedGoldCoinsNum, "unlimitedGoldCoinsNum"}})
        *ref = b->Widget<engine::Text>(name);
    SkinIcon = b->Widget<engine::Image>("SkinIcon");
    FoodIcon = b->Widget<engine::Image>("FoodIcon");
    coinImage = b->Widget<engine::Image>("coinImage");
    unlimitedGoldImage = b->Widget<engine::Image>("unlimitedGoldImage");
    newRecordObj = b->Widget<engine::SceneObject>("newRecordObj");
    unlimitedCoinRoot = b->Widget<engine::SceneObject>("unlimitedCoinRoot");
    // Comes after all the binding, because it writes into these widgets at once. It also has
    // lasting effects, such as counting a hell win or paying the unlimited-time gold, so it should
    // run once per victory.
    RefreshInterface();
    Sound(15);
    ShowShareIfPossible();
}

void UIMatchVictory::OnEventListen() {
    auto listen = [this](const ButtonRef& btn, std::function<void()> f) {
        if (btn) ListenWidgetEvent(btn->onClick, std::move(f));
    };
    ListenCommon(*this, listen);
    listen(MainInterfaceBtn, [this] { MainInterfaceBtnClick(); });
    listen(HellModeMainInterfaceBtn, [this] { HellModeMainInterfaceBtnClick(); });
    listen(ReturnCampBtn, [this] { ReturnCampBtnClick(); });
    listen(panel.normalReturnBtn, [this] { OnNormalReturnBtnClick(); });
    listen(ShareBtn, [] {
        Sound(3);
        ScreenOpeners::Open("UIMatchShare");
    });
    listen(limitedTimeBackBtn, [this] { OnLimitedTimeBackBtnClick(); });
}

// Shows the current skin as the dish that was won. Either argument may be null; without a skin row
// both widgets keep what they had.
void UIMatchVictory::ShowDish(engine::Image* icon, engine::Text* name) {
    auto skin = CSVSkin::GetSkin(ScreenUtil::CurrentSkinId());
    if (!skin) return;
    if (name) name->SetText(skin->skinName());
    if (icon) AyncSpriteLoader::LoadHide(icon, AyncSpriteLoader::FromPath(skin->skinImage(), ".png"));
}

void UIMatchVictory::RefreshInterface() {
    const GameType mode = MatchGameController::gameType;
    engine::SceneObject* background = nullptr;
    std::string returnLabel;
    switch (mode) {
        case GameType::Main: {
            background = BGMain.get();
            ShowDish(FoodIcon.get(), DishName.get());
            // Time limit plus added time minus currentTime gives the time to show. With 300, 60
            // and 95 the result is 265, shown as 4 minutes and 25 seconds. Without a controller it
            // is 0.
            const int t = game ? game->allTime + game->additionalTime - game->currentTime : 0;
            if (GameTime) GameTime->SetText(engine::Format(ScreenUtil::Text(40025), t / 60, t % 60));
            returnLabel = "返回主界面";
            break;
        }
        case GameType::TodayTopic:
            background = BGTodayTopic.get();
            ShowDish(SkinIcon.get(), TodayTopicDishName.get());
            if (CampData) CampData->SetText(CampLine());
            returnLabel = "返回阵营";
            break;
        case GameType::HellMode: {
            background = BGHellMode.get();
            // A recording still running is ended here; the other modes of this switch leave it
            // alone, except UnlimitedTime, which does the same.
            if (game && game->startRecorder) game->JieShuLuPing();
            PlayeData& p = PlayeData::Instance();
            // Counted and saved before the text is built, so the win just made is included. A
            // total above zero is also what later gives the failure screen its free hell retry.
            ++p.AllPassCountHellMode;
            Save("AllPassCountHellMode", std::to_string(p.AllPassCountHellMode));
            if (HellModeDescribe) HellModeDescribe->SetText(engine::Format(ScreenUtil::Text(40065), p.AllPassCountHellMode));
            if (HellModeTip) HellModeTip->SetText(ScreenUtil::Text(40066));
            break;
        }
        case GameType::UnlimitedTime:
            background = BGUnlimitedTimeMode.get();
            UnlimitedTime();
            break;
        // The four object modes share the main background and its dish widgets; only the
        // description is hidden, and the elapsed time is not written.
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode:
            background = BGMain.get();
            Show(Describe.get(), false);
            ShowDish(FoodIcon.get(), DishName.get());
            returnLabel = "确定";
            break;
        // An unknown mode leaves before any background is switched or the panel is set up.
        default: return;
    }
    for (engine::SceneObject* bg : {BGMain.get(), BGTodayTopic.get(), BGHellMode.get(), BGUnlimitedTimeMode.get()})
        Show(bg, bg == background);
    // HellMode and UnlimitedTime stop here, since the payout panel is not used for them.
    if (!IsPanelMode(mode)) return;
    Show(panel.NormalRoot.get(), true);
    if (panel.normalReturnBtn) {
        // While some skin can still be drawn, the return button leads to the skin choice, so it
        // reads as continue instead of naming a destination. OnNormalReturnBtnClick makes the same
        // test when pressed; the two must stay in step.
        const bool locked = UIMatchSelectSkin::AnyDrawableSkin();
        engine::Transform* t = panel.normalReturnBtn->sceneObject()->transform();
        if (t->childCount() > 0)
            if (auto* label = t->GetChild(0)->sceneObject()->GetComponent<engine::Text>())
                label->SetText(locked ? "继续" : returnLabel);
    }
    panel.isNormal = true;
    // The payout starts from the gold gathered in this match, and is set before the panel
    // initialises itself.
    panel.base = HudGold();
    panel.normalTypeInit();
}

// Settles an unlimited-time win: marks the play count, compares with the server record, raises the
// target, and pays the gold at once. Only the coin animation waits until the player leaves.
void UIMatchVictory::UnlimitedTime() {
    Save(PlayerSystem::UnlimitedTimePlayCount_Name, "-1");
    if (game && game->startRecorder) game->JieShuLuPing();
    const float score = game ? game->unlimitedTimeTotalScore : 0;
    const float target = game ? game->UnlimitTimeTargetScore : 0;
    ScreenUtil::Alive<UIMatchVictory> self(this);
    // The record is compared in the reply, once the server's value has been fetched. ShowRecord
    // runs for every reply, while the new-record mark and the save need a strictly higher score;
    // equalling the record changes nothing.
    PlayerSystem::Instance().GetServerUnlimitedTimeScoreRecord([self, score] {
        UIMatchVictory* ui = self.get();
        if (!ui) return;
        ui->ShowRecord(score);
        if (score > PlayeData::Instance().UnlimitedTimeScoreRecord) {
            Show(ui->newRecordObj.get(), true);
            Save(PlayerSystem::UnlimitedTimeScoreRecord_Name, Decimal(score));
        }
    });
    PlayeData& p = PlayeData::Instance();
    // Each win raises the next target by 10 over the one just played: 100 becomes 110. With no
    // controller the old target counts as 0.
    p.UnlimitedTimeTargetScore = target + 10;
    Save(PlayerSystem::unlimitTime_targetScoreName, Decimal(p.UnlimitedTimeTargetScore));
    if (unlimitedScore) unlimitedScore->SetText(Decimal(score));
    ++p.AllPassCountUnlimitedTime;
    if (UIMatchGame::Instance()) {
        // Pays 1000 plus 2 gold for each point above the target, cut to a whole number. A score of
        // 130.4 against 100 gives 60.8, cut to 60, so 1060. The lower bound of 0 keeps a score
        // under the target from cutting into the 1000.
        curCoin = 1000 + std::max(0, static_cast<int>(std::trunc(2 * (score - target))));
    } else {
        engine::Log::Info("目标UIMatchGame is null");
        curCoin = 1000;
    }
    // Written before AddGold on purpose of order: the label holds the old total, so that the coin
    // animation can count up from it to the new one.
    if (unlimitedGoldCoinsNum) unlimitedGoldCoinsNum->SetText(std::to_string(p.gold));
    p.AddGold(curCoin);
    if (unlimitedCoinValue) unlimitedCoinValue->SetText("+" + std::to_string(curCoin));
}

// returnType tells the skin screen where to go afterwards: 1 for the main mode, 2 for today's
// topic, 3 for the object modes. The victory screen closes only once the skin screen is open.
void UIMatchVictory::OpenSelectSkin(int returnType) {
    ScreenUtil::Alive<UIMatchVictory> self(this);
    ScreenOpeners::Open("UIMatchSelectSkin", [self, returnType](UIBase* ui) {
        if (!ui) return;
        if (auto* select = dynamic_cast<UIMatchSelectSkin*>(ui)) select->returnType = returnType;
        if (self) self->Close();
    });
}

void UIMatchVictory::OnNormalReturnBtnClick() {
    const GameType mode = MatchGameController::gameType;
    const bool locked = UIMatchSelectSkin::AnyDrawableSkin();
    // With a drawable skin left, the panel modes go through the skin choice first. UnlimitedTime
    // is excepted and falls through to the second switch, where it returns to the main screen.
    if (locked && mode != GameType::UnlimitedTime) {
        switch (mode) {
            case GameType::Main: OpenSelectSkin(1); return;
            case GameType::TodayTopic: OpenSelectSkin(2); return;
            case GameType::FruitsMode:
            case GameType::ShoesMode:
            case GameType::LipstickMode:
            case GameType::WFoodMode: OpenSelectSkin(3); return;
            default: return;
        }
    }
    switch (mode) {
        case GameType::Main:
        case GameType::UnlimitedTime: MainInterfaceBtnClick(); return;
        case GameType::TodayTopic: ReturnCampBtnClick(); return;
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode: ReturnMore(); return;
        default: return;
    }
}

// The exit used by the close button. HellMode and UnlimitedTime have their own; panel modes act as
// if the return button was pressed, and any other mode just closes.
void UIMatchVictory::ReturnByMode() {
    switch (MatchGameController::gameType) {
        case GameType::HellMode: HellModeMainInterfaceBtnClick(); return;
        case GameType::UnlimitedTime: OnLimitedTimeBackBtnClick(); return;
        default:
            if (IsPanelMode(MatchGameController::gameType)) OnNormalReturnBtnClick();
            else Close();
            return;
    }
}

void UIMatchVictory::MainInterfaceBtnClick() {
    Sound(3);
    // The controller's pairs are removed before the state change is requested.
    DeletePairs();
    ScreenUtil::Alive<UIMatchVictory> self(this);
    LeaveTo("UIMatchMain", [self](UIBase*) {
        ScreenUtil::Music(0);
        if (self) self->Close();
        RatingCheck(false);
    });
    engine::Log::Info("返回主界面");
}

void UIMatchVictory::ReturnCampBtnClick() {
    Sound(3);
    ScreenUtil::Alive<UIMatchVictory> self(this);
    // The camp request comes first, and a failed reply leaves the victory screen open so the
    // player can press again. On success the screen closes before the state change, which needs
    // only static functions from here on.
    ScreenLinks::Get().topicCampMain(1, 40, [self](bool ok) {
        if (!ok) return;
        if (self) self->Close();
        LeaveTo("UIMatchTodayTopicMain", [](UIBase*) {
            ScreenUtil::Music(0);
            RatingCheck(false);
        });
    });
}

// The pause screen is not touched on this route, unlike the unlimited-time exit.
void UIMatchVictory::ReturnMore() { LeaveToMoreModes(ScreenUtil::Alive<UIBase>(this), false); }

void UIMatchVictory::HellModeMainInterfaceBtnClick() {
    Sound(3);
    engine::Log::Info("返回主界面");
    ScreenUtil::Music(0);
    DeletePairs();
    ReturnMore();
}

// The reward was paid at the start; the leave shows it: the counter counts up to the new
// gold while ten coins fly from the reward to the gold, then the more-modes screen opens.
void UIMatchVictory::OnLimitedTimeBackBtnClick() {
    // Stops a second press from starting the coin flight again while the first is still running.
    if (limitedTimeBackBtn) limitedTimeBackBtn->SetInteractable(false);
    Sound(3);
    // The routine runs on RoutineRunner instead of on this screen, and its final step holds an
    // Alive handle, so it can finish even if the screen goes away.
    KStore::RoutineRunner::Run(unlimitedTimeModeCoinMove(
        0.5f, [self = ScreenUtil::Alive<UIBase>(this)] { LeaveToMoreModes(self, true); }));
}

// Runs on after the screen has closed and writes only into widgets that still exist.
engine::Routine UIMatchVictory::unlimitedTimeModeCoinMove(float duration, std::function<void()> then) {
    // Both end points are read up front; a missing image gives the zero position. All reading of
    // members happens before the first co_await, after which only locals and parameters are used.
    // Keep it so, since the screen may be destroyed during a wait.
    const engine::Vector3 from = coinImage ? coinImage->transform()->position() : engine::Vector3{};
    const engine::Vector3 to = unlimitedGoldImage ? unlimitedGoldImage->transform()->position() : engine::Vector3{};
    panel.coinList.clear();
    // The gold already includes the reward, so the label counts from the old total up to the final
    // one.
    GoldPayoutPanel::CountGold(unlimitedGoldCoinsNum, PlayeData::Instance().gold, 1.0f);
    std::vector<engine::Ref<engine::SceneObject>> coins;
    if (panel.coinObj && unlimitedCoinRoot) {
        // All ten coins are created hidden at the start point first, and the loop below launches
        // them one by one. A coin that could not be created is left out.
        for (int i = 0; i < 10; ++i) {
            engine::SceneObject* coin =
                KStore::AssetManager::Instance().Instantiate(panel.coinObj.get(), unlimitedCoinRoot->transform(), true);
            if (!coin) continue;
            coin->SetActive(false);
            coin->transform()->SetPosition(from);
            coin->transform()->SetLocalScale({1, 1, 1});
            coins.emplace_back(coin);
            panel.coinList.emplace_back(coin);
        }
    }
    engine::Ref<engine::Image> target = unlimitedGoldImage;
    for (const auto& ref : coins) {
        if (engine::SceneObject* coin = ref.get()) {
            coin->SetActive(true);
            // The callback keeps its own copies of the coin and target references and tests them
            // on landing, as either may be gone by then. Rewinding first lets every landing
            // restart the pulse, even if the previous one is still playing.
            engine::tween::Move(coin->transform(), to, duration)->OnComplete([ref, target] {
                if (target)
                    if (auto* ani = target->sceneObject()->GetComponent<engine::Animation>()) {
                        ani->Rewind("uiHuxiQualiity");
                        ani->Play("uiHuxiQualiity");
                    }
                if (ref) ref->SetActive(false);
            });
            engine::tween::Scale(coin->transform(), 0.4f, duration);
        }
        // Launches are 0.1 seconds apart. With ten coins and a flight of 0.5, the last starts at
        // about 0.9 and lands at about 1.4; the loop ends at 1.0 and the closing wait brings the
        // exit to about 2.0, after the last landing. With no coins only the final second is
        // waited.
        co_await engine::WaitForSeconds{0.1f};
    }
    co_await engine::WaitForSeconds{1.0f};
    Util::Evaluate(then);
}

// ---- failure -----------------------------------------------------------------------------

UIMatchFailure::UIMatchFailure() : MatchResultBase(GoldPayoutPanel::Form::Failure) {
    type = EUIType::UIMatchFailure;
    asset_name = "UI_MatchFailure";
}

void UIMatchFailure::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    // Binds the shared widgets and finds the controller before the mode switch below uses them.
    BindCommon(*b);
    for (auto [ref, name] : {std::pair{&ChallengeAgainBtn, "ChallengeAgainBtn"},
                             {&ChallengeAgainTodayTopicBtn, "ChallengeAgainTodayTopicBtn"},
                             {&HellModeChallengeAgainBtn, "HellModeChallengeAgainBtn"},
                             {&HellModeFreeChallengeAgainBtn, "HellModeFreeChallengeAgainBtn"},
                             {&unlimitedTimeBackBtn, "unlimitedTimeBackBtn"}})
        *ref = b->Widget<engine::Button>(name);
    for (auto [ref, name] : {std::pair{&ChallengesNum, "ChallengesNum"}, {&Ranking, "Ranking"},
                             {&TodayTopicChallengesNum, "TodayTopicChallengesNum"},
                             {&HellModeChallengesNum, "HellModeChallengesNum"}, {&GoldConsume, "GoldConsume"},
                             {&normalChallengesNum, "normalChallengesNum"}, {&downTips, "downTips"},
                             {&normalReturnBtnText, "normalReturnBtnText"}, {&unlimitedTips, "unlimitedTips"},
                             {&constUnlimitedTips, "constUnlimitedTips"}, {&Title, "Title"},
                             {&TodayTopicTitle, "TodayTopicTitle"}})
        *ref = b->Widget<engine::Text>(name);
    Play = b->Widget<engine::SceneObject>("Play");
    Adv = b->Widget<engine::SceneObject>("Adv");
    Gold = b->Widget<engine::SceneObject>("Gold");

    // This switch picks the visible parts; RefreshInterface afterwards fills in the numbers and
    // texts.
    const GameType mode = MatchGameController::gameType;
    switch (mode) {
        case GameType::HellMode:
            Show(panel.NormalRoot.get(), false);
            Show(BGMain.get(), false);
            Show(BGTodayTopic.get(), false);
            Show(BGHellMode.get(), true);
            RefreshPlayBtn();
            break;
        case GameType::UnlimitedTime:
            for (engine::SceneObject* o : {panel.NormalRoot.get(), BGMain.get(), BGTodayTopic.get(), BGHellMode.get()})
                Show(o, false);
            Show(BGUnlimitedTimeMode.get(), true);
            break;
        default:
            if (!IsPanelMode(mode)) break;
            Show(panel.NormalRoot.get(), true);
            Show(BGHellMode.get(), false);
            // The main mode keeps the label from the template; topic and object modes replace it
            // with the name of their own destination.
            if (mode != GameType::Main && normalReturnBtnText)
                normalReturnBtnText->SetText(mode == GameType::TodayTopic ? "返回阵营" : "确定");
            panel.isNormal = true;
            // As on the victory screen, the match gold is the base for the payout and is set
            // before the panel initialises.
            panel.base = HudGold();
            panel.normalTypeInit();
            break;
    }
    RefreshInterface();
    ShowShareIfPossible();
}

void UIMatchFailure::RefreshInterface() {
    const PlayeData& p = PlayeData::Instance();
    const GameType mode = MatchGameController::gameType;
    const std::string plays = ScreenUtil::Text(40021);
    const std::string rank = engine::Format(ScreenUtil::Text(40022), p.provinceRank);
    // Common texts for all panel modes. The switch below may overwrite them: topic mode puts the
    // camp line into downTips, and object modes use their own count and hide downTips.
    if (IsPanelMode(mode)) {
        if (normalChallengesNum) normalChallengesNum->SetText(engine::Format(plays, p.TodayPlayCountCommon));
        if (downTips) downTips->SetText(rank);
    }
    auto objectMode = [&](int count) {
        if (normalChallengesNum) normalChallengesNum->SetText(engine::Format(plays, count));
        Show(downTips.get(), false);
    };
    switch (mode) {
        case GameType::Main:
            if (ChallengesNum) ChallengesNum->SetText(engine::Format(plays, p.TodayPlayCountCommon));
            if (Ranking) Ranking->SetText(rank);
            break;
        case GameType::TodayTopic:
            if (TodayTopicChallengesNum) TodayTopicChallengesNum->SetText(engine::Format(plays, p.TodayPlayCountTopic));
            if (CampData) CampData->SetText(CampLine());
            // Reuses the line just written, so both widgets show the same text.
            if (downTips && CampData) downTips->SetText(CampData->text());
            break;
        case GameType::HellMode: {
            if (HellModeChallengesNum) HellModeChallengesNum->SetText(engine::Format(plays, p.TodayPlayCountHellMode));
            if (game && game->startRecorder) game->JieShuLuPing();
            // One hell win, ever counted in AllPassCountHellMode, is enough to make the retry
            // free. Exactly one of the two retry buttons is shown, and the price is written only
            // for the paid one.
            const bool free = p.AllPassCountHellMode > 0;
            Show(HellModeChallengeAgainBtn.get(), !free);
            Show(HellModeFreeChallengeAgainBtn.get(), free);
            if (!free && GoldConsume) GoldConsume->SetText(std::to_string(HellEntry::Price()));
            break;
        }
        case GameType::UnlimitedTime: {
            const float score = game ? game->unlimitedTimeTotalScore : 0;
            ScreenUtil::Alive<UIMatchFailure> self(this);
            // The record line waits for the server's reply. Unlike on victory, nothing is compared
            // or saved here.
            PlayerSystem::Instance().GetServerUnlimitedTimeScoreRecord([self, score] {
                if (self) self->ShowRecord(score);
            });
            Save(PlayerSystem::UnlimitedTimePlayCount_Name, "-1");
            if (unlimitedScore) unlimitedScore->SetText(Decimal(score));
            if (unlimitedTips && game)
                unlimitedTips->SetText(engine::Format("未达到目标分数:{0}", game->UnlimitTimeTargetScore));
            // This is a separate threshold from the target above. If the target is 130 and the
            // table score 100, a score of 110 misses the target yet still gets the ranking text.
            if (game && score >= game->UnlimitTimeTarget_ExcelScore && constUnlimitedTips)
                constUnlimitedTips->SetText("荣登排行榜");
            if (game && game->startRecorder) game->JieShuLuPing();
            break;
        }
        case GameType::FruitsMode: objectMode(p.fruitsModePlayCount); break;
        case GameType::ShoesMode: objectMode(p.shoesModePlayCount); break;
        case GameType::LipstickMode: objectMode(p.lipstickModePlayCount); break;
        case GameType::WFoodMode: objectMode(p.WFoodModePlayCount); break;
        default: break;
    }
}

// The paid hell button has three faces, one for each way to pay; showing one hides the other two.
// It has to be called again whenever stamina or the video count changes, as the video reward does.
void UIMatchFailure::RefreshPlayBtn() {
    const HellEntry::Face face = HellEntry::FaceNow();
    Show(Play.get(), face == HellEntry::Face::Play);
    Show(Adv.get(), face == HellEntry::Face::Adv);
    Show(Gold.get(), face == HellEntry::Face::Gold);
}

// The retry buttons of the separate backgrounds and the panel's single retry button end in the
// same methods; the panel's one first picks by mode.
void UIMatchFailure::OnEventListen() {
    auto listen = [this](const ButtonRef& btn, std::function<void()> f) {
        if (btn) ListenWidgetEvent(btn->onClick, std::move(f));
    };
    ListenCommon(*this, listen);
    listen(MainInterfaceBtn, [this] { MainInterfaceBtnClick(); });
    listen(HellModeMainInterfaceBtn, [this] { HellModeBackBtnClick(); });
    listen(panel.normalReturnBtn, [this] { OnNormalReturnBtnClick(); });
    listen(ChallengeAgainBtn, [this] { ChallengeAgainBtnClick(); });
    listen(HellModeChallengeAgainBtn, [this] { HellModeChallengeAgainBtnClick(); });
    listen(HellModeFreeChallengeAgainBtn, [this] { HellModeFreeChallengeAgainBtnClick(); });
    listen(ChallengeAgainTodayTopicBtn, [this] { ChallengeAgainTodayTopicBtnClick(); });
    listen(ReturnCampBtn, [this] { ReturnCampBtnClick(); });
    listen(panel.normalRetryBtn, [this] { NormalChallengeAgainBtnClick(); });
    listen(ShareBtn, [] { ScreenOpeners::Open("UIMatchShare"); });
    listen(unlimitedTimeBackBtn, [this] { OnunlimitedTimeBackBtnClick(); });
}

// Handles panel modes only. HellMode and UnlimitedTime do nothing here, because ReturnByMode sends
// them to their own exits.
void UIMatchFailure::OnNormalReturnBtnClick() {
    switch (MatchGameController::gameType) {
        case GameType::Main: MainInterfaceBtnClick(); return;
        case GameType::TodayTopic: ReturnCampBtnClick(); return;
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode: ReturnMore(); return;
        default: return;
    }
}

// The counterpart of the victory version; here no skin choice comes between the button and the
// exit.
void UIMatchFailure::ReturnByMode() {
    switch (MatchGameController::gameType) {
        case GameType::HellMode: HellModeBackBtnClick(); return;
        case GameType::UnlimitedTime: OnunlimitedTimeBackBtnClick(); return;
        default:
            if (IsPanelMode(MatchGameController::gameType)) OnNormalReturnBtnClick();
            else Close();
            return;
    }
}

void UIMatchFailure::MainInterfaceBtnClick() {
    Sound(3);
    ScreenUtil::Alive<UIMatchFailure> self(this);
    // The failure screen closes, and the rating check runs, only after the main screen has opened.
    LeaveTo("UIMatchMain", [self](UIBase*) {
        ScreenUtil::Music(0);
        if (self) self->Close();
        RatingCheck(true);
    });
    engine::Log::Info("返回主界面");
    DeletePairs();
}

void UIMatchFailure::ReturnCampBtnClick() {
    Sound(3);
    ScreenUtil::Alive<UIMatchFailure> self(this);
    // Nothing is changed until the camp request succeeds; on failure the screen stays open and
    // usable.
    ScreenLinks::Get().topicCampMain(1, 40, [self](bool ok) {
        if (!ok) return;
        LeaveTo("UIMatchTodayTopicMain", [](UIBase*) {
            ScreenUtil::Music(0);
            RatingCheck(true);
        });
        DeletePairs();
        if (self) self->Close();
    });
}

void UIMatchFailure::ReturnMore() { LeaveToMoreModes(ScreenUtil::Alive<UIBase>(this), false); }

void UIMatchFailure::HellModeBackBtnClick() {
    Sound(3);
    // Passing true also closes the pause screen, which the object modes' ReturnMore leaves alone.
    LeaveToMoreModes(ScreenUtil::Alive<UIBase>(this), true);
}

void UIMatchFailure::OnunlimitedTimeBackBtnClick() {
    // Disabled so that repeated presses do not request the state change more than once.
    if (unlimitedTimeBackBtn) unlimitedTimeBackBtn->SetInteractable(false);
    Sound(3);
    LeaveToMoreModes(ScreenUtil::Alive<UIBase>(this), true);
}

// Every retry asks for a new match first; an empty or missing battle id restarts nothing.
// One request is in flight at a time, released by its reply.
void UIMatchFailure::Retry(int playType, std::function<void()> beforeRestart, std::function<void()> modeSteps,
                           bool stageMark1) {
    // A press while a request is pending is dropped, so a double click cannot start two matches.
    if (retryInFlight_) return;
    retryInFlight_ = true;
    ScreenUtil::Alive<UIMatchFailure> self(this);
    GameSystem::Instance().SendMessage_GameStart(
        playType, [self, beforeRestart, modeSteps, stageMark1](const std::optional<std::string>& battleId) {
            UIMatchFailure* ui = self.get();
            // The lock is released before the id is tested, so a reply without a match leaves the
            // button usable. If the screen is gone, neither callback runs: nothing is spent and
            // nothing restarts.
            if (ui) ui->retryInFlight_ = false;
            if (!ui || !MatchSetUps::HasBattleId(battleId)) return;
            // beforeRestart is the place for costs and counters, since it runs only with a battle
            // id in hand. modeSteps runs later, inside the reset.
            Util::Evaluate(beforeRestart);
            ui->RestartInPlace(modeSteps, stageMark1);
        });
}

// Starts the new match on the existing controller. The order matters: modeSteps sets gameType
// after the level number is reset and before the stage is initialised, and Close comes last.
// Without a controller it only logs, and the screen stays open.
void UIMatchFailure::RestartInPlace(const std::function<void()>& modeSteps, bool stageMark1) {
    MatchGameController* g = MatchGameController::Instance();
    if (!g) {
        engine::Log::Error("没有对局控制器 Controller");
        return;
    }
    MatchServices::Instance().syncRecord();
    g->StartLevel_Num(0);
    Util::Evaluate(modeSteps);
    MatchSetUps::ResetMatchFlags(*g);
    MatchHud& hud = *MatchServices::Instance().hud;
    hud.SetComboText("");
    hud.SetJinDuTiao(0);
    // The main, object and free hell retries ask for this; topic and paid hell retries leave the
    // level display as it is.
    if (stageMark1) hud.RefreshLevel(1);
    // Gold of the lost match must not carry over. Both HUD counters are cleared because HudGold
    // may read either one, and the visible label is set along with them.
    hud.localGoldNum = 0;
    if (UIMatchGame* ui = UIMatchGame::Instance()) {
        ui->localGoldNum = 0;
        if (ui->goldCoinsNum) ui->goldCoinsNum->SetText("0");
    }
    g->StageInitialization();
    g->InitializeProperties();
    Close();
}

// The panel has one retry button for six modes, so the mode decides the request. Only the object
// modes need it passed on, as they share one method.
void UIMatchFailure::NormalChallengeAgainBtnClick() {
    switch (const GameType mode = MatchGameController::gameType) {
        case GameType::Main: ChallengeAgainBtnClick(); return;
        case GameType::TodayTopic: ChallengeAgainTodayTopicBtnClick(); return;
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode: ChallengeAgainObjectMode(mode); return;
        default: return;
    }
}

void UIMatchFailure::ChallengeAgainBtnClick() {
    Sound(3);
    // The first argument is the play type sent to the server: 1 here, 2 for the topic and 5 for
    // hell, while the object modes look theirs up. gameType is set only once the match is granted.
    Retry(1, nullptr, [] {
        engine::Log::Info("重新挑战");
        MatchGameController::gameType = GameType::Main;
    }, true);
}

void UIMatchFailure::ChallengeAgainTodayTopicBtnClick() {
    Sound(3);
    Retry(2, nullptr, [] {
        engine::Log::Info("重新挑战今日话题玩法");
        MatchGameController::gameType = GameType::TodayTopic;
    }, false);
}

void UIMatchFailure::ChallengeAgainObjectMode(GameType mode) {
    Sound(3);
    Retry(MatchSetUps::OtherModePlayType(mode), nullptr, [mode] {
        engine::Log::Info("重新挑战");
        // These steps run only after the server has granted the match, so a refused retry neither
        // sends the condition nor adds to the mode's play count.
        MatchSetUps::SendModeCondition(mode, 0);
        MatchGameController::gameType = mode;
        MatchSetUps::CountModePlay(mode);
    }, true);
}

namespace {
// Raises today's hell count and saves it at once. The hell retries call it only after the new
// match is confirmed.
void CountHellPlay() {
    PlayeData& p = PlayeData::Instance();
    ++p.TodayPlayCountHellMode;
    Save("TodayPlayCountHellMode", std::to_string(p.TodayPlayCountHellMode));
}
}  // namespace

// Spends neither stamina nor gold, but still counts as a play.
void UIMatchFailure::HellModeFreeChallengeAgainBtnClick() { Retry(5, CountHellPlay, nullptr, true); }

// The paid hell retry spends stamina or gold only once the server has given the new match.
void UIMatchFailure::HellModeChallengeAgainBtnClick() {
    PlayeData& p = PlayeData::Instance();
    // Three ways to pay are tried in order: stamina, then a video while today's number is below
    // the limit, then gold. With no stamina, 3 videos used of 3 and 500 gold at a price of 200,
    // gold is charged. The price is read once, so the amount tested is the amount charged.
    const int limit = HellEntry::VideoLimit();
    const int price = HellEntry::Price();
    if (p.physicalStrength > 0) {
        Retry(5, [] {
            // Player data is fetched again in the reply, so the value reduced is the current one
            // and not the one seen at the press.
            PlayeData& q = PlayeData::Instance();
            --q.physicalStrength;
            Save("PhysicalStrength", std::to_string(q.physicalStrength));
            CountHellPlay();
        }, nullptr, false);
    } else if (p.AdvGetPhysicalStrengthNum < limit) {
        OVSDKManager::Instance().Reward_video_type = 13;
        OVSDKManager::Instance().Reward_video_explain = "地狱玩法体力";
        ScreenUtil::Alive<UIMatchFailure> self(this);
        // The video does not restart the match. It grants one stamina and uses up one video, then
        // refreshes the button, and the next press spends that stamina. The grant is saved even if
        // the screen has closed meanwhile.
        SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, [self] {
            PlayeData& q = PlayeData::Instance();
            ++q.physicalStrength;
            ++q.AdvGetPhysicalStrengthNum;
            if (self) self->RefreshPlayBtn();
            Save("PhysicalStrength", std::to_string(q.physicalStrength));
            Save("AdvGetPhysicalStrengthNum", std::to_string(q.AdvGetPhysicalStrengthNum));
        }, false);
    } else if (p.gold >= price) {
        // Does not use Retry, because the lock must last through two requests, the match and then
        // the gold edit. Retry would release it after the first, and a second press could then
        // charge again.
        if (retryInFlight_) return;
        retryInFlight_ = true;
        ScreenUtil::Alive<UIMatchFailure> self(this);
        GameSystem::Instance().SendMessage_GameStart(5, [self, price](const std::optional<std::string>& battleId) {
            UIMatchFailure* ui = self.get();
            if (!ui || !MatchSetUps::HasBattleId(battleId)) {
                // No match was granted, so no gold edit is sent and the button is freed.
                if (ui) ui->retryInFlight_ = false;
                return;
            }
            // The amount goes out as a negative number with a suffix: a price of 200 is sent as
            // "-200_2". The match restarts only in the success callback, so the player does not
            // get a paid retry when the edit is refused.
            PlayerSystem::Instance().SendMessage_PlayerEdit(
                7, engine::Format("{0}_2", -price), 0,
                [self] {
                    UIMatchFailure* f = self.get();
                    if (!f) return;
                    // Released before the restart, as the screen object may be shown again after a
                    // later loss.
                    f->retryInFlight_ = false;
                    CountHellPlay();
                    f->RestartInPlace(nullptr, false);
                },
                // Refused, or no reply: no retry, the button is free again and the toast says why.
                [self](const std::string& message) {
                    HellEntry::SayGoldEditRefused(message);
                    if (UIMatchFailure* f = self.get()) f->retryInFlight_ = false;
                });
        });
    } else {
        // Reached only when stamina, videos and gold are all used up; no request is sent.
        ScreenUtil::Toast("金币不足");
    }
}
