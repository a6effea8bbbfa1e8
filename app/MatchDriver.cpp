#include "app/MatchDriver.h"

#include <chrono>
#include <memory>

#include "core/AppManager.h"
#include "core/AudioCtr.h"
#include "core/StateManager.h"
#include "engine/DateTime.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/MatchSetUps.h"
#include "screens/UIMatchMain.h"
#include "screens/UIStartLoading.h"

namespace app {

MatchDriver::MatchDriver(GameType mode, unsigned seed, std::function<void(const std::string&)> print, bool useProps)
    : mode_(mode), seed_(seed), print_(std::move(print)), useProps_(useProps), bot_(useProps) {}

std::optional<int> MatchDriver::PlayType(GameType mode) {
    if (mode == GameType::None || mode == GameType::PVPMode) return std::nullopt;
    return MatchSetUps::PlayTypeOf(mode);
}

// The level set-up the mode's own starting screen hands the game state: the level-start
// popup's (its plain panel for a new player, its prop panel when the player took the
// firecracker there), the hell popup's or the more-modes screen's unlimited-time entry.
void MatchDriver::SetUpAsItsScreen(GameType mode, bool fromPropPanel) {
    switch (mode) {
        case GameType::HellMode: MatchSetUps::SetUpHell(); return;
        case GameType::UnlimitedTime: MatchSetUps::SetUpUnlimitedTime(); return;
        case GameType::FruitsMode: case GameType::ShoesMode: case GameType::LipstickMode: case GameType::WFoodMode:
            if (fromPropPanel) {
                MatchSetUps::SetUpB(mode);
                return;
            }
            break;
        default: break;
    }
    if (const std::optional<int> playType = PlayType(mode)) MatchSetUps::SetUpA(*playType);
}

// As a mode's play button does: the match is entered only with the battle id the server
// answers, which the match's result report carries.
void MatchDriver::RequestStart() {
    requested_ = true;
    const std::optional<int> playType = PlayType(mode_);
    auto fail = [this](const std::string& why) {
        startFailed_ = done_ = true;
        print_(std::string("match ") + MatchBot::ModeName(mode_) + ": error: " + why);
    };
    if (!playType) {
        fail("the mode has no play type for the start request");
        return;
    }
    print_(std::string("match: starting ") + MatchBot::ModeName(mode_) + " (play type " +
           std::to_string(*playType) + ")");
    std::weak_ptr<MatchDriver*> alive = self_;
    GameSystem::Instance().SendMessage_GameStart(*playType, [alive, fail](const std::optional<std::string>& battleId) {
        auto self = alive.lock();
        if (!self) return;
        if (battleId && !battleId->empty()) (*self)->Enter();
        else fail("the server gave no battle id for the match start");
    });
}

void MatchDriver::Enter() {
    entered_ = true;
    // The match's music track, as every match start selects it.
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetBgMusic(1);
    MatchGameController::gameType = mode_;
    AppManager::curGameType = mode_;
    // The match's own draws start from the seed, whatever the boot drew before.
    engine::Random::InitState(static_cast<int>(seed_));
    wallAtEntry_ = engine::DateTime::UtcNow().Ticks();
    gameAtEntry_ = engine::Time::realtimeSinceStartupAsDouble();
    FollowGameClock();
    // The firecracker the player earned on the level-start popup, read at the set-up (hell
    // starts from its own popup, which offers none).
    if (useProps_ && mode_ != GameType::HellMode) PlayeData::Instance().HaveBaoZhuProp = 1;
    if (mode_ == GameType::UnlimitedTime) {
        // What the more-modes screen's entry does before it changes state.
        PlayerSystem::Instance().Save(PlayerSystem::UnlimitedTimePlayCount_Name, "0");
        MatchServices::Instance().sendAnalytics("TimeFree_condition", 0);
    }
    auto param = std::make_shared<KStore::GameStateParam>();
    param->OnUIOpenComplete = [this] {
        if (!MatchGameController::Instance()) return;
        SetUpAsItsScreen(mode_, useProps_);
        setUp_ = true;
        setUpAt_ = engine::Time::timeAsDouble();
    };
    KStore::StateTransform::TransformState(KStore::StateDefine::GAME_STATE, param);
    print_(std::string("match: entering ") + MatchBot::ModeName(mode_));
}

bool MatchDriver::Observe() {
    if (done_) return true;
    using KStore::StateDefine;
    if (!requested_) {
        // The menu is there for a finger once the start-up screen over it has gone.
        const UIStartLoading* start = UIStartLoading::Instance();
        const bool inMenu = KStore::StateManager::HasInstance() &&
                            KStore::StateManager::Instance().GetStateType() == StateDefine::MAIN_STATE &&
                            !KStore::StateTransform::IsTransform() && (!start || start->IsClose());
        if (inMenu) RequestStart();
        return done_;
    }
    if (!entered_) return done_;  // waiting for the start reply
    FollowGameClock();
    if (!setUp_) return false;
    if (!botDone_) {
        if (bot_.Step()) return false;
        botDone_ = true;
        outcomeAt_ = std::chrono::steady_clock::now();
    }
    // The match has ended: the run goes on while the game leaves it (a result screen or the
    // way back to the menu), for at most a while of game time, and until the server has
    // answered the result report (at most 10 s).
    if (!AtMenu() && ++afterFrames_ < kAfterOutcomeFrames) return false;
    if (GameSystem::Instance().passesInFlight > 0 &&
        std::chrono::steady_clock::now() - outcomeAt_ < std::chrono::seconds(10))
        return false;
    Finish();
    return true;
}

std::optional<double> MatchDriver::playingFor() const {
    if (!setUp_ || botDone_ || done_) return std::nullopt;
    return engine::Time::timeAsDouble() - setUpAt_;
}

bool MatchDriver::AtMenu() {
    using KStore::StateDefine;
    if (!KStore::StateManager::HasInstance() || KStore::StateTransform::IsTransform()) return false;
    const StateDefine state = KStore::StateManager::Instance().GetStateType();
    const UIMatchMain* menu = UIMatchMain::Instance();
    return state != StateDefine::GAME_STATE && menu && !menu->IsClose();
}

void MatchDriver::FollowGameClock() {
    const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - gameAtEntry_;
    const auto ticks = wallAtEntry_ + static_cast<std::int64_t>(elapsed * engine::TimeSpan::TicksPerSecond);
    engine::DateTime::SetFixedNow(engine::DateTime::FromTicks(ticks, engine::DateTimeKind::Utc));
}

void MatchDriver::Finish() {
    if (done_) return;
    done_ = true;
    if (!setUp_) {
        const char* why = !requested_ ? "the boot did not reach the menu"
                          : !entered_ ? "the server's reply to the match start did not come"
                                      : "the match scene was not set up";
        print_(std::string("match ") + MatchBot::ModeName(mode_) + ": never started (" + why + ")");
        return;
    }
    engine::DateTime::SetFixedNow(std::nullopt);
    const MatchBot::Report r = report_ = bot_.Result();
    decided_ = r.outcome == "victory" || r.outcome == "failure" || r.outcome == "gave up";
    std::string line = MatchBot::Format(mode_, seed_, r);
    const GameSystem& games = GameSystem::Instance();
    if (games.passesInFlight > 0) line += ", the result report was not answered";
    else if (games.lastPassAccepted == false)
        line += ", the server refused the result report" +
                (games.lastPassRefusal.empty() ? std::string() : " (" + games.lastPassRefusal + ")");
    if (botDone_ && AtMenu()) line += ", back at the menu";
    print_(line);
}

}  // namespace app
