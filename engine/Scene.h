#pragma once
// Scenes: named sets of root objects. One scene is active (new objects go there); the
// objects kept across loads live in a scene of their own. A scene is loaded by name from
// the package folder ("scenes/<name>.json", the same object format as templates); the
// load replaces the active scene: every object not kept across loads is destroyed.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class SceneObject;

// How a load placed its scene: Single replaces the active scene (the only way scenes load
// here); Additive would have kept the others.
enum class LoadSceneMode { Single = 0, Additive = 1 };

// A value naming one loaded scene; it reads as invalid once that scene is unloaded.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : handle_(handle) {}

    int handle() const { return handle_; }
    bool IsValid() const;
    bool isLoaded() const { return IsValid(); }
    const std::string& name() const;  // empty when invalid
    const std::string& path() const;  // the file it came from, empty for a created scene
    int buildIndex() const;           // -1 unless the scene file gives one
    int rootCount() const;
    std::vector<SceneObject*> GetRootObjects() const;

    bool operator==(const Scene& o) const { return handle_ == o.handle_; }

private:
    int handle_ = 0;
};

// The progress of one scene load. While activation is not allowed the load stops at
// progress 0.9 with the scene read but not yet shown.
class SceneLoadOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // True when the load ended without a scene (missing or malformed file).
    bool failed() const { return failed_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

private:
    friend class SceneManager;
    std::string name_;
    std::string path_;
    int buildIndex_ = -1;
    std::vector<Ref<SceneObject>> staged_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool allowActivation_ = true;
    bool read_ = false;
};

class SceneManager {
public:
    static Scene GetActiveScene();
    static int sceneCount();  // loaded scenes, the keep-across-loads scene not counted
    static Scene GetSceneByName(const std::string& name);

    // Starts loading; the work is done in the frame's load step (right after the
    // dispatcher, before Start), one queued load at a time in request order.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // Outside a frame the load happens inside the call; inside a frame it is queued.
    static std::shared_ptr<SceneLoadOperation> LoadScene(const std::string& name);
    // The scene at that position of the build scene list ("Settings/BuildScenes.json" in the
    // package: {"scenes": ["Start", ...]}); an index outside the list fails the load (logged).
    static std::shared_ptr<SceneLoadOperation> LoadScene(int buildIndex);
    // The name at that position of the build scene list, or empty.
    static std::string SceneNameByBuildIndex(int buildIndex);

    // Notices for plain objects: after a scene was loaded (its objects awake), after a
    // scene was unloaded (its objects destroyed).
    static Event<Scene>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    // The same notice as sceneLoaded, with the load's mode, right after it.
    static Event<Scene, LoadSceneMode>& sceneLoadedWithMode();

    // Runs queued loads (called by the frame loop).
    static void ProcessLoads();

private:
    static bool Read(SceneLoadOperation& op);
    static void Activate(SceneLoadOperation& op);
};

}  // namespace engine
