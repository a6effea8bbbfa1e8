#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

class InputTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Runtime::Reset(); }
};

struct KeyState {
    bool down, held, up;
    bool operator==(const KeyState&) const = default;
};

KeyState Back() { return {Input::GetKeyDown(KeyCode::Escape), Input::GetKey(KeyCode::Escape), Input::GetKeyUp(KeyCode::Escape)}; }

}  // namespace

TEST_F(InputTest, AKeyQueuedInAFrameGoesDownNextFrameThenIsHeld) {
    Input::BeginFrame();                      // frame N
    Input::QueueKey(KeyCode::Escape, true);  // during frame N
    EXPECT_EQ(Back(), (KeyState{false, false, false}));
    Input::BeginFrame();  // N+1
    EXPECT_EQ(Back(), (KeyState{true, true, false}));
    Input::BeginFrame();  // N+2
    EXPECT_EQ(Back(), (KeyState{false, true, false}));
    Input::QueueKey(KeyCode::Escape, false);
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{false, false, true}));
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{false, false, false}));

    // A down and an up queued together take one frame each; other keys are not touched.
    Input::QueueKey(KeyCode::Escape, true);
    Input::QueueKey(KeyCode::Escape, false);
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{true, true, false}));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{false, false, true}));
    EXPECT_EQ(Input::QueuedCount(), 0u);
}

TEST_F(InputTest, TouchesFollowTheirFingers) {
    Input::QueueTouch(1, TouchPhase::Began, {10, 10});
    Input::QueueTouch(2, TouchPhase::Began, {50, 60});
    Input::QueueTouch(1, TouchPhase::Moved, {15, 12});  // finger 1 again: next frame
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(50, 60));

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

    Input::QueueTouch(1, TouchPhase::Ended, {16, 12});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(1, 0));
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(0, 0));
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);

    engine::LogCapture capture;
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    EXPECT_TRUE(capture.Has("Input: no touch at index 5"));
}

TEST_F(InputTest, MouseDragTakesOneStepPerFrame) {
    Input::QueueMousePosition({100, 200});
    Input::QueueMouseButton(0, true);
    Input::QueueMousePosition({110, 205});
    Input::QueueMouseButton(0, false);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(100, 200, 0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::BeginFrame();  // the second position waited for this frame, the release with it
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(110, 205, 0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, SensorsAndReset) {
    Input::QueueAcceleration({0, -1, 0.2f});
    Input::QueueGyroRotationRate({0.5f, -0.25f, 0});
    Input::BeginFrame();
    EXPECT_EQ(Input::Acceleration(), Vector3(0, -1, 0.2f));
    EXPECT_EQ(Input::GyroRotationRateUnbiased(), Vector3());  // off
    Input::SetGyroEnabled(true);
    EXPECT_EQ(Input::GyroRotationRateUnbiased(), Vector3(0.5f, -0.25f, 0));

    Input::QueueKey(KeyCode::A, true);
    Input::QueueTouch(3, TouchPhase::Began, {1, 1});
    Input::BeginFrame();
    Input::QueueKey(KeyCode::B, true);
    engine::Runtime::Reset();
    Input::BeginFrame();
    EXPECT_FALSE(Input::GyroEnabled());
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::Acceleration(), Vector3());
}

TEST_F(InputTest, ADesktopBackspaceIsTheBackKeyOnlyWhileNoTextFieldHasTheKeyboard) {
    struct Case {
        const char* name;
        bool claimed;  // a text field held the keyboard in the frame the key was queued
        KeyState backDown, backUp;
    };
    const Case cases[] = {
        {"no field", false, {true, true, false}, {false, false, true}},
        {"typing", true, {false, false, false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::BeginFrame();
        if (c.claimed) Input::ClaimKeyboard();
        Input::QueueBackspaceAsBack(true);
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace)) << "the field still gets its Backspace";
        EXPECT_EQ(Back(), c.backDown);
        // The release follows the press, whoever has the keyboard by then.
        if (!c.claimed) Input::ClaimKeyboard();
        Input::QueueBackspaceAsBack(false);
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyUp(KeyCode::Backspace));
        EXPECT_EQ(Back(), c.backUp);
        engine::Runtime::Reset();
    }
    // A claim lasts one frame: the field gone, Backspace goes back again.
    Input::ClaimKeyboard();
    Input::BeginFrame();
    Input::QueueBackspaceAsBack(true);
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{true, true, false}));
    // A real Escape and a Backspace in one frame: one press of the back key per frame.
    Input::QueueBackspaceAsBack(false);
    Input::QueueKey(KeyCode::Escape, true);
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{false, false, true}));
    Input::BeginFrame();
    EXPECT_EQ(Back(), (KeyState{true, true, false}));
}
