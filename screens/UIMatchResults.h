#pragma once
// The result screens of a single-player match. Victory shows the mode's result, writes the
// mode's counters and pays the match's gold through the payout panel (unlimited time pays a
// fixed reward at once, hell nothing); failure pays the same way and offers the retry in
// place. Both lead back to the menu scene through the after-match state.
#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "core/GameType.h"
#include "screens/GoldPayoutPanel.h"
#include "screens/ScreenUtil.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine
class MatchGameController;

// What the two screens share: the binding of the common widgets, the payout panel and the
// ways back to the menu scene.
class MatchResultBase {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    using TextRef = engine::Ref<engine::Text>;
    using ObjRef = engine::Ref<engine::SceneObject>;
    explicit MatchResultBase(GoldPayoutPanel::Form form) : panel(form) {}
    virtual ~MatchResultBase() = default;

    GoldPayoutPanel panel;
    engine::Ref<MatchGameController> game;
    ButtonRef CloseBtn, MainInterfaceBtn, HellModeMainInterfaceBtn, ReturnCampBtn, FenXiangBtn, ShareBtn,
        unlimitedRanklistBtn;
    TextRef CampData, unlimitedScore;
    ObjRef BGMain, BGTodayTopic, BGHellMode, BGUnlimitedTimeMode, middleCoin;
    engine::Ref<engine::Image> myRecordBG;

    void resetBtn(bool enable) { panel.resetBtn(enable); }
    // GAMEOUT_STATE, opening `screen` in the menu scene; `opened` runs once it is open.
    static void LeaveTo(const std::string& screen, std::function<void(UIBase*)> opened);
    // GAMEOUT_STATE to the more-modes screen; once it is open: music 0, the match's pause popup
    // closed where asked, then `screen` closed if it is still open.
    static void LeaveToMoreModes(ScreenUtil::Alive<UIBase> screen, bool closePause);
    // The camp line of the topic contest ("{camp}" and its pass count).
    static std::string CampLine();
    // The record text: the larger of the match's score and the player's best.
    void ShowRecord(float score);
    void RankListClick();
    // The recorder's share of the match video ("分享失败" when it fails).
    static void FenXiangBtnClick();

protected:
    using Listen = std::function<void(const ButtonRef&, std::function<void()>)>;
    void BindCommon(UIWidgetBinds& b);
    // The handlers both screens give the shared buttons: close, video share, the payout's
    // multiples and the unlimited-time ranking. `listen` adds a handler on the screen.
    void ListenCommon(UIBase& screen, const Listen& listen);
    void ShowShareIfPossible();
    static bool IsPanelMode(GameType mode);
    // "CloseBtn": the screen is left as its way back leaves it, with that way's reward: a
    // payout not yet claimed takes the single claim first (nothing while its video runs).
    void CloseBtnClick();
    // The screen's way back in the match's mode (its return button's).
    virtual void ReturnByMode() = 0;
};

class UIMatchVictory : public SingletonUI<UIMatchVictory>, public MatchResultBase {
public:
    UIMatchVictory();
    ButtonRef limitedTimeBackBtn;
    TextRef Describe, DishName, GameTime, TodayTopicDishName, HellModeDescribe, HellModeTip, DescribeCamp, Title,
        unlimitedCoinValue, unlimitedGoldCoinsNum;
    engine::Ref<engine::Image> SkinIcon, FoodIcon, coinImage, unlimitedGoldImage;
    ObjRef newRecordObj, unlimitedCoinRoot;
    int curCoin = 0;

    void RefreshInterface();
    void MainInterfaceBtnClick();
    void ReturnCampBtnClick();
    void HellModeMainInterfaceBtnClick();
    void OnNormalReturnBtnClick();
    void OnLimitedTimeBackBtnClick();
    void ReturnByMode() override;
    // The leave's coin flight from the reward to the gold, `duration` seconds a coin; `then`
    // runs 1 s after the last launch.
    engine::Routine unlimitedTimeModeCoinMove(float duration, std::function<void()> then);
    void ReturnMore();
    // The challenge-skin choice that a victory leads to while challenge skins are locked.
    void OpenSelectSkin(int returnType);

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override { panel.Update(); }
    void DoClose() override { panel.Close(); }

private:
    void ShowDish(engine::Image* icon, engine::Text* name);
    void UnlimitedTime();
};

class UIMatchFailure : public SingletonUI<UIMatchFailure>, public MatchResultBase {
public:
    UIMatchFailure();
    ButtonRef ChallengeAgainBtn, ChallengeAgainTodayTopicBtn, HellModeChallengeAgainBtn, HellModeFreeChallengeAgainBtn,
        unlimitedTimeBackBtn;
    TextRef ChallengesNum, Ranking, TodayTopicChallengesNum, HellModeChallengesNum, GoldConsume, normalChallengesNum,
        downTips, normalReturnBtnText, unlimitedTips, constUnlimitedTips, Title, TodayTopicTitle;
    ObjRef Play, Adv, Gold;

    void RefreshInterface();
    void RefreshPlayBtn();
    void MainInterfaceBtnClick();
    void ReturnCampBtnClick();
    void HellModeBackBtnClick();
    void OnNormalReturnBtnClick();
    void OnunlimitedTimeBackBtnClick();
    void ReturnByMode() override;
    void ReturnMore();
    void NormalChallengeAgainBtnClick();
    void ChallengeAgainBtnClick();
    void ChallengeAgainTodayTopicBtnClick();
    void ChallengeAgainObjectMode(GameType mode);
    void HellModeChallengeAgainBtnClick();
    void HellModeFreeChallengeAgainBtnClick();
    bool RetryInFlight() const { return retryInFlight_; }

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override { panel.Update(); }
    void DoClose() override { panel.Close(); }

private:
    // Asks for a new match and, with a battle id, restarts in place; one request at a time.
    void Retry(int playType, std::function<void()> beforeRestart, std::function<void()> modeSteps, bool stageMark1);
    void RestartInPlace(const std::function<void()>& modeSteps, bool stageMark1);
    bool retryInFlight_ = false;
};
