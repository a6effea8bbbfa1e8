#pragma once
// The player's card: portrait, nickname, trophies, the segment ladder with the player's
// segment, and the lifetime statistics of every mode.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class ScrollRect;
class Text;
}  // namespace engine

// One segment badge of the ladder.
class pvpRankObj : public engine::Behaviour {
public:
    engine::Ref<engine::Text> trophyNum;
    engine::Ref<engine::Image> pvpRankIcon;

    void ShowInfo(const std::string& sprite, const std::string& trophy);
    void VisitFields(engine::FieldVisitor& v) override;
};

// The ladder's badges in segment order (badge i is segment row 1001 + i).
class pvpRankCtr : public engine::Behaviour {
public:
    std::vector<engine::Ref<pvpRankObj>> pvpRankObjs;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The progress images between neighbouring badges (image i between badge i and i + 1).
class trophyProgressCtr : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Image>> trophyProgress;
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIMatchPersonalData : public SingletonUI<UIMatchPersonalData> {
public:
    UIMatchPersonalData();

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Image> playerIcon, playerpvpRankIcon;
    engine::Ref<engine::Text> playerName, jiangBeiNum, passCountCommon, passCountTopic, passCountHell, passCountFruits,
        passCountShoes, passCountLipstick, passCountUnlimitedTime, passCounWFood, unlimitedTimeInRankCount,
        unlimitedTimeMaxScore, pvpNumAllPlay, pvpNumAllWin, pvpAbilitySpeed;
    engine::Ref<pvpRankCtr> Layout;
    engine::Ref<engine::ScrollRect> ScrollRect;
    engine::Ref<trophyProgressCtr> trophyProgressCtrl;
    int myTrophyRank = 0;

    // The ladder's scroll position for a segment (0 for none).
    static float LadderScroll(int trophyRank);
    // The win rate text: "#0.0" and "%", 0 without a game.
    static std::string WinRate(int wins, int plays);

    void DoStart() override;
    void OnEventListen() override;

private:
    void ShowPortrait();
    void ShowLadder();
};
