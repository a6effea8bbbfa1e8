#pragma once
// The engine's object model: scene objects carry an ordered list of components, the
// first of which is always their Transform; behaviours are the components with
// lifecycle callbacks.
//
// Lifecycle of a behaviour (all on the main thread):
//   Awake      once, when its object is first active in the hierarchy (at AddComponent,
//              instantiation, scene load or SetActive(true));
//   OnEnable   each time it becomes enabled and active in the hierarchy (right after Awake);
//   Start      once, before its first FixedUpdate/Update, in the frame's start phase;
//   FixedUpdate, Update, LateUpdate   per physics step / frame while active and enabled;
//   OnDisable  each time it stops being enabled and active (also before OnDestroy);
//   OnDestroy  once, when it is destroyed (only when Awake ran).
// Destroy() is carried out at the end of the frame; until then the object still lives.
// Deactivating a behaviour's object stops the routines started on it; disabling the
// behaviour alone does not.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class Behaviour;
class SceneObject;
class Transform;
class FieldVisitor;
class Scene;
class Routine;
struct RoutineHandle;
// Defined by the physics layer.
class Collider;
struct Collision;

namespace detail {
class World;
void RememberComponentType(const std::type_info& type, std::unique_ptr<Component> (*make)());
template <typename T>
std::unique_ptr<Component> MakeComponent() {
    return std::make_unique<T>();
}
template <typename T>
void RememberComponentType() {
    static const bool once = (RememberComponentType(typeid(T), &MakeComponent<T>), true);
    (void)once;
}
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the run; never reused.
    int GetInstanceID() const { return instanceId_; }
    const std::shared_ptr<detail::ObjectHandle>& handle() const { return handle_; }

protected:
    Object();

private:
    int instanceId_;
    std::shared_ptr<detail::ObjectHandle> handle_;
};

// Destroys a scene object (with its children) or a component at the end of the frame,
// or once `delaySeconds` of scaled time have passed. Null is ignored.
void Destroy(Object* object, float delaySeconds = 0);
// Destroys at once (OnDisable and OnDestroy run inside the call); its Refs read empty at
// once. Inside a frame the memory is freed when the frame ends, so a plain pointer that
// a caller still holds names a dead object rather than freed memory.
void DestroyImmediate(Object* object);
// Keeps the object's root (and so the whole tree) across scene loads.
void DontDestroyOnLoad(Object* object);

class Component : public Object {
public:
    SceneObject* sceneObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Lists the serialised fields (see engine/Reflection.h). The default has none.
    virtual void VisitFields(FieldVisitor& visitor);

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class detail::World;
    SceneObject* owner_ = nullptr;
    bool destroying_ = false;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Behaviours of a lower order run their callbacks first in each phase (0 by default;
    // equal orders run in the order the behaviours woke). Override per type.
    virtual int ExecutionOrder() const { return 0; }

    // Starts a routine owned by this behaviour: it runs to its first wait at once and
    // ends when it finishes, when stopped, when the object is deactivated or destroyed.
    // Refused (logged, empty handle) while the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Called by the physics layer after each physics step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}

private:
    friend class detail::World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable delivered, OnDisable not yet
    int slot_ = -1;              // index in the update list, -1 when not listed
    int order_ = 0;
};

class SceneObject final : public Object {
public:
    // A new active root object in the active scene (or under `parent`).
    static SceneObject* Create(std::string name = "New Object", Transform* parent = nullptr);

    // The first active object with this name; a name with '/' is a path from a root
    // ("Canvas/Panel/Button"; a leading '/' requires the first name to be a root).
    static SceneObject* Find(std::string_view nameOrPath);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // 0..31; other values are refused with an error.
    int layer() const { return layer_; }
    void SetLayer(int layer);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    Transform* transform() const { return transform_; }
    Scene scene() const;
    // True for objects of a loaded template (not in any scene; they get no callbacks).
    bool isTemplate() const { return sceneHandle_ == 0; }

    template <typename T>
    T* AddComponent();
    // By registered type name; null (and an error) when the name is unknown.
    Component* AddComponent(std::string_view typeName);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetOrAddComponent();
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* parent() const { return parent_; }

    // Calls `fn` on every component of this tree (pre-order; inactive objects skipped
    // unless asked) until it returns true; true when it did.
    template <typename Fn>
    bool ForEachComponentInTree(bool includeInactive, Fn&& fn) const;

private:
    friend class detail::World;
    friend class Transform;
    explicit SceneObject(std::string name);
    Component* Attach(std::unique_ptr<Component> component);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    int sceneHandle_ = 0;
    Transform* transform_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

// ---- templates ---------------------------------------------------------------------

template <typename T>
T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    detail::RememberComponentType<T>();
    return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
T* SceneObject::GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename Fn>
bool SceneObject::ForEachComponentInTree(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return false;
    for (auto& c : components_)
        if (fn(c.get())) return true;
    for (auto& child : children_)
        if (child->ForEachComponentInTree(includeInactive, fn)) return true;
    return false;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachComponentInTree(includeInactive, [&](Component* c) { return (found = dynamic_cast<T*>(c)) != nullptr; });
    return found;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachComponentInTree(includeInactive, [&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return false;
    });
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

namespace detail {
// Every live component of the loaded scenes (pre-order, roots in scene order).
void ForEachSceneComponent(bool includeInactive, const std::function<bool(Component*)>& fn);
}  // namespace detail

// The first component of type T in the loaded scenes (active objects only unless asked).
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    detail::ForEachSceneComponent(includeInactive,
                                  [&](Component* c) { return (found = dynamic_cast<T*>(c)) != nullptr; });
    return found;
}

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    detail::ForEachSceneComponent(includeInactive, [&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return false;
    });
    return out;
}

}  // namespace engine
