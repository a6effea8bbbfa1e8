/*
 * Runs scene objects through their whole life: creation, lookup, activation, lifecycle callbacks,
 * frame phases and destruction. Scenes own root objects, and objects own their children and
 * components, while the update list holds plain pointers that must be unregistered before their
 * memory goes. Changes to activity or tree position end in RefreshActive, which compares the
 * wanted state with the state already delivered and runs the callbacks for the difference. Woken
 * behaviours wait in a queue until Merge sorts them into the update list that the phases walk.
 * User callbacks may create or destroy objects at nearly any step, so loops that call them work on
 * weak handles or by index and check again after each call.
 */
#include "engine/Object.h"

#include <algorithm>
#include <exception>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {
namespace {

// Counted without a lock, so objects must be created on one thread. World::Reset leaves it alone,
// so ids go on rising across a reset.
int g_nextInstanceId = 1;

// Objects of one tree in pre-order, as weak handles (callbacks may destroy any of them).
void CollectTree(SceneObject* root, std::vector<Ref<SceneObject>>& out) {
    // A parent is listed before its children. RefreshActive depends on this, because a child's
    // state is worked out from its parent's new one.
    out.emplace_back(root);
    for (auto& child : root->children()) CollectTree(child.get(), out);
}

// Returns a snapshot, because a callback may add or remove components and so invalidate an
// iterator over components().
std::vector<Ref<Behaviour>> BehavioursOf(const SceneObject* object) {
    std::vector<Ref<Behaviour>> out;
    for (auto& c : object->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
    return out;
}

}  // namespace

// ---- Object ------------------------------------------------------------------------

Object::Object() : instanceId_(g_nextInstanceId++), handle_(std::make_shared<detail::ObjectHandle>()) {
    // The handle is shared and can outlive the object, so clearing its pointer is what makes the
    // Refs to this object read empty.
    handle_->object = this;
}

Object::~Object() {
    // Release and DestroyComponent clear this earlier, when an object is dead but its memory is
    // kept. This covers objects freed by another path, such as a component refused by Attach.
    handle_->object = nullptr;
}

const std::shared_ptr<detail::ObjectHandle>& detail::HandleOf(const Object* object) { return object->handle(); }

void Destroy(Object* object, float delaySeconds) {
    if (object) detail::World::Get().RequestDestroy(object, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (object) detail::World::Get().DestroyNow(object);
}

void DontDestroyOnLoad(Object* object) {
    if (!object) return;
    SceneObject* so = dynamic_cast<SceneObject*>(object);
    // The static cast relies on an Object being either a SceneObject or a Component; a third
    // direct subclass would break it here and in World::DestroyNow.
    if (!so) so = static_cast<Component*>(object)->sceneObject();
    if (so->isTemplate()) return;
    Transform* root = so->transform()->root();
    auto& world = detail::World::Get();
    // Without this test a second call would detach the root and append it again, changing its
    // place among the kept roots.
    if (root->sceneObject()->scene().handle() == world.KeepScene().handle) return;
    // The active flag survives the move, so RefreshActive finds no difference for an active tree
    // and runs no OnDisable or OnEnable.
    world.AttachRoot(world.Detach(root->sceneObject()), world.KeepScene().handle);
}

// ---- Component ---------------------------------------------------------------------

Transform* Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }
void Component::VisitFields(FieldVisitor&) {}

// ---- Behaviour ---------------------------------------------------------------------

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag must be stored first, since EnabledChanged reads it to choose the callback,
    // which runs before SetEnabled returns.
    detail::World::Get().EnabledChanged(this);
}

// Tells what has been delivered, not what is wanted: false when Awake begins, true inside OnEnable
// and already false inside OnDisable.
bool Behaviour::isActiveAndEnabled() const { return enabledState_; }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Tests the object and not enabled_, so a disabled behaviour on an active object may still
    // start routines.
    if (!sceneObject()->activeInHierarchy()) {
        Log::Error("routine not started: '" + name() + "' is inactive");
        return {};
    }
    return detail::StartRoutineOn(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { detail::StopRoutine(this, handle); }
void Behaviour::StopAllRoutines() { detail::StopRoutinesOf(this); }

// ---- SceneObject -------------------------------------------------------------------

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    auto& world = detail::World::Get();
    // The object begins as a root of the active scene even when a parent is given; SetParent then
    // moves it.
    SceneObject* o = world.NewObject(std::move(name), world.ActiveScene().handle);
    if (parent) o->transform()->SetParent(parent, false);
    return o;
}

