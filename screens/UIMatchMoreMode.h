#pragma once
// The more-modes screen: a scrolling list of five mode cards (hell, unlimited time, western
// food, shoes, fruits), each with its title, info line, rule lines and a play button whose
// look tells the card's state today (locked, open, cleared with the countdown to the next
// reset of the server's day, out of plays). Each start keeps one request in flight.
#include <string>
#include <vector>

#include "core/GameType.h"
#include "engine/DateTime.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
class VerticalLayoutGroup;
}  // namespace engine

class MatchModeObj : public engine::Behaviour {
public:
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Text> title, info, explain, playBtnStrenthCount, PlayConsume, TimeRemaining;
    engine::Ref<engine::Button> playBtn, freePlayBtn, UnlockBtn, rankingListBtn, tipsBtn;
    engine::Ref<engine::SceneObject> grayImage, advImage, isNewObj;
    bool isUpdateRemaining = false;
    bool isRemainingTimeInit = false;
    bool isFruitsMode = false;
    // The next 00:00 of UTC+8 on the server's clock (a UTC instant), and the seconds left to it.
    engine::DateTime nextZeroTime;
    float remainingTime = 0;
    std::vector<std::string> ruleLines;

    // Child `i` of the play button (none when missing).
    engine::SceneObject* PlayChild(int i) const;
    void RemainingTimeInit();
    void CountRemaing();
    void StopCountdown() { isUpdateRemaining = false; }

    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIMatchMoreMode : public SingletonUI<UIMatchMoreMode> {
public:
    UIMatchMoreMode();
    engine::Ref<engine::Button> Backbtn, TipsBackBtn;
    engine::Ref<engine::RectTransform> MoreModeScrollRoot;
    engine::Ref<engine::Transform> Content, explainContent;
    engine::Ref<engine::SceneObject> modeObj, ExplainObj, tipsMaskBG;
    engine::Ref<MatchModeObj> hellModeObjClass, unlimitedObjClass, fruitsModeObjClass, shoesModeObjClass,
        WFoodModeObjClass;
    std::vector<engine::Ref<engine::Text>> explainObjList;
    bool isInit = false;
    bool startInFlight = false;
    static constexpr const char* sapce = "<size=26> </size>";
    engine::Vector3 isNewPos{-324, 126, 0};

    void InitData();
    void RefreshMoreMode(bool forceInit);
    void RefreshUnlimitedTimeBtn(bool forceRemaining);
    void RefreshHellModePlayBtn();
    void RefreshModePlayBtn(GameType mode, bool forceInit);
    void EnterUnlimitedTimeGame();
    void OpenTips(const std::vector<std::string>& lines);

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs&) override;

    // The card of a mode (none for a mode without card).
    MatchModeObj* CardOf(GameType mode) const;

private:
    MatchModeObj* MakeCard(const char* const* chars, int count, int infoId, int rulesId);
    void BuildModeCard(GameType mode);
    void ModeClick(GameType mode);
    void UnlimitedClick();
};
