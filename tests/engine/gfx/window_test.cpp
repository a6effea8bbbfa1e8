/*
 * Feeds made-up SDL events to a real GL window and checks what the engine's screen, input, UI and
 * application state make of them. The fixture opens the window and hands it to Rendering as the
 * backend. Most steps then go through Deliver, which queues one event and runs the frames it needs
 * to become visible, so the checks after it read the engine's state directly. Where no window can
 * be opened the tests are skipped, not failed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/gfx/Window.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// The window on SDL's offscreen video driver (EGL underneath): no display needed.
class WindowTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // SDL picks its video driver when the video subsystem starts, so this must come before the
        // init below. The last argument 1 overrides a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Held for the whole program: SDL then keeps the GL driver loaded between windows
        // and at exit, so the leak checker can still name the driver's own allocations.
        static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        (void)held;
        auto window = gfx::WindowBackend::Open({160, 120, "test", false});
        // A skip in SetUp also keeps the test body from running, so the tests can rely on a window
        // being there.
        if (!window) GTEST_SKIP() << "no OpenGL window can be opened here (SDL offscreen driver, EGL)";
        Rendering::SetBackend(std::move(window));
        Rendering::EnsureStage();
    }

    // Window events are taken after a frame is drawn and seen from the frame after.
    static void Deliver(SDL_Event e) {
        // SDL copies the event into its queue, so a caller may change the same variable and
        // deliver it again.
        SDL_PushEvent(&e);
        Frames(2);
    }
    static SDL_Event Button(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
};

TEST_F(WindowTest, TheScreenIsTheWindowAndFollowsItsSize) {
    EXPECT_EQ(Screen::width(), 160);
    EXPECT_EQ(Screen::height(), 120);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 100);
    Frames(2);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 100);
}

TEST_F(WindowTest, MouseBecomesTouchZeroAndMouseButtonZero) {
    // Window points have y down; the screen's y is up.
    Deliver(Button(true, 10, 20));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The window is 120 high, so 20 down from the top is 120 - 20 = 100 up from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 100));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 30;
    move.motion.y = 20;
    Deliver(move);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::MousePosition(), Vector3(30, 100, 0));
    Deliver(Button(false, 30, 20));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

struct ScrollCatcher : Behaviour, IScrollHandler {
    Vector2 delta;
    void OnScroll(PointerEventData& e) override { delta = e.scrollDelta; }
};

TEST_F(WindowTest, WheelScrollsWhatIsUnderThePointer) {
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    canvas->sceneObject()->AddComponent<GraphicRaycaster>();
    auto* panel = SceneObject::Create("Panel", canvas->transform());
    // The size matches the 160 x 120 window, so the pointer sent to its middle, (80, 60), lands on
    // the panel.
    EnsureRectTransform(panel)->SetSizeDelta({160, 120});
    panel->AddComponent<Image>();
    auto* catcher = panel->AddComponent<ScrollCatcher>();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 80;
    move.motion.y = 60;
    // The wheel event below sets no position, so the pointer must already have been moved over the
    // panel.
    Deliver(move);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    Deliver(wheel);
    EXPECT_EQ(catcher->delta, Vector2(0, -2));
}

TEST_F(WindowTest, BackKeysFocusAndClosing) {
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Deliver(e);
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << SDL_GetKeyName(key);
        // The release is delivered before the loop goes on, so the second key's press is a fresh
        // one and GetKeyDown can report it.
        e.type = SDL_KEYUP;
        Deliver(e);
        EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    }
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Deliver(focus);
    EXPECT_FALSE(Application::isFocused());
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Deliver(focus);
    EXPECT_TRUE(Application::isFocused());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Deliver(quit);
    EXPECT_TRUE(Application::isQuitting());
}

}  // namespace
