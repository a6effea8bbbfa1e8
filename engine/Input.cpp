#include "engine/Input.h"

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
constexpr int kKeys = static_cast<int>(KeyCode::Count);

struct Event {
    enum Type { TouchEvent, MouseButton, MousePosition, Key, Acceleration, GyroRate } type;
    int id = 0;  // finger, button or key
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vector3 value;
};

// What one event changes; two events of one frame may not change the same thing.
std::pair<int, int> Channel(const Event& e) { return {static_cast<int>(e.type), e.id}; }

struct Buttons {
    std::array<bool, kKeys> held{}, down{}, up{};
};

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
};

State& state() {
    static State* s = [] {
        auto* created = new State();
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
        });
        return created;
    }();
    return *s;
}

std::unique_lock<std::mutex> Lock() { return std::unique_lock(state().mutex); }

bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }

// Sets held/down/up for one press or release; false when nothing changed.
bool Press(bool& held, bool& down, bool& up, bool pressed) {
    if (held == pressed) return false;
    held = pressed;
    (pressed ? down : up) = true;
    return true;
}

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

void Queue(Event::Type type, int id, bool down, TouchPhase phase, Vector3 value) {
    auto lock = Lock();
    state().queue.push_back({type, id, down, phase, value});
}

}  // namespace

void Input::BeginFrame() {
    auto lock = Lock();
    State& s = state();
    s.keys.down = {};
    s.keys.up = {};
    s.mouseDown = {};
    s.mouseUp = {};
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
    }

    std::set<std::pair<int, int>> used;
    size_t applied = 0;
    for (; applied < s.queue.size(); ++applied) {
        const Event& e = s.queue[applied];
        if (!used.insert(Channel(e)).second) break;
        switch (e.type) {
            case Event::TouchEvent: ApplyTouch(s, e); break;
            case Event::MouseButton: {
                const auto b = static_cast<size_t>(e.id);
                Press(s.mouseHeld[b], s.mouseDown[b], s.mouseUp[b], e.down);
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
                break;
            }
            case Event::Acceleration: s.acceleration = e.value; break;
            case Event::GyroRate: s.gyroRate = e.value; break;
        }
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
}

int Input::TouchCount() {
    auto lock = Lock();
    return static_cast<int>(state().touches.size());
}

Touch Input::GetTouch(int index) {
    auto lock = Lock();
    const auto& touches = state().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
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
    return state().gyroEnabled ? state().gyroRate : Vector3();
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
    Queue(Event::TouchEvent, fingerId, false, phase, Vector3(position));
}

void Input::QueueMouseButton(int button, bool down) {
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

void Input::QueueAcceleration(Vector3 g) {
    Queue(Event::Acceleration, 0, false, TouchPhase::Began, g);
}

void Input::QueueGyroRotationRate(Vector3 radiansPerSecond) {
    Queue(Event::GyroRate, 0, false, TouchPhase::Began, radiansPerSecond);
}

std::size_t Input::QueuedCount() {
    auto lock = Lock();
    return state().queue.size();
}

}  // namespace engine
