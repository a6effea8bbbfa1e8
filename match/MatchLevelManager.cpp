/*
 * Writes a stage's pair count, switches and time straight into the match controller's fields.
 * SetLevel picks its numbers by mode and stage, from constants, config row 1, the PVP level table
 * or the records in levelSet. SetLevelAuto uses only the record at levelNumber. Both add the
 * stage's time to the clock already running, so a second call for the same stage adds that time
 * again, except in PVP, where SetLevel overwrites the sum. Both find their record through Record,
 * where null means that there is no such stage.
 */
#include "match/MatchLevelManager.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "tables/CSVTables.h"

ENGINE_REGISTER_COMPONENT(MatchLevelManager);

// Each field of the records goes to the visitor as its own list. The lists are filled from
// levelSet first, and levelSet is then rebuilt from whatever they hold after the visit, so the
// same code serves a visitor that reads and one that writes.
void MatchLevelManager::VisitFields(engine::FieldVisitor& v) {
    v.Field("game", game);
    v.Field("levelNumber", levelNumber);
    // The stage records as parallel lists, one entry per stage.
    std::vector<bool> tutorial, timer, b1, b2;
    std::vector<int> numbers, times, pairs;
    for (const auto& s : levelSet) {
        tutorial.push_back(s.isTutorial);
        timer.push_back(s.timerActive);
        b1.push_back(s.booster1Active);
        b2.push_back(s.booster2Active);
        numbers.push_back(s.LevelNumber);
        times.push_back(s.LevelTime);
        pairs.push_back(s.PairNumber);
    }
    v.Field("isTutorial", tutorial);
    v.Field("timerActive", timer);
    v.Field("booster1Active", b1);
    v.Field("booster2Active", b2);
    v.Field("LevelNumber", numbers);
    v.Field("LevelTime", times);
    v.Field("PairNumber", pairs);
    size_t n = std::max({tutorial.size(), timer.size(), numbers.size(), times.size(), pairs.size()});
    // Every record goes back to its defaults before the lists are copied in, so an entry missing
    // from a shorter list keeps its default. With three numbers and two times, record 2 gets its
    // LevelNumber but LevelTime 0.
    levelSet.assign(n, LevelSet{});
    for (size_t i = 0; i < n; ++i) {
        auto& s = levelSet[i];
        if (i < tutorial.size()) s.isTutorial = tutorial[i];
        if (i < timer.size()) s.timerActive = timer[i];
        if (i < b1.size()) s.booster1Active = b1[i];
        if (i < b2.size()) s.booster2Active = b2[i];
        if (i < numbers.size()) s.LevelNumber = numbers[i];
        if (i < times.size()) s.LevelTime = times[i];
        if (i < pairs.size()) s.PairNumber = pairs[i];
    }
}

// Looks up by position in levelSet; the record's own LevelNumber field is not compared. The
// pointer leads into the vector, so it must not be kept across a VisitFields call, which refills
// levelSet.
const LevelSet* MatchLevelManager::Record(int number) const {
    if (number >= 0 && static_cast<size_t>(number) < levelSet.size()) return &levelSet[static_cast<size_t>(number)];
    engine::Log::Error(engine::Format("MatchLevelManager: no stage record {0}", number));
    return nullptr;
}

