#pragma once
// The main menu, home screen of the menu scene: the date, the player's currencies and
// portrait, the province rank with the scrolling leaderboard of the scene, and the buttons
// to every other part of the game. Its buttons follow the new-player rule, which the bottom
// bar and the level-start popup share (CheckIsNewPlayer).
#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class SceneObject;
class ScrollRect;
class Text;
class Transform;
}  // namespace engine

class UIMatchMain : public SingletonUI<UIMatchMain> {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    using TextRef = engine::Ref<engine::Text>;
    UIMatchMain();

    ButtonRef PlayBtn, NotPlayBtn, HellModeBtn, MoreModeBtn, TodayTopicBtn, ChangeDishesBtn, pvpPlayBtn, segmentBtn,
        RankBtn, SettingBtn, MyPositionBtn, BackToTopBtn, BG_Btn, CreateShortcutBtn, ShareBtn, GameCircleBtn,
        VorelyExchangeBtn, HeadPhotoBtn;
    engine::Ref<engine::SceneObject> Table;
    engine::Ref<engine::RectTransform> DishesList, UI_MatchMainRect, TopiInfo;
    TextRef TitleTime, TitleText, ResetCountdown, skinInfoText, MyRegionalRanking, MyRegionalRanking2, MoneyText,
        ScoreText, DiamondText;
    engine::Ref<engine::Image> skinInfo, Title, HeadPhoto;

    bool canClickRankBtn = true;
    bool canClickChangeDishesBtn = true;
    bool canClickTodayTopicBtn = true;
    float refreshRankTime = 0;
    bool refreshmyRanking = false;
    std::string lastUrl = "null";
    int refreshCount = 0;

    // The new-player rule: novice guide not complete, no main level cleared today, no skin.
    static bool CheckIsNewPlayer();
    // The date header and the buttons that follow the player's progress.
    void RefreshButton();
    void SetSkinInfo(engine::Transform* pos, const std::string& skinName, engine::Vector3 deviation,
                     engine::Vector3 rotation);
    void HideSkinInfo();
    // The leaderboard's scroll position, 1 at the top (1 without a scroll view).
    float ScrollPosition() const;
    void SetScrollPosition(float p);
    // The window of rows a scroll position asks for.
    static std::pair<int, int> RankWindow(float p);
    // The scroll position of the player's province rank.
    static float MyPositionScroll(int provinceRank);
    void ShuaXinRank();
    void RefreshResource();
    void RefreshRankTexts();

    void PlayBtnClick();
    void NotPlayBtnClick();
    void HellModeBtnClick();
    void MoreModeBtnClick();
    void TodayTopicBtnClick();
    void ChangeDishesBtnClick();
    void PvpPlayBtnClick();
    void SegmentBtnClick();
    void RankBtnClick();
    void SettingBtnClick();
    void MyPositionBtnClick();
    void BackToTopBtnClick();
    void BGBtnClick();
    void HeadPhotoBtnClick();
    void ShareBtnClick();
    void CreateShortcutBtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;
    // Closing stops the leaderboard's table fills and forgets their records.
    void DoClose() override;

private:
    void LogNewPlayerInputs() const;
};
