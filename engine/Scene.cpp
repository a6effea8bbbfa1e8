#include "engine/Scene.h"

#include <deque>
#include <filesystem>

#include "engine/Application.h"
#include "engine/codec/Json.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/assets/AssetLayout.h"
#include "engine/Template.h"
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

Event<Scene, LoadSceneMode>& SceneManager::sceneLoadedWithMode() {
    static Event<Scene, LoadSceneMode> e;
    return e;
}

Event<Scene>& SceneManager::sceneUnloaded() {
    static Event<Scene> e;
    return e;
}

namespace {

std::deque<std::shared_ptr<SceneLoadOperation>>& queue() {
    static std::deque<std::shared_ptr<SceneLoadOperation>> q;
    return q;
}

// A scene is named by a plain file name inside the package's scene folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    queue().push_back(op);
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(const std::string& name) {
    auto op = LoadSceneAsync(name);
    if (!Application::inFrame()) ProcessLoads();
    return op;
}

std::string SceneManager::SceneNameByBuildIndex(int buildIndex) {
    constexpr std::uintmax_t kMaxListBytes = 64 * 1024;
    std::filesystem::path file = Paths::PackageDir() / "Settings" / "BuildScenes.json";
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxListBytes) {
        Log::Error("the build scene list cannot be read: " + file.string());
        return {};
    }
    auto text = ReadFileText(file);
    auto json = text ? JsonText::Parse(JsonText::StripBom(*text)) : std::nullopt;
    const Json* scenes = json && json->is_object() && json->contains("scenes") ? &(*json)["scenes"] : nullptr;
    if (!scenes || !scenes->is_array()) {
        Log::Error("the build scene list is not a scene list: " + file.string());
        return {};
    }
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes->size()) || !(*scenes)[buildIndex].is_string())
        return {};
    return (*scenes)[buildIndex].get<std::string>();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(int buildIndex) {
    std::string name = SceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("no scene at build index " + std::to_string(buildIndex));
        auto op = std::make_shared<SceneLoadOperation>();
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    return LoadScene(name);
}

bool SceneManager::Read(SceneLoadOperation& op) {
    auto fail = [&](const std::string& why) {
        Log::Error("scene '" + op.name_ + "': " + why);
        op.failed_ = true;
        op.done_ = true;
        return false;
    };
    if (!IsPlainName(op.name_)) return fail("not a scene name");
    std::filesystem::path file = Paths::PackageDir() / "scenes" / (op.name_ + AssetLayout::kSceneSuffix);
    auto text = ReadFileText(file);
    if (!text) return fail("file cannot be read: " + file.string());
    auto built = detail::BuildSceneFromText(*text, file.string());
    if (!built.ok) return fail("not loaded, see the errors above");
    op.path_ = file.string();
    op.buildIndex_ = built.buildIndex;
    for (SceneObject* r : built.roots) op.staged_.emplace_back(r);
    op.read_ = true;
    op.progress_ = 0.9f;
    return true;
}

void SceneManager::Activate(SceneLoadOperation& op) {
    auto& world = detail::World::Get();
    Scene old(world.ActiveScene().handle);
    int fresh = world.NewScene(op.name_, op.path_, op.buildIndex_);
    // The old scene's objects go first (OnDisable/OnDestroy); objects made meanwhile
    // belong to the new scene.
    world.SetActiveScene(fresh);
    world.ClearScene(old.handle());
    detail::RunGuarded("a scene-unloaded listener", [&] { sceneUnloaded().Invoke(old); });
    world.RemoveScene(old.handle());
    for (auto& r : op.staged_)
        if (r) world.AttachRoot(world.Detach(r.get()), fresh);
    op.staged_.clear();
    op.progress_ = 1.0f;
    op.done_ = true;
    detail::RunGuarded("a scene-loaded listener", [&] { sceneLoaded().Invoke(Scene(fresh)); });
    detail::RunGuarded("a scene-loaded listener", [&] { sceneLoadedWithMode().Invoke(Scene(fresh), LoadSceneMode::Single); });
}

void SceneManager::ProcessLoads() {
    auto& q = queue();
    while (!q.empty()) {
        auto op = q.front();
        if (!op->read_ && !Read(*op)) {
            q.pop_front();
            continue;
        }
        // A load waiting for activation holds back the loads behind it.
        if (!op->allowActivation_) return;
        q.pop_front();
        Activate(*op);
    }
}

namespace detail {
void ResetSceneLoads() { queue().clear(); }
}  // namespace detail
}  // namespace engine
