#pragma once
// A loaded match scene with its controller, the common object set and recording services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RuntimeTest.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Offscreen.h"
#include "engine/render/Animator.h"
#include "engine/render/Screen.h"
#include "match/DragObject.h"
#include "match/GameModelCtr.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"
#include "tests/support/Pictures.h"

namespace matchtest {

struct RecordingHud : MatchHud {
    std::vector<int> levels;
    std::vector<std::string> tips;
    void RefreshLevel(int stage) override { levels.push_back(stage); }
    void ShowComboTip(const std::string& v) override { tips.push_back(v); }
};

struct GamePass {
    bool isWin;
    int useTimeMs;
    int score;
};

class MatchTest : public engine::testing::RuntimeTest {
public:
    void SetUp() override {
        RuntimeTest::SetUp();
        Boot();
    }

    // A fresh match scene with the common object set, seeded.
    void Boot() {
        sounds.clear();
        vibrations.clear();
        screens.clear();
        saved.clear();
        passes.clear();
        engine::Random::InitState(7);
        auto& s = MatchServices::Instance();
        hud = std::make_shared<RecordingHud>();
        s.hud = hud;
        s.playSoundEffect = [this](int id) { sounds.push_back(id); };
        s.vibrate = [this](int ms) { vibrations.push_back(ms); };
        s.openUI = [this](const std::string& screen) {
            screens.push_back(screen);
            return true;
        };
        s.sendGamePass = [this](bool w, int ms, int score) { passes.push_back({w, ms, score}); };
        s.savePlayerData = [this](const std::string& k, const std::string& v) { saved.push_back(k + "=" + v); };
        MatchGameController::gameType = GameType::Main;
        engine::SceneManager::LoadScene("Game");
        auto* controllerObject = engine::SceneObject::Find("Controller");
        ASSERT_NE(controllerObject, nullptr);
        game = controllerObject->GetComponent<MatchGameController>();
        ASSERT_NE(game, nullptr);
        game->objects = ObjectSet("CommonObj");
        ASSERT_EQ(game->objects.size(), 30u);
        Frames(1);  // Start: walls placed, references found
    }

    static std::vector<engine::Ref<engine::SceneObject>> ObjectSet(const std::string& name) {
        auto* t = engine::Template::Resolve("UI/Prefab/GameModelCtrObj/" + name);
        auto* set = t ? t->GetComponent<GameModelCtr>() : nullptr;
        return set ? set->objects : std::vector<engine::Ref<engine::SceneObject>>{};
    }

    // A table object of template `index` at `position`, listed on the table.
    SelectObject* Spawn(size_t index, engine::Vector3 position) {
        auto* o = engine::Instantiate(game->objects[index].get(), position, engine::Quaternion::identity(),
                                      game->objectsParent.get());
        game->activeObjectsList.emplace_back(o);
        return o->GetComponent<SelectObject>();
    }

    // `pairs` pairs of distinct models spread over the table.
    void Table(int pairs) {
        for (int i = 0; i < pairs; ++i)
            for (int k = 0; k < 2; ++k)
                Spawn(static_cast<size_t>(i), engine::Vector3(-3.0f + 0.6f * static_cast<float>(i), 1, k == 0 ? -1.5f : 1.5f));
    }
    // Seconds of game time on the fixed step of 0.02 s.
    static void Seconds(float s) { Frames(static_cast<int>(s * 50 + 0.5f)); }
    // From now on frames are drawn offscreen at a phone's screen size (kShotWidth x
    // kShotHeight); null, with the reason, where no OpenGL context can be made.
    static constexpr int kShotWidth = 360, kShotHeight = 640;
    static engine::gfx::OffscreenBackend* DrawOffscreen(std::string& why) {
        engine::Screen::SetResolution(kShotWidth, kShotHeight);
        auto backend = engine::gfx::OffscreenBackend::Create(&why);
        engine::gfx::OffscreenBackend* gl = backend.get();
        if (gl) engine::Rendering::SetBackend(std::move(backend));
        return gl;
    }
    // The next frame as drawn, also written out for a person to look at.
    static std::shared_ptr<engine::Texture2D> Shot(engine::gfx::OffscreenBackend* gl, const std::string& name) {
        Frames(1);
        auto picture = gl->ReadPixels();
        EXPECT_NE(picture, nullptr);
        if (picture) engine::testing::SavePicture(*picture, name);
        return picture;
    }
    SelectObject* At(size_t i) { return game->activeObjectsList[i]->GetComponent<SelectObject>(); }

    // Frames until the predicate holds (at most `limit`); the number of frames run.
    template <typename Pred>
    int RunUntil(Pred pred, int limit = 500) {
        int n = 0;
        while (!pred() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    MatchGameController* game = nullptr;
    std::shared_ptr<RecordingHud> hud;
    std::vector<int> sounds, vibrations;
    std::vector<std::string> screens, saved;
    std::vector<GamePass> passes;
};

}  // namespace matchtest
