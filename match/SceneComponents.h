#pragma once
// Small components scene objects carry: a spinning decoration, a random picture, an occluder
// of the outline highlight, a music holder, a level-index writer, a diagnostic probe, a
// pointer-event relay, and the spelling of an object's path in the scene tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Sprite;
class AudioSource;
}  // namespace engine

class RotationController : public engine::Behaviour {
public:
    float speedX = 20, speedY = 30, speedZ = 40;
    engine::Ref<engine::Transform> tr;
    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class StateImageCtr : public engine::Behaviour {
public:
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    int spriteNum = 0;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class StaticOccluderController : public engine::Behaviour {
public:
    void Awake() override;
};

class BGCtr : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> BGMusic;
    void Start() override;
};

class BacktoSelect : public engine::Behaviour {
public:
    int levelIndex = 0;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The engine keeps no transform-hierarchy capacity; the probe keeps its own value.
class TransformHierachyCapacity : public engine::Behaviour {
public:
    int hierarchyCapacity = 0;
    void Start() override { hierarchyCapacity = 1; }
    void Update() override;
};

// The UI toolkit's event trigger with one callback per pointer event: each event first runs
// the trigger's own entries, then the callback with the listener's object.
class PointerListener : public engine::EventTrigger {
public:
    using Callback = std::function<void(engine::SceneObject*, engine::PointerEventData&)>;
    Callback onPointerClick, onPointerDown, onPointerUp, onPointerEnter, onPointerExit, onInitializePotentialDrag,
        onBeginDrag, onDrag, onEndDrag, onDrop, onScroll;
    std::function<void()> onDisable;

    // The object's listener, added when it has none.
    static PointerListener* Get(engine::SceneObject* object);

    void OnPointerClick(engine::PointerEventData& e) override {
        EventTrigger::OnPointerClick(e);
        Call(onPointerClick, e);
    }
    void OnPointerDown(engine::PointerEventData& e) override {
        EventTrigger::OnPointerDown(e);
        Call(onPointerDown, e);
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        EventTrigger::OnPointerUp(e);
        Call(onPointerUp, e);
    }
    void OnPointerEnter(engine::PointerEventData& e) override {
        EventTrigger::OnPointerEnter(e);
        Call(onPointerEnter, e);
    }
    void OnPointerExit(engine::PointerEventData& e) override {
        EventTrigger::OnPointerExit(e);
        Call(onPointerExit, e);
    }
    void OnInitializePotentialDrag(engine::PointerEventData& e) override {
        EventTrigger::OnInitializePotentialDrag(e);
        Call(onInitializePotentialDrag, e);
    }
    void OnBeginDrag(engine::PointerEventData& e) override {
        EventTrigger::OnBeginDrag(e);
        Call(onBeginDrag, e);
    }
    void OnDrag(engine::PointerEventData& e) override {
        EventTrigger::OnDrag(e);
        Call(onDrag, e);
    }
    void OnEndDrag(engine::PointerEventData& e) override {
        EventTrigger::OnEndDrag(e);
        Call(onEndDrag, e);
    }
    void OnDrop(engine::PointerEventData& e) override {
        EventTrigger::OnDrop(e);
        Call(onDrop, e);
    }
    void OnScroll(engine::PointerEventData& e) override {
        EventTrigger::OnScroll(e);
        Call(onScroll, e);
    }
    void OnDisable() override {
        if (onDisable) onDisable();
    }

private:
    void Call(const Callback& cb, engine::PointerEventData& e) {
        if (cb) cb(sceneObject(), e);
    }
};

class HierarchyPath {
public:
    // "Top/Middle/Child"; with a root, from the root's name down. Empty for no child, or a
    // child outside the root. Main thread only (shared scratch buffers).
    static std::string GetPath(engine::SceneObject* child, engine::SceneObject* root = nullptr);
};
