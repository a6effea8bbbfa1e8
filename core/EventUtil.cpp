/*
 * Subscribes a callback to one pointer event of a scene object and returns the action that removes
 * it again. SlotOf turns the event kind into a pointer to a UIEventListener member, and
 * ListenPointerEvent adds a wrapper to that member's event; member pointer and handle together let
 * the undo find exactly that entry later.
 */
#include "core/EventUtil.h"

#include "engine/Ref.h"
#include "ui/UIEventListener.h"

namespace {

using Slot = UIEventListener::PointerEventDelegate UIEventListener::*;

Slot SlotOf(EventUtil::PointerEvent kind) {
    using K = EventUtil::PointerEvent;
    switch (kind) {
        case K::PointerEnter: return &UIEventListener::onPointerEnter;
        case K::PointerExit: return &UIEventListener::onPointerExit;
        case K::PointerDown: return &UIEventListener::onPointerDown;
        case K::PointerUp: return &UIEventListener::onPointerUp;
        case K::PointerClick: return &UIEventListener::onPointerClick;
        case K::Drag: return &UIEventListener::onDrag;
        case K::Scroll: return &UIEventListener::onScroll;
        case K::InitializePotentialDrag: return &UIEventListener::onInitializePotentialDrag;
        case K::BeginDrag: return &UIEventListener::onBeginDrag;
        case K::EndDrag: return &UIEventListener::onEndDrag;
        default: return nullptr;  // Drop, Cancel and anything else
    }
}

}  // namespace

std::function<void()> EventUtil::ListenPointerEvent(engine::SceneObject* go, PointerEvent eventType,
                                                    PointerCallback callback) {
    UIEventListener* listener = UIEventListener::Get(go);
    if (!listener) return {};
    Slot slot = SlotOf(eventType);
    if (!slot) return {};
    engine::EventHandle handle = (listener->*slot).Add([callback](engine::SceneObject* o, engine::PointerEventData& e) {
        if (callback) callback(o, e);
    });
    // The undo holds a Ref instead of the raw pointer and tests get() when it runs, so it does
    // nothing once the Ref yields null.
    engine::Ref<UIEventListener> ref(listener);
    return [ref, slot, handle] {
        if (UIEventListener* l = ref.get()) (l->*slot).Remove(handle);
    };
}
