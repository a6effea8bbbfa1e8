#pragma once
// Base of tests that use the engine: the runtime is reset before and after each test
// (scenes, objects, routines, singletons, clocks, registered services), and the frame
// loop runs on the fixed step of 0.02 s.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Runtime.h"

namespace engine::testing {

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Runtime::Reset(); }
    void TearDown() override { engine::Runtime::Reset(); }

    // Runs `count` frames on the fixed step.
    static void Frames(int count = 1) { engine::Application::RunFrames(count); }
};

}  // namespace engine::testing
