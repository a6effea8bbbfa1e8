#pragma once
// The ranking list screens: the day's province ranking with the player's own province, and
// the unlimited-time score ranking with the player's own entry.
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class UIMatchRanking : public SingletonUI<UIMatchRanking> {
public:
    UIMatchRanking();

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::SceneObject> Panel, MyRanking;

    void DoStart() override;
    void OnEventListen() override;
};

// One row of the unlimited-time ranking.
class UnlimitedTimeRankObj : public engine::Behaviour {
public:
    engine::Ref<engine::Text> rankNum, player_Name, score;
    engine::Ref<engine::Image> rankIcon, rankIcon2, headPortrait;

    void SetInformation(int rankNum, const std::string& player_Name, float score, const std::string& avatarUrl,
                        int32_t uid);
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIMatchUnlimitedTimeRanking : public SingletonUI<UIMatchUnlimitedTimeRanking> {
public:
    UIMatchUnlimitedTimeRanking();

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<UnlimitedTimeRankObj> UnlimitedTimeRankObjTemplate;
    engine::Ref<engine::SceneObject> MyRanking;
    engine::Ref<engine::Image> HeadPortrait;
    engine::Ref<engine::Text> MyName, MyScore, MyRank, Title;

    void SetMyRank(int myRank, const std::string& myName, float myScore, const std::string& headPortrait);
    // "#0.0" of a shown score.
    static std::string ScoreText(float score);

    void DoStart() override;
    void OnEventListen() override;
    void DoClose() override;

private:
    engine::Routine BuildRows();
};

namespace RankingText {
// A name of another player as shown: capped and with its rich-text markup kept from acting.
std::string ShownName(const std::string& name);
// Whether a portrait text gets a picture: every text that is not a web address names a
// built-in portrait (empty or unknown: portrait 1); of web addresses only https ones are
// fetched, a plain http one shows none.
bool FetchablePortrait(const std::string& url);
}  // namespace RankingText
