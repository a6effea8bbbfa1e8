#pragma once
// Device input: touches, mouse, keys (Escape is the phone's back key), accelerometer and
// gyroscope. Nothing here reads real devices: tests, headless runs and the interactive
// window queue events, and the Application calls Input::BeginFrame() once per frame, on
// the main thread, before any behaviour runs. BeginFrame applies what was queued before
// it, so an event queued during frame N is seen from frame N+1 on:
//   frame N+1: GetKeyDown true, GetKey true
//   frame N+2: GetKeyDown false, GetKey true (held until an up is queued)
// Each key, mouse button, finger, the mouse position, the accelerometer and the gyroscope
// take at most one queued event per frame; a second event for the same one, and all
// events queued after it, wait for the next frame. So a down and an up queued together
// show as a down in one frame and an up in the next.
//
// Touches: a queued Began adds a finger; Moved, Stationary, Ended and Canceled update it
// (the delta is the move since its previous position). A finger without an event in a
// frame reads Stationary with no delta; an Ended or Canceled finger is gone the frame
// after. Touches are listed in the order their fingers went down.
//
// Positions are screen pixels, origin bottom left. The accelerometer reads in g; the
// gyroscope reads its rotation rate in radians per second while enabled, zero while off.
// A runtime reset forgets all state and queued events.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    Vector2 deltaPosition;
};

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

class Input {
public:
    // Once per frame, by the Application.
    static void BeginFrame();

    static int TouchCount();
    // The touch at 0 <= index < TouchCount(); another index logs an error and answers a
    // default touch.
    static Touch GetTouch(int index);
    static std::vector<Touch> Touches();

    // Buttons 0 (left), 1 (right), 2 (middle); any other reads false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 MousePosition();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // The text typed since the last frame, UTF-8; empty when none.
    static std::string inputString();

    static Vector3 Acceleration();

    static bool GyroEnabled();
    static void SetGyroEnabled(bool enabled);  // takes effect at once
    static Vector3 GyroRotationRateUnbiased();

    // Injection, from any thread.
    static void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void QueueMouseButton(int button, bool down);
    static void QueueMousePosition(Vector2 position);
    static void QueueKey(KeyCode key, bool down);
    // A desktop keyboard's Backspace: the Backspace key, and also the back key (Escape)
    // unless a text field held the keyboard in the frame before it is applied, so
    // deleting a typed character never also goes back. The Escape it pressed is released
    // with it.
    static void QueueBackspaceAsBack(bool down);
    // A text field that has the keyboard says so in every frame it has it (see
    // QueueBackspaceAsBack); the claim lasts until the next BeginFrame.
    static void ClaimKeyboard();
    // Text typed (the window's text input: any case, punctuation, UTF-8), seen as
    // inputString() in the next frame. Control characters are dropped: they are keys.
    static void QueueText(const std::string& utf8);
    static void QueueAcceleration(Vector3 g);
    // A shake of the phone as a hand gives it: readings swinging a few g to and fro about the
    // present one, one a frame, back at rest after a last small settle (the window's F5).
    static void QueueShake();
    static void QueueGyroRotationRate(Vector3 radiansPerSecond);
    static std::size_t QueuedCount();

    // Pointer capture (the immediate-mode GUI's windows): a touch that begins, or a mouse
    // button that goes down, where `inside` answers true is held back from the readers
    // above until it ends (the mouse position stays readable). Empty: nothing is held back.
    static void SetPointerCapture(std::function<bool(Vector2)> inside);
    // The primary pointer as it is, captured or not: the first finger held back, else the
    // first finger, else mouse button 0.
    struct Pointer {
        bool present = false;  // a finger is down or the mouse is known
        bool down = false, held = false, up = false;
        Vector2 position;
    };
    static Pointer PrimaryPointer();
};

}  // namespace engine
