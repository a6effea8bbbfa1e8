#include "engine/Scene.h"

#include <deque>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {
namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

detail::SceneData* DataOf(int handle) { return handle ? detail::World::Get().FindScene(handle) : nullptr; }

}  // namespace

bool Scene::IsValid() const { return DataOf(handle_) != nullptr; }
const std::string& Scene::name() const {
    auto* d = DataOf(handle_);
    return d ? d->name : EmptyText();
}
const std::string& Scene::path() const {
    auto* d = DataOf(handle_);
    return d ? d->path : EmptyText();
}
int Scene::buildIndex() const {
    auto* d = DataOf(handle_);
    return d ? d->buildIndex : -1;
}
int Scene::rootCount() const {
    auto* d = DataOf(handle_);
    return d ? static_cast<int>(d->roots.size()) : 0;
}
std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    if (auto* d = DataOf(handle_))
        for (auto& r : d->roots) out.push_back(r.get());
    return out;
}

Scene SceneManager::GetActiveScene() { return Scene(detail::World::Get().ActiveScene().handle); }

int SceneManager::sceneCount() { return static_cast<int>(detail::World::Get().LoadedScenes().size()) - 1; }

Scene SceneManager::GetSceneByName(const std::string& name) {
    for (auto* s : detail::World::Get().LoadedScenes())
        if (s->name == name) return Scene(s->handle);
    return Scene();
}

Event<Scene>& SceneManager::sceneLoaded() {
    static Event<Scene> e;
    return e;
}

Event<Scene>& SceneManager::sceneUnloaded() {
    static Event<Scene> e;
    return e;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    op->done_ = true;
    op->failed_ = true;
    Log::Error("scene '" + name + "': scene loading is not available yet");
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(const std::string& name) { return LoadSceneAsync(name); }

void SceneManager::ProcessLoads() {}

namespace detail {
void ResetSceneLoads() {}
void ResetTemplates() {}
}  // namespace detail
}  // namespace engine
