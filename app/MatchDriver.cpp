#include "app/MatchDriver.h"

#include <memory>

#include "core/AppManager.h"
#include "core/StateManager.h"
#include "engine/Random.h"
#include "match/MatchGameController.h"

namespace app {

MatchDriver::MatchDriver(GameType mode, unsigned seed, std::function<void(const std::string&)> print)
    : mode_(mode), seed_(seed), print_(std::move(print)) {}

void MatchDriver::Enter() {
    entered_ = true;
    MatchGameController::gameType = mode_;
    AppManager::curGameType = mode_;
    // The match's own draws start from the seed, whatever the boot drew before.
    engine::Random::InitState(static_cast<int>(seed_));
    auto param = std::make_shared<KStore::GameStateParam>();
    param->OnUIOpenComplete = [this] {
        MatchGameController* game = MatchGameController::Instance();
        if (!game) return;
        game->SetUpMatch();
        setUp_ = true;
    };
    KStore::StateTransform::TransformState(KStore::StateDefine::GAME_STATE, param);
    print_(std::string("match: entering ") + MatchBot::ModeName(mode_));
}

bool MatchDriver::Observe() {
    if (done_) return true;
    using KStore::StateDefine;
    if (!entered_) {
        const bool inMenu = KStore::StateManager::HasInstance() &&
                            KStore::StateManager::Instance().GetStateType() == StateDefine::MAIN_STATE &&
                            !KStore::StateTransform::IsTransform();
        if (inMenu) Enter();
        return false;
    }
    if (!setUp_) return false;
    if (bot_.Step()) return false;
    Finish();
    return true;
}

void MatchDriver::Finish() {
    if (done_) return;
    done_ = true;
    if (!setUp_) {
        print_(std::string("match ") + MatchBot::ModeName(mode_) + ": never started (the boot did not reach the menu)");
        return;
    }
    const MatchBot::Report r = bot_.Result();
    decided_ = r.outcome == "victory" || r.outcome == "failure";
    print_(MatchBot::Format(mode_, seed_, r));
}

}  // namespace app
