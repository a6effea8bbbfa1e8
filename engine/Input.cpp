/*
 * Turns device events queued from any thread into a steady per-frame picture that readers can
 * poll. Queue methods append to one shared list under a mutex; BeginFrame resets the one-frame
 * flags, applies events from the front until one would change something already changed this
 * frame, then hides pointers that began inside a captured area. The getters then read that
 * filtered state under the same mutex, while PrimaryPointer reads the unfiltered copies. The next
 * BeginFrame starts again from those copies, so held-back fingers and buttons are still followed
 * until they end.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/MousePresence.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

constexpr int kMouseButtons = 3;
// Count serves as the array size, so a key's enum value is its index; slot 0 (None) stays unused.
constexpr int kKeys = static_cast<int>(KeyCode::Count);
// More than anyone types or pastes in one go.
constexpr size_t kMaxTextBytes = 4096;

// Built by position in Queue, QueueBackspaceAsBack and QueueText, so a field added or moved here
// must be matched in all three.
struct Event {
    enum Type { TouchEvent, MouseButton, MousePosition, Key, Acceleration, GyroRate, Text } type;
    int id = 0;  // finger, button or key
    bool down = false;
    bool alsoBack = false;  // Key: a desktop Backspace that is also the back key
    TouchPhase phase = TouchPhase::Began;
    Vector3 value;
    std::string text;  // Text: what was typed, UTF-8
};

// What one event changes; two events of one frame may not change the same thing.
std::pair<int, int> Channel(const Event& e) { return {static_cast<int>(e.type), e.id}; }

// held lasts from press to release; down and up are cleared at the start of the next BeginFrame.
struct Buttons {
    std::array<bool, kKeys> held{}, down{}, up{};
};

// Everything here is guarded by mutex. The plain touches and mouse arrays are what readers see
// after capture; allTouches and the raw arrays are the same data before capture.
struct State {
    std::mutex mutex;
    std::vector<Event> queue;
    std::vector<Touch> touches;
    Buttons keys;
    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    Vector3 mouse;
    bool mousePresent = false;
    Vector3 acceleration;
    bool gyroEnabled = false;
    Vector3 gyroRate;
    // Runs while mutex is held, so it must not call back into Input: the mutex is not recursive.
    std::function<bool(Vector2)> capture;
    std::set<int> capturedFingers;
    std::array<bool, kMouseButtons> mouseCaptured{};
    std::vector<Touch> allTouches;  // captured ones included
    std::array<bool, kMouseButtons> rawHeld{}, rawDown{}, rawUp{};
    std::string typed;  // this frame's text
    bool keyboardClaimed = false;  // a text field had the keyboard since the last BeginFrame
    bool backFromBackspace = false;  // Escape is held by a desktop Backspace
};

// Created on first use and never deleted, so it stays valid for late callers. A function-local
// static is initialised once even when threads race, so the reset hook is added once.
State& state() {
    static State* s = [] {
        auto* created = new State();
        // Clears field by field because the mutex makes State unassignable and is locked here. A
        // new field needs its own line. The capture function is dropped too, so it has to be set
        // again after a reset.
        Runtime::AddResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->queue.clear();
            created->touches.clear();
            created->keys = Buttons();
            created->mouseHeld = {};
            created->mouseDown = {};
            created->mouseUp = {};
            created->mouse = Vector3();
            created->mousePresent = false;
            created->acceleration = Vector3();
            created->gyroEnabled = false;
            created->gyroRate = Vector3();
            created->typed.clear();
            created->keyboardClaimed = created->backFromBackspace = false;
            created->capture = nullptr;
            created->capturedFingers.clear();
            created->mouseCaptured = {};
            created->allTouches.clear();
            created->rawHeld = created->rawDown = created->rawUp = {};
        });
        return created;
    }();
    return *s;
}

std::unique_lock<std::mutex> Lock() { return std::unique_lock(state().mutex); }

// Excludes both None and Count, so a key that passes can index the Buttons arrays.
bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }

// Sets held/down/up for one press or release; false when nothing changed.
bool Press(bool& held, bool& down, bool& up, bool pressed) {
    // A repeated press of something already held leaves down unset, so key repeat gives one down
    // only.
    if (held == pressed) return false;
    held = pressed;
    (pressed ? down : up) = true;
    return true;
}

// Updates the finger with this id, or appends it with no delta, as there is no earlier position. A
// finger going from (10, 20) to (13, 18) gets the delta (3, -2).
void ApplyTouch(State& s, const Event& e) {
    const Vector2 pos(e.value.x, e.value.y);
    for (Touch& t : s.touches) {
        if (t.fingerId != e.id) continue;
        t.deltaPosition = pos - t.position;
        t.position = pos;
        t.phase = e.phase;
        return;
    }
    s.touches.push_back({e.id, e.phase, pos, Vector2()});
}

// Holds back what began inside a captured area (see SetPointerCapture).
void ApplyCapture(State& s) {
    // Copied before anything is cleared below; BeginFrame and PrimaryPointer need the real button
    // state.
    s.rawHeld = s.mouseHeld;
    s.rawDown = s.mouseDown;
    s.rawUp = s.mouseUp;
    // Fingers gone from the list are no longer held back.
    std::erase_if(s.capturedFingers, [&s](int id) {
        return std::none_of(s.touches.begin(), s.touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    });
    s.allTouches = s.touches;
    const Vector2 mouse(s.mouse.x, s.mouse.y);
    for (size_t b = 0; b < s.mouseHeld.size(); ++b) {
        // The area is tested only in the frame of the press, at the mouse position left by all of
        // that frame's events. A press begun outside therefore stays visible when dragged inside.
        if (s.mouseDown[b] && s.capture && s.capture(mouse)) s.mouseCaptured[b] = true;
        if (!s.mouseCaptured[b]) continue;
        // On the release frame held is already false, so the up is hidden as well and only then
        // does the capture end. The reader sees neither half of the click.
        bool ended = !s.mouseHeld[b];
        s.mouseHeld[b] = s.mouseDown[b] = s.mouseUp[b] = false;
        if (ended) s.mouseCaptured[b] = false;
    }
    for (const Touch& t : s.touches)
        if (t.phase == TouchPhase::Began && s.capture && s.capture(t.position)) s.capturedFingers.insert(t.fingerId);
    // Runs after the new captures are added, so a captured finger's Began is never listed.
    std::erase_if(s.touches, [&s](const Touch& t) { return s.capturedFingers.count(t.fingerId) > 0; });
}

// Takes the lock itself, so callers must not hold it.
void Queue(Event::Type type, int id, bool down, TouchPhase phase, Vector3 value) {
    auto lock = Lock();
    state().queue.push_back({type, id, down, false, phase, value, {}});
}

}  // namespace

void Input::BeginFrame() {
    auto lock = Lock();
    State& s = state();
    // Held-back fingers come back into the list to be stepped with the others.
    for (const Touch& t : s.allTouches)
        if (s.capturedFingers.count(t.fingerId)) s.touches.push_back(t);
    // Fingers put back above land at the end, so the order of allTouches is restored. With 5 and 7
    // down and 5 held back, the list is 7, then 7, 5, and sorts to 5, 7.
    std::stable_sort(s.touches.begin(), s.touches.end(), [&s](const Touch& a, const Touch& b) {
        auto rank = [&s](int id) {
            for (size_t i = 0; i < s.allTouches.size(); ++i)
                if (s.allTouches[i].fingerId == id) return i;
            return s.allTouches.size();
        };
        return rank(a.fingerId) < rank(b.fingerId);
    });
    s.keys.down = {};
    s.keys.up = {};
    s.typed.clear();
    // ApplyCapture cleared the held flag of captured buttons. Without restoring it, the capture
    // would look ended one frame after the press, and the real release would change nothing.
    s.mouseHeld = s.rawHeld;  // the buttons as they are, held back or not
    s.mouseDown = {};
    s.mouseUp = {};
    // Must come before the loop below overwrites the phases, and before new events are applied, so
    // that an Ended finger is listed for exactly one frame.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
    }

    // Whether a text field will take this frame's keys: it held the keyboard last frame.
    const bool typing = s.keyboardClaimed;
    // Cleared after being read, so a text field has to claim the keyboard again in every frame.
    s.keyboardClaimed = false;
    constexpr auto kEscape = static_cast<size_t>(KeyCode::Escape);
    const std::pair<int, int> escapeChannel{static_cast<int>(Event::Key), static_cast<int>(kEscape)};
    std::set<std::pair<int, int>> used;
    size_t applied = 0;
    for (; applied < s.queue.size(); ++applied) {
        const Event& e = s.queue[applied];
        // Stops instead of skipping, to keep the events in order: A down, A up, B down gives A
        // down in one frame, then A up and B down in the next. A Backspace that doubles as back
        // also waits if Escape has changed, and reserves Escape for itself.
        if (used.count(Channel(e)) || (e.alsoBack && used.count(escapeChannel))) break;
        used.insert(Channel(e));
        if (e.alsoBack) used.insert(escapeChannel);
        switch (e.type) {
            case Event::TouchEvent: ApplyTouch(s, e); break;
            case Event::MouseButton: {
                const auto b = static_cast<size_t>(e.id);
                Press(s.mouseHeld[b], s.mouseDown[b], s.mouseUp[b], e.down);
                // A button event alone is enough to make the mouse present; only a runtime reset
                // undoes it.
                s.mousePresent = true;
                break;
            }
            case Event::MousePosition:
                s.mouse = e.value;
                s.mousePresent = true;
                break;
            case Event::Key: {
                const auto k = static_cast<size_t>(e.id);
                Press(s.keys.held[k], s.keys.down[k], s.keys.up[k], e.down);
                if (!e.alsoBack) break;
                // If Escape is already held by its own key, backFromBackspace stays false, so
                // releasing Backspace does not release that Escape.
                if (e.down && !typing && !s.keys.held[kEscape]) {
                    Press(s.keys.held[kEscape], s.keys.down[kEscape], s.keys.up[kEscape], true);
                    s.backFromBackspace = true;
                } else if (!e.down && s.backFromBackspace) {
                    // Does not look at typing: a text field that gained the keyboard meanwhile
                    // must not leave Escape stuck down.
                    Press(s.keys.held[kEscape], s.keys.down[kEscape], s.keys.up[kEscape], false);
                    s.backFromBackspace = false;
                }
                break;
            }
            case Event::Acceleration: s.acceleration = e.value; break;
            case Event::GyroRate: s.gyroRate = e.value; break;
            case Event::Text: s.typed += e.text; break;
        }
    }
    // Removes only what was applied; the rest stays at the front for the next frame.
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
    ApplyCapture(s);
}

int Input::TouchCount() {
    auto lock = Lock();
    return static_cast<int>(state().touches.size());
}

Touch Input::GetTouch(int index) {
    auto lock = Lock();
    const auto& touches = state().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        // Released first, so that logging does not run under the input lock.
        lock.unlock();
        Log::Error("Input: no touch at index " + std::to_string(index));
        return Touch();
    }
    return touches[static_cast<size_t>(index)];
}

std::vector<Touch> Input::Touches() {
    auto lock = Lock();
    return state().touches;
}

bool Input::GetMouseButton(int button) {
    auto lock = Lock();
    // The range check comes first and short-circuits, so a bad button never indexes the array.
    return ValidButton(button) && state().mouseHeld[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) {
    auto lock = Lock();
    return ValidButton(button) && state().mouseDown[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) {
    auto lock = Lock();
    return ValidButton(button) && state().mouseUp[static_cast<size_t>(button)];
}

Vector3 Input::MousePosition() {
    auto lock = Lock();
    return state().mouse;
}

bool MousePresent() {
    auto lock = Lock();
    return state().mousePresent;
}

bool Input::GetKey(KeyCode key) {
    auto lock = Lock();
    return ValidKey(key) && state().keys.held[static_cast<size_t>(key)];
}

bool Input::GetKeyDown(KeyCode key) {
    auto lock = Lock();
    return ValidKey(key) && state().keys.down[static_cast<size_t>(key)];
}

bool Input::GetKeyUp(KeyCode key) {
    auto lock = Lock();
    return ValidKey(key) && state().keys.up[static_cast<size_t>(key)];
}

Vector3 Input::Acceleration() {
    auto lock = Lock();
    return state().acceleration;
}

bool Input::GyroEnabled() {
    auto lock = Lock();
    return state().gyroEnabled;
}

void Input::SetGyroEnabled(bool enabled) {
    auto lock = Lock();
    state().gyroEnabled = enabled;
}

Vector3 Input::GyroRotationRateUnbiased() {
    auto lock = Lock();
    // Rates are stored even while the gyroscope is off, so enabling it shows the latest one at
    // once.
    return state().gyroEnabled ? state().gyroRate : Vector3();
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
    Queue(Event::TouchEvent, fingerId, false, phase, Vector3(position));
}

void Input::QueueMouseButton(int button, bool down) {
    // Checked here because BeginFrame uses the number as an array index without checking.
    if (!ValidButton(button)) {
        Log::Error("Input: no mouse button " + std::to_string(button));
        return;
    }
    Queue(Event::MouseButton, button, down, TouchPhase::Began, Vector3());
}

void Input::QueueMousePosition(Vector2 position) {
    Queue(Event::MousePosition, 0, false, TouchPhase::Began, Vector3(position));
}

void Input::QueueKey(KeyCode key, bool down) {
    if (!ValidKey(key)) {
        Log::Error("Input: no key " + std::to_string(static_cast<int>(key)));
        return;
    }
    Queue(Event::Key, static_cast<int>(key), down, TouchPhase::Began, Vector3());
}

void Input::QueueBackspaceAsBack(bool down) {
    auto lock = Lock();
    // Pushed directly because Queue always sets alsoBack to false.
    state().queue.push_back({Event::Key, static_cast<int>(KeyCode::Backspace), down, true, TouchPhase::Began, Vector3(), {}});
}

void Input::ClaimKeyboard() {
    auto lock = Lock();
    state().keyboardClaimed = true;
}

void Input::QueueText(const std::string& utf8) {
    // Control characters are keys (Backspace, Return), not text.
    std::string text;
    // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so they pass whole;
    // unsigned char keeps them from comparing as negative. "a", tab, "b" becomes "ab".
    for (unsigned char c : utf8)
        if (c >= 0x20 && c != 0x7f) text.push_back(static_cast<char>(c));
    if (text.empty()) return;
    // Measured after filtering: 4096 bytes pass, 4097 are refused whole, so no character is cut in
    // half.
    if (text.size() > kMaxTextBytes) {
        Log::Error("Input: refused " + std::to_string(text.size()) + " bytes of typed text");
        return;
    }
    auto lock = Lock();
    Event e{Event::Text, 0, false, false, TouchPhase::Began, Vector3(), std::move(text)};
    state().queue.push_back(std::move(e));
}

std::string Input::inputString() {
    auto lock = Lock();
    return state().typed;
}

void Input::QueueAcceleration(Vector3 g) {
    Queue(Event::Acceleration, 0, false, TouchPhase::Began, g);
}

void Input::QueueShake() {
    // Read once, before queueing, so each swing is relative to the same rest. From a rest of (0,
    // -1, 0) the first reading is (2.4, -0.2, 1.0).
    const Vector3 rest = Acceleration();
    static constexpr float kSwing[][3] = {{2.4f, 0.8f, 1.0f}, {-2.2f, -0.6f, -0.9f}, {2.2f, 0.7f, 0.9f},
                                          {-2.0f, -0.5f, -0.8f}, {0, 0, 0}, {0.01f, 0, 0}, {0, 0, 0}};
    // The readings share one channel, so they take seven frames, and an event queued after them is
    // applied no earlier than the last one.
    for (const auto& g : kSwing) QueueAcceleration(rest + Vector3(g[0], g[1], g[2]));
}

void Input::QueueGyroRotationRate(Vector3 radiansPerSecond) {
    Queue(Event::GyroRate, 0, false, TouchPhase::Began, radiansPerSecond);
}

void Input::SetPointerCapture(std::function<bool(Vector2)> inside) {
    auto lock = Lock();
    // Affects presses from the next BeginFrame on. Pointers already held back stay so until they
    // end, even if this is now empty.
    state().capture = std::move(inside);
}

Input::Pointer Input::PrimaryPointer() {
    auto lock = Lock();
    const State& s = state();
    Pointer p;
    // While any finger is listed, the mouse is ignored.
    if (!s.allTouches.empty()) {
        // A finger held back for the GUI comes first; else the first finger down.
        const Touch* first = &s.allTouches.front();
        for (const Touch& c : s.allTouches)
            if (s.capturedFingers.count(c.fingerId)) {
                first = &c;
                break;
            }
        const Touch& t = *first;
        p.present = true;
        p.position = t.position;
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A finger counts as held in its Began frame too, so down and held are true together.
        p.held = !p.up;
        return p;
    }
    p.present = true;
    p.position = {s.mouse.x, s.mouse.y};
    // The raw flags still show a press that GetMouseButtonDown hides.
    p.down = s.rawDown[0];
    p.held = s.rawHeld[0];
    p.up = s.rawUp[0];
    return p;
}

std::size_t Input::QueuedCount() {
    auto lock = Lock();
    // Includes events that BeginFrame put off to a later frame.
    return state().queue.size();
}

}  // namespace engine
