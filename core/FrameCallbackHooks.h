#pragma once
// Frame hooks for objects that are not engine components: the per-frame, late-frame,
// physics-step, pause and quit callbacks of one persistent component, as five events.
// The first access to any event creates the hooks object.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace KStore {

class FrameCallbackHooks : public engine::Behaviour {
public:
    using HookEvent = engine::Event<>;
    using BoolHookEvent = engine::Event<bool>;

    static HookEvent& UpdateEvent() { return Instance()->updateEvent; }
    static HookEvent& LateUpdateEvent() { return Instance()->lateUpdateEvent; }
    static HookEvent& FixedUpdateEvent() { return Instance()->fixedUpdateEvent; }
    static BoolHookEvent& ApplicationPauseEvent() { return Instance()->onApplicationPauseEvent; }
    static HookEvent& ApplicationQuitEvent() { return Instance()->onApplicationQuitEvent; }
    // Drawing callbacks have no place here; taken and ignored.
    template <typename F>
    static void RegisterOnGUI(F&&) {}
    template <typename F>
    static void UnregisterOnGUI(F&&) {}

    // The live hooks object, or empty; never creates one.
    static engine::Ref<FrameCallbackHooks> Live() { return s_Instance; }

    void Update() override { updateEvent.Invoke(); }
    void LateUpdate() override { lateUpdateEvent.Invoke(); }
    void FixedUpdate() override { fixedUpdateEvent.Invoke(); }
    void OnApplicationPause(bool paused) override { onApplicationPauseEvent.Invoke(paused); }
    void OnApplicationQuit() override { onApplicationQuitEvent.Invoke(); }

private:
    static FrameCallbackHooks* Instance();

    HookEvent updateEvent, lateUpdateEvent, fixedUpdateEvent, onApplicationQuitEvent;
    BoolHookEvent onApplicationPauseEvent;
    static inline engine::Ref<FrameCallbackHooks> s_Instance;
};

}  // namespace KStore
