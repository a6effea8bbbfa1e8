#pragma once
// The daily topic contest's screens: the camp choice of the day, the topic's main screen
// (both camps' dish counts, the tug-of-war bar, the dishes each camp cooked, the play
// button) and the popup that names the camp the server gave the player.
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class SceneObject;
class Text;
class VerticalLayoutGroup;
}  // namespace engine

class UIMatchSelectCamp : public SingletonUI<UIMatchSelectCamp> {
public:
    UIMatchSelectCamp();

    engine::Ref<engine::Button> CloseBtn, JoinBtn, GiveUpBtn, Camp1ChoiceBtn, Camp2ChoiceBtn;
    engine::Ref<engine::Image> Camp1Image, Camp2Image;
    engine::Ref<engine::Text> Camp1Text, Camp2Text, TimeRemainingText, Camp1ChoiceBtnText, Camp2ChoiceBtnText,
        JoinBtnText, Title, Rule1Text, Rule2Text, Tips;
    // The camp the join button sends.
    int campNum = 1;
    // The player is sending the join (one at a time).
    bool joining = false;

    void RefreshChosen();
    void ChooseCamp(int camp);
    void JoinBtnClick();
    // "{0}时{1}分{2}秒" left until local midnight.
    static std::string TimeRemaining(int hour, int minute, int second);

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;
};

class UIMatchTeamAllocation : public SingletonUI<UIMatchTeamAllocation> {
public:
    UIMatchTeamAllocation();

    engine::Ref<engine::Button> CloseBtn, ConfirmBtn;
    engine::Ref<engine::Image> Camp1Image, Camp2Image, ColorImage;
    engine::Ref<engine::Text> Tips, CampName, Title;

    void InterfaceRefresh(const std::string& tips, const std::string& campName);

    void DoStart() override;
    void OnEventListen() override;
};

class UIMatchTodayTopicMain : public SingletonUI<UIMatchTodayTopicMain> {
public:
    UIMatchTodayTopicMain();

    engine::Ref<engine::Button> PlayBtn, SettingBtn, ReturnBtn;
    engine::Ref<engine::Text> MyCampText, Camp1Text, Camp2Text, Camp1Num, Camp2Num, ChallengeNum1, ChallengeNum2,
        TopicTips;
    engine::Ref<engine::RectTransform> ContentSpacer;
    engine::Ref<engine::VerticalLayoutGroup> VerticalLayout;
    engine::Ref<engine::ScrollRect> ShopScrollView;
    engine::Ref<engine::SceneObject> TeamASkin, TeamBSkin, IAddSkin;
    engine::Ref<engine::Image> ScoreImage;

    engine::Ref<engine::SceneObject> myAddSkin;
    bool haveMyAddFood = false;
    bool isteamBNum3 = false;

    // The dish count as shown: clamped to 0..99,999 and followed by "菜".
    static std::string DishCount(int count);
    // The bar's fill for the two camps' passes: a half when both are 0.
    static float BarFill(int team1, int team2);

    void CloseBtnClick() { Close(); }

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;

private:
    void BuildRows(bool campA);
    void LayOutScroll();
};