namespace {

// Matches one name per level. For "Canvas/Panel" the slash is at 6, so the head is "Canvas" and
// "Panel" is looked up among its children. If siblings share a name, a later one is tried when the
// earlier one does not lead to the rest of the path.
SceneObject* FindPathFrom(const std::vector<std::unique_ptr<SceneObject>>& level, std::string_view path,
                          bool activeOnly) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& o : level) {
        if (activeOnly && !o->activeInHierarchy()) continue;
        if (o->name() != head) continue;
        if (slash == std::string_view::npos) return o.get();
        if (SceneObject* found = FindPathFrom(o->children(), path.substr(slash + 1), activeOnly)) return found;
    }
    return nullptr;
}

// Depth first, so a match deep under an earlier sibling wins over a later sibling of the same
// name. Skipping an inactive object skips its subtree too, which cannot hold active objects.
SceneObject* FindByName(const std::vector<std::unique_ptr<SceneObject>>& level, std::string_view name) {
    for (auto& o : level) {
        if (!o->activeInHierarchy()) continue;
        if (o->name() == name) return o.get();
        if (SceneObject* found = FindByName(o->children(), name)) return found;
    }
    return nullptr;
}

}  // namespace

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    bool fromRoot = !nameOrPath.empty() && nameOrPath.front() == '/';
    // "/Canvas" becomes "Canvas" with fromRoot set, so it is compared with root names alone and
    // never with deeper objects.
    if (fromRoot) nameOrPath.remove_prefix(1);
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (auto* scene : detail::World::Get().LoadedScenes()) {
        SceneObject* found = nullptr;
        if (fromRoot) {
            found = FindPathFrom(scene->roots, nameOrPath, true);
        } else if (isPath) {
            // A relative path may start at any active object.
            size_t slash = nameOrPath.find('/');
            std::vector<Ref<SceneObject>> all;
            for (auto& r : scene->roots) CollectTree(r.get(), all);
            for (auto& o : all) {
                if (!o->activeInHierarchy() || o->name() != nameOrPath.substr(0, slash)) continue;
                // A matching first name is not enough: the search goes on to the next candidate
                // until the rest of the path resolves below one.
                if ((found = FindPathFrom(o->children(), nameOrPath.substr(slash + 1), true))) break;
            }
        } else {
            found = FindByName(scene->roots, nameOrPath);
        }
        if (found) return found;
    }
    return nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Callbacks run before this returns. Under an inactive parent nothing changes in the
    // hierarchy, so the flag is just kept until the parent becomes active.
    detail::World::Get().RefreshActive(this);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " of '" + name_ + "' is out of range 0..31");
        return;
    }
    layer_ = layer;
}

Scene SceneObject::scene() const { return Scene(sceneHandle_); }

Component* SceneObject::AddComponent(std::string_view typeName) {
    auto made = ComponentRegistry::Create(typeName);
    if (!made) {
        Log::Error("AddComponent: unknown component type '" + std::string(typeName) + "' on '" + name_ + "'");
        return nullptr;
    }
    return Attach(std::move(made));
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Set before anything else, because the pose setters and the callbacks below may reach the
    // object through the component.
    raw->owner_ = this;
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        // A derived transform (RectTransform) takes the place of the plain one, keeping
        // the local pose.
        if (transform_) {
            // Plain to derived is the one replacement allowed. A second RectTransform fails the
            // first test, and a plain Transform over a RectTransform fails the second. On refusal
            // the new component is freed on return.
            if (typeid(*transform_) == typeid(*t) || typeid(*transform_) != typeid(Transform)) {
                Log::Error("'" + name_ + "' already has a transform of its own type");
                return nullptr;
            }
            // The pose has to be copied before the assignment to front() below, which frees the
            // old transform and leaves transform_ stale until it is set again.
            t->SetLocalPosition(transform_->localPosition());
            t->SetLocalRotation(transform_->localRotation());
            t->SetLocalScale(transform_->localScale());
            components_.front() = std::move(component);
        } else {
            components_.insert(components_.begin(), std::move(component));
        }
        transform_ = t;
        return raw;
    }
    components_.push_back(std::move(component));
    // The component is already in the list, so GetComponent finds it during its own Awake. On an
    // active object Awake and OnEnable run inside this call.
    detail::World::Get().ComponentAdded(raw);
    return raw;
}

