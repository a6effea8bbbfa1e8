#pragma once
// The stages of a match: stage 0 warm-up, stage 1 the real stage. Turns a stage number and
// the mode into the controller's pair count, clock and switches.
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"

class MatchGameController;

// One stage record, placed on the level manager in the scene.
struct LevelSet {
    bool isTutorial = false;
    bool timerActive = true;
    bool booster1Active = true;
    bool booster2Active = true;
    int LevelNumber = 0;
    int LevelTime = 0;
    int PairNumber = 0;
};

class MatchLevelManager : public engine::Behaviour {
public:
    engine::Ref<MatchGameController> game;
    int levelNumber = 0;
    std::vector<LevelSet> levelSet;

    void SetLevel(int number);
    void IncreaseLevelNumber() { ++levelNumber; }
    void SetLevelNumber(int number) { levelNumber = number; }
    void SetLevelAuto();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    // The record of stage `number`, or none (logged) when the scene holds none.
    const LevelSet* Record(int number) const;
};
