/*
 * Forwards each pointer or drag callback of the event trigger to a slot that code can subscribe
 * to. Every pointer override calls the base trigger first and then invokes its own slot with this
 * component's scene object and the same event data.
 */
#pragma once
// Pointer and drag listener component: the UI toolkit's pointer callbacks on a scene object
// become multicast slots that code fills (each listener gets the listener's scene object and
// the event data). The trigger's own configured entries run first.
#include <functional>

#include "engine/Event.h"
#include "engine/ui/EventSystem.h"

class UIEventListener : public engine::EventTrigger {
public:
    using PointerEventDelegate = engine::Event<engine::SceneObject*, engine::PointerEventData&>;

    // The event data travels by reference, so a change made by one listener is seen by those that
    // run after it and by the caller.
    PointerEventDelegate onPointerClick;
    PointerEventDelegate onPointerDown;
    PointerEventDelegate onPointerUp;
    PointerEventDelegate onPointerEnter;
    PointerEventDelegate onPointerExit;
    PointerEventDelegate onInitializePotentialDrag;
    PointerEventDelegate onBeginDrag;
    PointerEventDelegate onDrag;
    PointerEventDelegate onEndDrag;
    PointerEventDelegate onDrop;
    PointerEventDelegate onScroll;
    // Unlike the slots above this holds a single callback; assigning a new one replaces the
    // previous one.
    std::function<void()> onDisable;

    // The object's listener, added when it has none; none for no object.
    static UIEventListener* Get(engine::SceneObject* go);

    // The base call must stay in this and the following overrides, since without it the entries
    // configured on the trigger would no longer run.
    void OnPointerEnter(engine::PointerEventData& e) override {
        EventTrigger::OnPointerEnter(e);
        onPointerEnter.Invoke(sceneObject(), e);
    }
    void OnPointerExit(engine::PointerEventData& e) override {
        EventTrigger::OnPointerExit(e);
        onPointerExit.Invoke(sceneObject(), e);
    }
    void OnPointerDown(engine::PointerEventData& e) override {
        EventTrigger::OnPointerDown(e);
        onPointerDown.Invoke(sceneObject(), e);
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        EventTrigger::OnPointerUp(e);
        onPointerUp.Invoke(sceneObject(), e);
    }
    void OnPointerClick(engine::PointerEventData& e) override {
        EventTrigger::OnPointerClick(e);
        onPointerClick.Invoke(sceneObject(), e);
    }
    void OnInitializePotentialDrag(engine::PointerEventData& e) override {
        EventTrigger::OnInitializePotentialDrag(e);
        onInitializePotentialDrag.Invoke(sceneObject(), e);
    }
    void OnBeginDrag(engine::PointerEventData& e) override {
        EventTrigger::OnBeginDrag(e);
        onBeginDrag.Invoke(sceneObject(), e);
    }
    void OnDrag(engine::PointerEventData& e) override {
        EventTrigger::OnDrag(e);
        onDrag.Invoke(sceneObject(), e);
    }
    void OnEndDrag(engine::PointerEventData& e) override {
        EventTrigger::OnEndDrag(e);
        onEndDrag.Invoke(sceneObject(), e);
    }
    void OnDrop(engine::PointerEventData& e) override {
        EventTrigger::OnDrop(e);
        onDrop.Invoke(sceneObject(), e);
    }
    void OnScroll(engine::PointerEventData& e) override {
        EventTrigger::OnScroll(e);
        onScroll.Invoke(sceneObject(), e);
    }
    void OnDisable() override {
        // The check is needed because calling an empty std::function throws
        // std::bad_function_call.
        if (onDisable) onDisable();
    }
};
