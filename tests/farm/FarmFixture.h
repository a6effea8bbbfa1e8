#pragma once
// Boots the farm from its start scene headless on the fixed step, with the wall clock set
// by the test, and drives touches through the engine's input.
#include <filesystem>
#include <string>

#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "farm/GameManager.h"
#include "farm/MapMaker.h"
#include "tests/farm/FarmClock.h"
#include "tests/support/LogTest.h"
#include "ui/UIManager.h"

namespace farmtest {

class FarmTest : public engine::testing::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        clock.Set(0);  // the runtime reset above let the clock go
        dir_ = std::filesystem::temp_directory_path() /
               ("farm-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::Paths::SetPersistentDataDir(dir_);
        engine::Screen::SetResolution(720, 1280);
    }
    void TearDown() override {
        LogTest::TearDown();
        engine::Paths::ResetOverrides();
        std::filesystem::remove_all(dir_);
    }
    // Loads the farm's start scene and runs until "Main" shows with its two screens.
    bool Boot(const char* scene = "FarmStart") {
        if (engine::SceneManager::LoadScene(scene)->failed()) return false;
        Frames(10);
        return engine::SceneManager::GetActiveScene().name() == "Main";
    }
    Game::Map::MapMaker& Map() const { return *Game::Map::MapMaker::Instance(); }
    Game::Map::GridPoint& Cell(int c, int r) const { return *Map().gridPoints[c][r]; }
    // The screen point of a world position through the farm camera.
    static engine::Vector2 ScreenOf(engine::Vector3 world) {
        engine::Vector3 s = Manager::GameManager::Instance()->mainCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    engine::Vector2 ScreenOfCell(int c, int r) const { return ScreenOf(Cell(c, r).transform()->position()); }
    // The screen point of a UI element through the front UI camera.
    static engine::Vector2 ScreenOfUI(const engine::Transform* t) {
        engine::Camera* cam = UIManager::Instance()->UICamera_MainFront();
        engine::Vector3 p = t->position();
        if (!cam) return {p.x, p.y};
        engine::Vector3 s = cam->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // A touch along the points: down at the first, one frame per later point, up at the last.
    void Swipe(std::initializer_list<engine::Vector2> points, int finger = 0) {
        bool first = true;
        engine::Vector2 last{};
        for (engine::Vector2 p : points) {
            engine::Input::QueueTouch(finger, first ? engine::TouchPhase::Began : engine::TouchPhase::Moved, p);
            Frames(1);
            first = false;
            last = p;
        }
        engine::Input::QueueTouch(finger, engine::TouchPhase::Ended, last);
        Frames(2);
    }
    void Tap(engine::Vector2 p) { Swipe({p}); }
    // Seconds of frames on the fixed step.
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

    WallClock clock;

private:
    std::filesystem::path dir_;
};

}  // namespace farmtest
