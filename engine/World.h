#pragma once
// Inside the engine core only: the store behind scenes, objects and the behaviour lists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine::detail {

// Runs `fn`; an exception is logged ("exception in <what>: ...") and goes no further.
void RunGuarded(const char* what, const std::function<void()>& fn);

// Lists a renderer, light or particle system for the render stage while its OnEnable
// holds (defined there); other behaviours are let through.
void RendererEnabled(Component* renderer, bool enabled);

struct SceneData {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

class World {
public:
    static World& Get();

    // Scenes. Handle 0 names no scene: objects there are template objects.
    SceneData* FindScene(int handle);
    SceneData& ActiveScene();
    SceneData& KeepScene();
    int NewScene(std::string name, std::string path, int buildIndex);
    void SetActiveScene(int handle);
    // Destroys the scene's objects (with their callbacks); RemoveScene then forgets it.
    void ClearScene(int handle);
    void RemoveScene(int handle);
    // Loaded scenes, the active one first, the keep-across-loads scene last.
    std::vector<SceneData*> LoadedScenes();

    // Hierarchy. Attaching delivers Awake/OnEnable/OnDisable for what changed.
    SceneObject* NewObject(std::string name, int sceneHandle);
    std::unique_ptr<SceneObject> Detach(SceneObject* object);
    void AttachRoot(std::unique_ptr<SceneObject> object, int sceneHandle, int index = -1);
    void AttachChild(SceneObject* parent, std::unique_ptr<SceneObject> object, int index = -1);
    std::vector<std::unique_ptr<SceneObject>>& SiblingsOf(SceneObject* object);
    void RefreshActive(SceneObject* root);
    Component* AttachComponent(SceneObject* object, std::unique_ptr<Component> component) {
        return object->Attach(std::move(component));
    }

    // Lifecycle.
    void ComponentAdded(Component* component);
    void EnabledChanged(Behaviour* behaviour);
    void RequestDestroy(Object* object, float delay);
    void DestroyNow(Object* object);
    void ProcessDestroys();
    // Frees what was destroyed during the frame (called when the frame ends).
    void EmptyGraveyard();
    void ForEachActiveBehaviour(const std::function<void(Behaviour*)>& fn);

    // Frame phases.
    void RunStart();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    // Destroys every object (scene objects with their callbacks) and starts over.
    void Reset();

    // Runs one callback of a behaviour; an exception is logged, never passed on.
    template <typename Fn>
    static void Invoke(Behaviour* b, const char* what, Fn&& call) {
        try {
            call();
        } catch (...) {
            LogCallbackException(b, what);
        }
    }
    static void LogCallbackException(Behaviour* b, const char* what);  // inside a catch

private:
    World();
    void Init();
    void Wake(Behaviour* b);
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    void Merge();
    template <typename Fn>
    void RunPhase(const char* what, Fn&& fn);
    void DestroyObject(SceneObject* object);
    void DestroyComponent(Component* component);
    void Release(SceneObject* object);
    void SetScene(SceneObject* object, int handle);
    void Bury(std::unique_ptr<Object> dead);

    std::vector<std::unique_ptr<SceneData>> scenes_;
    std::vector<std::unique_ptr<SceneObject>> detached_;
    int activeScene_ = 0;
    int keepScene_ = 0;
    int nextScene_ = 1;

    std::vector<Behaviour*> updateList_;
    std::vector<Behaviour*> added_;
    bool listDirty_ = false;
    std::vector<Ref<Behaviour>> startPending_;
    struct PendingDestroy {
        Ref<Object> object;
        double due;
    };
    std::vector<PendingDestroy> destroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
};

}  // namespace engine::detail