// ---- World -------------------------------------------------------------------------

namespace detail {

World& World::Get() {
    static World* world = new World();  // lives for the process; Reset empties it
    return *world;
}

World::World() { Init(); }

void World::Init() {
    // Scene handles must not be 0, which marks template objects that belong to no scene.
    keepScene_ = NewScene("DontDestroyOnLoad", "", -1);
    activeScene_ = NewScene("", "", -1);
}

SceneData* World::FindScene(int handle) {
    for (auto& s : scenes_)
        if (s->handle == handle) return s.get();
    return nullptr;
}

// Dereferenced unchecked, as in KeepScene: activeScene_ must name a scene still in scenes_, so
// choose another active scene before removing the current one.
SceneData& World::ActiveScene() { return *FindScene(activeScene_); }
SceneData& World::KeepScene() { return *FindScene(keepScene_); }

int World::NewScene(std::string name, std::string path, int buildIndex) {
    // Held by pointer so that a SceneData stays at its address while scenes_ grows.
    auto s = std::make_unique<SceneData>();
    s->handle = nextScene_++;
    s->name = std::move(name);
    s->path = std::move(path);
    s->buildIndex = buildIndex;
    int h = s->handle;
    scenes_.push_back(std::move(s));
    return h;
}

void World::SetActiveScene(int handle) { activeScene_ = handle; }

void World::ClearScene(int handle) {
    SceneData* s = FindScene(handle);
    if (!s) return;
    // Callbacks may add roots while others are destroyed: empty until none are left.
    while (!s->roots.empty()) DestroyObject(s->roots.back().get());
}

void World::RemoveScene(int handle) {
    ClearScene(handle);
    std::erase_if(scenes_, [&](auto& p) { return p->handle == handle; });
}

// The active scene comes first and the kept one last, which decides the match that Find returns
// when several scenes have one.
std::vector<SceneData*> World::LoadedScenes() {
    std::vector<SceneData*> out;
    out.push_back(&ActiveScene());
    for (auto& s : scenes_)
        if (s->handle != activeScene_ && s->handle != keepScene_) out.push_back(s.get());
    out.push_back(&KeepScene());
    return out;
}

SceneObject* World::NewObject(std::string name, int sceneHandle) {
    // Uses plain new because the constructor is private; World is a friend, but make_unique is
    // not.
    std::unique_ptr<SceneObject> o(new SceneObject(std::move(name)));
    SceneObject* raw = o.get();
    // Added while the object is still in no scene. Attach sets transform_ here, so the object has
    // its transform before AttachRoot makes it active.
    raw->AddComponent<Transform>();
    AttachRoot(std::move(o), sceneHandle);
    return raw;
}

// Finds the list that owns the object. Roots whose handle names no scene, such as templates, are
// in detached_.
std::vector<std::unique_ptr<SceneObject>>& World::SiblingsOf(SceneObject* object) {
    if (object->parent_) return object->parent_->children_;
    if (SceneData* s = FindScene(object->sceneHandle_)) return s->roots;
    return detached_;
}

// Hands ownership to the caller. The scene handle and active flag stay as they were, so an object
// put back must go through AttachRoot or AttachChild to correct them.
std::unique_ptr<SceneObject> World::Detach(SceneObject* object) {
    auto& list = SiblingsOf(object);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
    if (it == list.end()) return nullptr;  // a dead object, no longer in any tree
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    object->parent_ = nullptr;
    return owned;
}

// Each object stores its own handle, so moving a tree means rewriting all of it.
void World::SetScene(SceneObject* object, int handle) {
    object->sceneHandle_ = handle;
    for (auto& c : object->children_) SetScene(c.get(), handle);
}

void World::AttachRoot(std::unique_ptr<SceneObject> object, int sceneHandle, int index) {
    if (!object) return;
    SceneObject* raw = object.get();
    SetScene(raw, sceneHandle);
    auto& list = FindScene(sceneHandle) ? FindScene(sceneHandle)->roots : detached_;
    // A negative or too large index appends: with 3 roots, both -1 and 5 become 3.
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(object));
    RefreshActive(raw);
}

void World::AttachChild(SceneObject* parent, std::unique_ptr<SceneObject> object, int index) {
    if (!object) return;
    SceneObject* raw = object.get();
    // Parent and scene must be set before RefreshActive reads them. A move between two active
    // parents leaves the flag unchanged and so runs no callbacks.
    raw->parent_ = parent;
    SetScene(raw, parent->sceneHandle_);
    auto& list = parent->children_;
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(object));
    RefreshActive(raw);
}

