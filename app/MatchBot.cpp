#include "app/MatchBot.h"

#include <cstdio>
#include <vector>

#include "engine/Application.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/Transform.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "match/SelectObject.h"

namespace app {

namespace {

constexpr unsigned kTableLayerMask = 1u << 19;
constexpr int kDragSteps = 10;

struct Named {
    const char* name;
    GameType mode;
};
constexpr Named kModes[] = {{"Main", GameType::Main},           {"TodayTopic", GameType::TodayTopic},
                            {"HellMode", GameType::HellMode},   {"UnlimitedTime", GameType::UnlimitedTime},
                            {"FruitsMode", GameType::FruitsMode}, {"ShoesMode", GameType::ShoesMode},
                            {"LipstickMode", GameType::LipstickMode}, {"WFoodMode", GameType::WFoodMode}};

engine::Vector2 ScreenOf(engine::Vector3 world) {
    engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// True when a touch on the object's screen point reaches the object itself.
bool Touchable(SelectObject* o) {
    engine::RaycastHit hit;
    auto ray = engine::Camera::main()->ScreenPointToRay(engine::Vector3(ScreenOf(o->transform()->position())));
    return engine::Physics::Raycast(ray, hit, 1000, kTableLayerMask) && hit.collider &&
           hit.collider->sceneObject() == o->sceneObject();
}

bool Free(const MatchGameController& game, SelectObject* so) {
    return so && !so->isSelected && so != game.selectedObj.get() && so != game.haveobj2.get();
}

// The next move. With slot 1 empty: an object whose partner a finger can also reach (else
// any reachable one) goes to the door. With slot 1 filled: its partner goes to the door
// when reachable; otherwise a reachable object is moved aside (`toDoor` false) to dig.
SelectObject* NextObject(MatchGameController& game, bool& toDoor) {
    std::vector<SelectObject*> reachable;
    for (auto& o : game.activeObjectsList) {
        if (!o || !o->activeInHierarchy()) continue;
        auto* so = o->GetComponent<SelectObject>();
        if (Free(game, so) && Touchable(so)) reachable.push_back(so);
    }
    toDoor = true;
    if (SelectObject* first = game.selectedObj.get()) {
        for (SelectObject* so : reachable)
            if (so->objectId == first->objectId) return so;
        toDoor = false;
        return reachable.empty() ? nullptr : reachable[reachable.size() / 2];
    }
    for (SelectObject* a : reachable)
        for (SelectObject* b : reachable)
            if (a != b && a->objectId == b->objectId) return a;
    return reachable.empty() ? nullptr : reachable.front();
}

void Touch(engine::TouchPhase phase, engine::Vector2 at) {
    engine::Input::QueueMousePosition(at);
    engine::Input::QueueTouch(0, phase, at);
}

}  // namespace

std::optional<GameType> MatchBot::ParseMode(const std::string& name) {
    for (const Named& m : kModes)
        if (name == m.name) return m.mode;
    return std::nullopt;
}

const char* MatchBot::ModeName(GameType mode) {
    for (const Named& m : kModes)
        if (mode == m.mode) return m.name;
    return "None";
}

bool MatchBot::Step() {
    MatchGameController* game = MatchGameController::Instance();
    if (!game || game->outcome() != 0) return false;
    ++frames_;
    // A revive offer waits for a player's answer; the bot leaves it, so the match stands.
    if (game->resurrectionUsed && game->isStop && game->currentTime < 1) return false;
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    switch (phase_) {
        case Phase::Pick: {
            if (game->haveobj2 || game->kaishibianxiao || game->isStop || !engine::Camera::main()) {
                wait_ = 5;
                return true;
            }
            bool toDoor = true;
            SelectObject* next = NextObject(*game, toDoor);
            if (!next) {
                wait_ = 10;
                return true;
            }
            const engine::Vector2 from = ScreenOf(next->transform()->position());
            fromX_ = from.x;
            fromY_ = from.y;
            // Moved aside: to the far side of the table, alternating left and right.
            aside_ = !toDoor;
            if (aside_) {
                const engine::Vector3 door = game->doorPos ? game->doorPos->position() : engine::Vector3{};
                const engine::Vector3 spot = door + engine::Vector3{(digs_++ % 2 == 0) ? -5.0f : 5.0f, 0, 14};
                const engine::Vector2 at = ScreenOf(spot);
                toX_ = at.x;
                toY_ = at.y;
            }
            Touch(engine::TouchPhase::Began, from);
            engine::Input::QueueMouseButton(0, true);
            phase_ = Phase::Press;
            wait_ = 2;
            step_ = 0;
            return true;
        }
        case Phase::Press:
            phase_ = Phase::Drag;
            return true;
        case Phase::Drag: {
            if (!game->doorPos) {
                phase_ = Phase::Release;
                return true;
            }
            const engine::Vector2 from{fromX_, fromY_};
            const engine::Vector2 to = aside_ ? engine::Vector2{toX_, toY_} : ScreenOf(game->doorPos->position());
            ++step_;
            Touch(engine::TouchPhase::Moved, from + (to - from) * (static_cast<float>(step_) / kDragSteps));
            wait_ = 1;
            if (step_ >= kDragSteps) {
                phase_ = Phase::Hold;
                wait_ = 10;
            }
            return true;
        }
        case Phase::Hold:
            phase_ = Phase::Release;
            return true;
        case Phase::Release: {
            const engine::Vector2 to = aside_             ? engine::Vector2{toX_, toY_}
                                       : game->doorPos ? ScreenOf(game->doorPos->position())
                                                       : engine::Vector2{fromX_, fromY_};
            Touch(engine::TouchPhase::Ended, to);
            engine::Input::QueueMouseButton(0, false);
            phase_ = Phase::Pick;
            wait_ = 2;
            return true;
        }
    }
    return true;
}

MatchBot::Report MatchBot::Result() const {
    Report r;
    r.frames = frames_;
    MatchGameController* game = MatchGameController::Instance();
    if (!game) return r;
    r.outcome = game->outcome() == 1 ? "victory" : game->outcome() == 2 ? "failure" : "undecided";
    r.score = MatchGameController::gameType == GameType::UnlimitedTime
                  ? static_cast<int>(game->unlimitedTimeTotalScore * 10)
                  : game->levelScore;
    r.combos = game->player1lianjiMax;
    r.useTimeMs = game->UseTimeMs();
    r.reviveOffered = game->resurrectionUsed;
    return r;
}

MatchBot::Report MatchBot::Play(int maxFrames) {
    for (int i = 0; i < maxFrames && Step(); ++i) engine::Application::RunFrames(1);
    return Result();
}

std::string MatchBot::Format(GameType mode, unsigned seed, const Report& r) {
    return engine::Format("match {0} seed {1}: {2} score {3} combos {4} useTimeMs {5} frames {6}{7}", ModeName(mode),
                          seed, r.outcome, r.score, r.combos, r.useTimeMs, r.frames,
                          r.reviveOffered ? " (revive offered)" : "");
}

}  // namespace app