void MatchLevelManager::SetLevel(int number) {
    MatchGameController* g = game.get();
    if (!g) {
        engine::Log::Error("MatchLevelManager: no controller");
        return;
    }
    const GameType mode = MatchGameController::gameType;
    auto config = CSVGame_config::GetGame_config(1);
    const LevelSet* record = Record(number);

    // 1. Pairs.
    if (number == 0) {
        // A mode without a case here keeps the pairGenNumber it had, and so do the two modes that
        // read the config when row 1 is missing.
        switch (mode) {
            case GameType::Main: case GameType::TodayTopic: case GameType::FruitsMode:
            case GameType::ShoesMode: case GameType::LipstickMode: case GameType::WFoodMode:
                g->pairGenNumber = 5;
                break;
            case GameType::HellMode:
                if (config) g->pairGenNumber = config->hell_modelv1_num();
                break;
            case GameType::UnlimitedTime:
                if (config) g->pairGenNumber = config->UnlimitedTimeV1_num();
                break;
            default:
                break;
        }
    } else if (number == 1) {
        if (config) {
            switch (mode) {
                case GameType::Main: case GameType::TodayTopic: g->pairGenNumber = config->model_num(); break;
                case GameType::HellMode: g->pairGenNumber = config->hell_modelv2_num(); break;
                case GameType::UnlimitedTime: g->pairGenNumber = config->UnlimitedTimeV2_num(); break;
                case GameType::FruitsMode: g->pairGenNumber = config->fruitsMode_modelNum(); break;
                case GameType::ShoesMode: g->pairGenNumber = config->shoesMode_modelNum(); break;
                case GameType::LipstickMode: g->pairGenNumber = config->lipstickMode_modelNum(); break;
                case GameType::WFoodMode: g->pairGenNumber = config->WFoodMode_modelNum(); break;
                default: break;
            }
        }
        // Stands outside the config check because the PVP count comes from another table, by the
        // row id kept in pvpLevelExcelId.
        if (mode == GameType::PVPMode) {
            if (auto level = CSVPvp_level::GetPvp_level(MatchServices::Instance().pvpLevelExcelId))
                g->pairGenNumber = level->model_num();
        }
    } else if (record) {
        g->pairGenNumber = record->PairNumber;
    }

    // 2. Switches.
    if (record) {
        g->isTutorial = record->isTutorial;
        g->isTimerOn = record->timerActive;
    }

    // 3. Clock: added to, not set.
    if (number == 0) {
        // UnlimitedTime and PVPMode add nothing here. From stage 1 on, the time comes from the
        // record: a clock at 20 and a LevelTime of 60 give 80.
        if (config) {
            switch (mode) {
                case GameType::Main: case GameType::TodayTopic: g->currentTime += config->game_time(); break;
                case GameType::HellMode: g->currentTime += config->hell_mode_time(); break;
                case GameType::FruitsMode: g->currentTime += config->fruitsMode_gameTime(); break;
                case GameType::ShoesMode: g->currentTime += config->shoesMode_gameTime(); break;
                case GameType::LipstickMode: g->currentTime += config->lipstickMode_gameTime(); break;
                case GameType::WFoodMode: g->currentTime += config->WFoodMode_gameTime(); break;
                default: break;
            }
        }
    } else if (record) {
        g->currentTime += record->LevelTime;
    }

    // 4. Reference length.
    if (const LevelSet* first = Record(0)) g->allTime = first->LevelTime;

    // 5. PVP plays its own time.
    if (mode == GameType::PVPMode) {
        // Replaces the sum from step 3, with 900 when the config row is missing. Setting allTime
        // to the same value makes allTime - currentTime start at 0; the give-up popup reports that
        // difference as the time played, so 900 - 840 gives 60.
        g->currentTime = config ? config->pvpMode_gameTime() : 900;
        g->allTime = g->currentTime;
    }

    // 6.
    g->levelTime = g->currentTime;
    engine::Log::Info(engine::Format("游戏时间：{0}", g->levelTime));
    g->noNeedToGen = false;
}

// Asks neither the mode nor the config. levelNumber must be set beforehand through SetLevelNumber
// or IncreaseLevelNumber, as SetLevel does not move it. Without a controller or a record nothing
// is changed.
void MatchLevelManager::SetLevelAuto() {
    MatchGameController* g = game.get();
    const LevelSet* record = Record(levelNumber);
    if (!g || !record) return;
    g->pairGenNumber = record->PairNumber;
    g->isTutorial = record->isTutorial;
    g->isTimerOn = record->timerActive;
    g->currentTime += record->LevelTime;
    engine::Log::Info(engine::Format("游戏22时间：{0}", g->levelTime));
}