void World::LogCallbackException(Behaviour* b, const char* what) {
    std::string where = std::string("exception in ") + what + " of '" + b->name() + "'";
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // inside a catch block; with no current exception it would terminate the program.
        throw;
    } catch (const std::exception& e) {
        Log::Error(where + ": " + e.what());
    } catch (...) {
        Log::Error(where);
    }
}

void World::Wake(Behaviour* b) {
    Ref<Behaviour> ref(b);
    SceneObject* o = b->sceneObject();
    if (!b->awoken_) {
        // Set before the call so that a nested activation from Awake cannot run Awake twice.
        b->awoken_ = true;
        Register(b);
        startPending_.push_back(ref);
        Invoke(b, "Awake", [b] { b->Awake(); });
    }
    // Awake may have destroyed, disabled or deactivated the behaviour, or already caused OnEnable
    // by toggling it, so everything is tested again. A disabled behaviour gets Awake but no
    // OnEnable yet.
    if (ref && o->activeInHierarchy_ && b->enabled_ && !b->enabledState_ && !b->destroying_) {
        b->enabledState_ = true;
        RendererEnabled(b, true);
        Invoke(b, "OnEnable", [b] { b->OnEnable(); });
    }
}

void World::RefreshActive(SceneObject* root) {
    std::vector<Ref<SceneObject>> tree;
    CollectTree(root, tree);
    for (auto& ref : tree) {
        SceneObject* o = ref.get();
        if (!o) continue;
        // Marking an object as destroying turns it off here, which is how DestroyObject gets
        // OnDisable delivered. When a parent goes off, a child with activeSelf_ still true
        // follows, as its parent's flag is already false.
        bool now = o->activeSelf_ && !o->destroying_ && FindScene(o->sceneHandle_) &&
                   (!o->parent_ || o->parent_->activeInHierarchy_);
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        for (auto& b : BehavioursOf(o)) {
            // An earlier callback in this loop may have destroyed this behaviour or the whole
            // object.
            if (!b || !ref) continue;
            if (now) {
                // A callback deactivated the object again and the nested refresh has dealt with
                // it, so the remaining behaviours must not be woken.
                if (!o->activeInHierarchy_) break;
                Wake(b.get());
            } else {
                // An inactive object runs no routines, whether or not its behaviours are enabled.
                StopRoutinesOf(b.get());
                if (!b->enabledState_) continue;
                // Cleared before OnDisable, so a nested refresh or SetEnabled does not deliver it
                // again.
                b->enabledState_ = false;
                Behaviour* raw = b.get();
                RendererEnabled(raw, false);
                Invoke(raw, "OnDisable", [raw] { raw->OnDisable(); });
            }
        }
    }
}

void World::ComponentAdded(Component* component) {
    auto* b = dynamic_cast<Behaviour*>(component);
    if (b && component->sceneObject()->activeInHierarchy_) Wake(b);
}

void World::EnabledChanged(Behaviour* b) {
    // Nothing is lost by returning for an inactive object: Wake reads enabled_ when the object
    // becomes active.
    if (!b->awoken_ || b->destroying_ || !b->sceneObject()->activeInHierarchy_) return;
    if (b->enabled_ && !b->enabledState_) {
        b->enabledState_ = true;
        RendererEnabled(b, true);
        Invoke(b, "OnEnable", [b] { b->OnEnable(); });
    } else if (!b->enabled_ && b->enabledState_) {
        b->enabledState_ = false;
        RendererEnabled(b, false);
        Invoke(b, "OnDisable", [b] { b->OnDisable(); });
    }
}

void World::Register(Behaviour* b) {
    // The order is read once, at waking; a later change in what ExecutionOrder returns has no
    // effect.
    b->order_ = b->ExecutionOrder();
    // -2 means waiting in added_, and Merge replaces it with the real index. A behaviour woken
    // during a phase thus stays out of the update list until the next Merge.
    b->slot_ = -2;
    added_.push_back(b);
}

void World::Unregister(Behaviour* b) {
    if (b->slot_ >= 0) {
        // Leaves a hole instead of erasing, because erasing would shift the slots of later
        // behaviours and upset a phase that is walking the list. Merge closes the holes.
        updateList_[b->slot_] = nullptr;
        listDirty_ = true;
    } else if (b->slot_ == -2) {
        std::erase(added_, b);
    }
    b->slot_ = -1;
}

