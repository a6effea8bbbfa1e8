// The warm-up stage played through the real input path: touch an object through the camera
// ray, drag it over the door, let go; the door pairs, fuses and the stage changes.
#include <algorithm>

#include "MatchFixture.h"
#include "engine/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace matchtest {
namespace {

using engine::Vector2;
using engine::Vector3;

Vector2 ScreenOf(Vector3 world) {
    Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// True when a touch on the object's screen point reaches the object itself.
bool Touchable(SelectObject* o) {
    engine::RaycastHit hit;
    auto ray = engine::Camera::main()->ScreenPointToRay(Vector3(ScreenOf(o->transform()->position())));
    return engine::Physics::Raycast(ray, hit, 1000, 1u << 19) && hit.collider &&
           hit.collider->sceneObject() == o->sceneObject();
}

class PlayTest : public MatchTest {
protected:
    // The next object to bring to the door: the partner of slot 1's object, or any free one.
    SelectObject* NextObject() {
        for (auto& o : game->activeObjectsList) {
            if (!o || !o->activeInHierarchy()) continue;
            auto* so = o->GetComponent<SelectObject>();
            if (so->isSelected || so == game->selectedObj.get()) continue;
            if (game->selectedObj && so->objectId != game->selectedObj->objectId) continue;
            if (Touchable(so)) return so;
        }
        return nullptr;
    }

    void DragIntoTheDoor(SelectObject* so) {
        Vector2 from = ScreenOf(so->transform()->position());
        engine::Input::QueueMousePosition(from);
        engine::Input::QueueTouch(0, engine::TouchPhase::Began, from);
        engine::Input::QueueMouseButton(0, true);
        Frames(3);
        Vector2 to = ScreenOf(game->doorPos->position());
        for (int i = 1; i <= 10; ++i) {
            Vector2 at = from + (to - from) * (static_cast<float>(i) / 10);
            engine::Input::QueueMousePosition(at);
            engine::Input::QueueTouch(0, engine::TouchPhase::Moved, at);
            Frames(2);
        }
        Frames(10);
        engine::Input::QueueTouch(0, engine::TouchPhase::Ended, to);
        engine::Input::QueueMouseButton(0, false);
        Frames(2);
    }

    struct Run {
        int frames, moves, score;
        float x, z;  // where the last real-stage object came to rest
    };

    // Plays the warm-up through the input path; frames and moves it took.
    Run PlayWarmUp() {
        game->SetUpMatch();
        Frames(100);  // the pairs land
        const int start = engine::Time::frameCount();
        int moves = 0;
        while (game->lman->levelNumber == 0 && moves < 40) {
            SelectObject* next = NextObject();
            if (!next) {
                Frames(20);
                ++moves;
                continue;
            }
            DragIntoTheDoor(next);
            ++moves;
            engine::Ref<SelectObject> moved(next);
            RunUntil([&] { return !moved || moved->isSelected || game->kaishibianxiao; }, 60);
            RunUntil([&] { return !game->haveobj2 && !game->kaishibianxiao; }, 100);
        }
        RunUntil([&] { return !game->inZhuanChang; }, 200);
        Frames(100);
        Run r{engine::Time::frameCount() - start, moves, game->levelScore, 0, 0};
        if (!game->activeObjectsList.empty() && game->activeObjectsList.back()) {
            auto p = game->activeObjectsList.back()->transform()->position();
            r.x = p.x;
            r.z = p.z;
        }
        return r;
    }
};

TEST_F(PlayTest, TheWarmUpStageIsClearedByDraggingPairsIntoTheDoor) {
    const Run first = PlayWarmUp();
    const int moves = first.moves;
    EXPECT_EQ(game->lman->levelNumber, 1) << "pairs scored " << game->levelScore << " in " << moves << " moves";
    EXPECT_LE(moves, 20);  // two drops a pair, and a few that missed the door
    EXPECT_EQ(game->pairGenNumber, 30);
    EXPECT_EQ(std::count(vibrations.begin(), vibrations.end(), 50), 5);  // one per fusion
    EXPECT_EQ(hud->levels, (std::vector<int>{1, 2}));

    // The same seed plays the same game: frames, moves and where the objects come to rest.
    engine::Runtime::Reset();
    Boot();
    const Run second = PlayWarmUp();
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.moves, first.moves);
    EXPECT_EQ(second.score, first.score);
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.z, first.z);
}

}  // namespace
}  // namespace matchtest