void World::Merge() {
    if (added_.empty() && !listDirty_) return;
    std::erase(updateList_, nullptr);
    size_t old = updateList_.size();
    updateList_.insert(updateList_.end(), added_.begin(), added_.end());
    added_.clear();
    auto byOrder = [](Behaviour* a, Behaviour* b) { return a->order_ < b->order_; };
    // Removals keep the list sorted, so the sort is needed when something was added. It is stable:
    // adding order 0 to 0, 0, 5 puts the newcomer third, after those that woke earlier.
    if (!std::is_sorted(updateList_.begin(), updateList_.end(), byOrder) || old != updateList_.size())
        std::stable_sort(updateList_.begin(), updateList_.end(), byOrder);
    for (size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->slot_ = static_cast<int>(i);
    listDirty_ = false;
}

template <typename Fn>
void World::RunPhase(const char* what, Fn&& fn) {
    Merge();
    for (size_t i = 0; i < updateList_.size(); ++i) {
        Behaviour* b = updateList_[i];
        // Null when an earlier callback of this phase destroyed the behaviour. The started_ test
        // keeps Update from running before Start.
        if (b && b->started_ && b->enabledState_) Invoke(b, what, [&] { fn(b); });
    }
}

void World::RunStart() {
    // Behaviours woken by a Start are started in the same pass.
    for (size_t i = 0; i < startPending_.size(); ++i) {
        // Read by index because Start may push new entries and move the array.
        Behaviour* b = startPending_[i].get();
        if (!b || b->started_ || !b->enabledState_) continue;
        b->started_ = true;
        Invoke(b, "Start", [b] { b->Start(); });
    }
    // Behaviours that are still disabled or inactive stay queued and get their Start in a later
    // pass.
    std::erase_if(startPending_, [](const Ref<Behaviour>& r) { return !r || r->started_; });
}

void World::RunFixedUpdate() {
    RunPhase("FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
}
void World::RunUpdate() {
    RunPhase("Update", [](Behaviour* b) { b->Update(); });
}
void World::RunLateUpdate() {
    RunPhase("LateUpdate", [](Behaviour* b) { b->LateUpdate(); });
}

void World::ForEachActiveBehaviour(const std::function<void(Behaviour*)>& fn) {
    Merge();
    std::vector<Ref<Behaviour>> all;
    for (Behaviour* b : updateList_)
        if (b && b->enabledState_) all.emplace_back(b);
    // Checked again for each one, since an earlier fn may have destroyed or disabled it. Unlike
    // RunPhase, this includes behaviours that have not started.
    for (auto& b : all)
        if (b && b->enabledState_) fn(b.get());
}

void World::RequestDestroy(Object* object, float delay) {
    // -1 lies before any clock value, so it is due at the next pass; a delay of 2 asked for at
    // time 10 gives 12.
    double due = delay > 0 ? Time::timeAsDouble() + delay : -1.0;
    destroys_.push_back({Ref<Object>(object), due});
}

void World::ProcessDestroys() {
    double now = Time::timeAsDouble();
    // Destroys asked for by OnDestroy are carried out in the same pass.
    for (size_t i = 0; i < destroys_.size(); ++i) {
        // A delay of 0.1f is about 0.1000000015 as a double, so without the margin it would miss a
        // clock reading exactly 0.1 and wait another frame.
        if (destroys_[i].due > now + 1e-6) continue;  // float delays against double clocks
        Object* o = destroys_[i].object.get();
        // Emptying the entry marks it for the erase below. It is done before DestroyNow, whose
        // callbacks may add requests and move the array.
        destroys_[i].object.Reset();
        if (o) DestroyNow(o);
    }
    std::erase_if(destroys_, [](const PendingDestroy& d) { return !d.object; });
}

void World::DestroyNow(Object* object) {
    if (auto* so = dynamic_cast<SceneObject*>(object))
        DestroyObject(so);
    else
        DestroyComponent(static_cast<Component*>(object));
}

void World::DestroyObject(SceneObject* object) {
    if (object->destroying_) return;
    std::vector<Ref<SceneObject>> tree;
    CollectTree(object, tree);
    // Marked before any callback runs, so a nested destroy of any object in this tree returns at
    // once.
    for (auto& o : tree) o->destroying_ = true;
    RefreshActive(object);  // OnDisable
    for (auto& o : tree) {
        if (!o) continue;
        for (auto& b : BehavioursOf(o.get())) {
            // Skips behaviours that never had Awake and those already being destroyed on their
            // own.
            if (!b || !b->awoken_ || b->destroying_) continue;
            b->destroying_ = true;
            Behaviour* raw = b.get();
            Invoke(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
        }
    }
    // Detached after the callbacks, so OnDestroy still sees its parent and children in place.
    std::unique_ptr<SceneObject> owned = Detach(object);
    Release(owned.get());
    Bury(std::move(owned));
}

void World::Release(SceneObject* object) {
    for (auto& child : object->children_) Release(child.get());
    for (auto& c : object->components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            // Routines and update list entries must go before the memory does, since the list
            // holds plain pointers.
            StopRoutinesOf(b);
            Unregister(b);
        }
        c->handle()->object = nullptr;
    }
    object->handle()->object = nullptr;
    // The unique_ptr that owns `object` frees the tree.
}

void World::DestroyComponent(Component* component) {
    if (component->destroying_) return;
    SceneObject* owner = component->sceneObject();
    // Refused because code throughout uses an object's transform without a null check.
    if (component == owner->transform_) {
        Log::Error("the Transform of '" + owner->name_ + "' cannot be destroyed; destroy the object instead");
        return;
    }
    component->destroying_ = true;
    Ref<Component> ref(component);
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        if (b->enabledState_) {
            b->enabledState_ = false;
            RendererEnabled(b, false);
            StopRoutinesOf(b);
            Invoke(b, "OnDisable", [b] { b->OnDisable(); });
        }
        if (ref && b->awoken_) Invoke(b, "OnDestroy", [b] { b->OnDestroy(); });
        // A callback destroyed the whole object, which has already unregistered and released this
        // component.
        if (!ref) return;
        // Stopped a second time because OnDisable or OnDestroy may have started new routines.
        StopRoutinesOf(b);
        Unregister(b);
    }
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == component; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    // Cleared by hand because Bury may keep the memory, and the destructor would then empty the
    // Refs too late.
    owned->handle()->object = nullptr;
    Bury(std::move(owned));
}

// Takes ownership in either case; outside a frame the object is freed on return.
void World::Bury(std::unique_ptr<Object> dead) {
    // Inside a frame the memory outlives the callback that destroyed it: a caller still
    // holding a plain pointer reads a dead object (whose Refs are empty), not freed memory.
    if (Application::inFrame()) graveyard_.push_back(std::move(dead));
}

void World::EmptyGraveyard() {
    while (!graveyard_.empty()) {
        // Moved out first, because a destructor may bury more objects while this batch is cleared;
        // the loop then takes those too.
        auto dead = std::move(graveyard_);
        dead.clear();
    }
}

void World::Reset() {
    // Scene objects first (their OnDisable/OnDestroy run), then templates silently.
    for (int round = 0; round < 8; ++round) {
        // Callbacks may create objects in a scene already emptied, so passes repeat until one
        // finds nothing, with a limit of 8 in case callbacks keep creating them.
        bool any = false;
        for (auto* s : LoadedScenes()) {
            while (!s->roots.empty()) {
                any = true;
                DestroyObject(s->roots.back().get());
            }
        }
        if (!any) break;
    }
    while (!detached_.empty()) {
        std::unique_ptr<SceneObject> owned = std::move(detached_.back());
        detached_.pop_back();
        // Release runs no callbacks; the object itself is freed at the end of this iteration.
        Release(owned.get());
    }
    EmptyGraveyard();
    scenes_.clear();
    updateList_.clear();
    added_.clear();
    listDirty_ = false;
    startPending_.clear();
    destroys_.clear();
    // Numbering restarts, so Init gives the kept scene 1 and the active one 2. Handles saved
    // before a reset may therefore name different scenes afterwards.
    nextScene_ = 1;
    Init();
}

// Returning true from fn ends the walk over all scenes. The live lists are walked directly, so fn
// must not add, move or destroy objects or components.
void ForEachSceneComponent(bool includeInactive, const std::function<bool(Component*)>& fn) {
    for (auto* scene : World::Get().LoadedScenes())
        for (auto& root : scene->roots)
            if (root->ForEachComponentInTree(includeInactive, fn)) return;
}

}  // namespace detail
}  // namespace engine
