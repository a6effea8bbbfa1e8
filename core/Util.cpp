/*
 * Implements waiting helpers, call timing, a register of components for finding destroyed ones,
 * and the cached playing flag. The waits start coroutines on the routine runner, and the task
 * forms wrap the callback forms by completing a task source from the callback.
 */
#include "core/Util.h"

#include <chrono>

#include "core/ApplicationUtils.h"
#include "core/DataUtil.h"
#include "core/ExceptionText.h"
#include "core/RuntimeState.h"
#include "core/TypeName.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Reflection.h"
#include "engine/codec/Digest.h"
#include "engine/render/ParticleSystem.h"

ENGINE_REGISTER_COMPONENT(Memento);

engine::RoutineHandle Util::WaitTrue(std::function<bool()> condition, std::function<void()> trueAction) {
    // A condition that already holds runs the action before this returns, and the empty handle
    // tells the caller that there is nothing to stop.
    if (condition()) {
        if (trueAction) trueAction();
        return {};
    }
    return KStore::RoutineRunner::Run(_WaitTrue(std::move(condition), std::move(trueAction)));
}

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle once the caller has returned.
engine::Routine Util::_WaitTrue(std::function<bool()> condition, std::function<void()> trueAction) {
    co_await engine::WaitUntil{condition};
    if (trueAction) trueAction();
}

KStore::Task<bool> Util::WaitTrueTask(std::function<bool()> condition) {
    KStore::TaskCompletionSource<bool> tcs;
    // The condition is read again here, so the result can be false if it changed after the wait
    // ended.
    WaitTrue(condition, [tcs, condition] { tcs.SetResult(condition()); });
    return tcs.GetTask();
}

engine::RoutineHandle Util::Timeout(float second, std::function<void()> timeoutAction) {
    return KStore::RoutineRunner::Run(WaitTimeout(second, std::move(timeoutAction)));
}

engine::Routine Util::WaitTimeout(float second, std::function<void()> timeoutAction) {
    co_await engine::WaitForSeconds{second};
    if (timeoutAction) timeoutAction();
}

KStore::Task<int> Util::WaitTimeoutTask(float second) {
    KStore::TaskCompletionSource<int> tcs;
    // The 0 carries no information; it just completes the task.
    Timeout(second, [tcs] { tcs.SetResult(0); });
    return tcs.GetTask();
}

void Util::ReportUnhandled(const std::exception_ptr& error) {
    // SkipWait calls this for successful tasks too, and their null exception logs nothing.
    if (error) engine::Log::Error("unhandled task failure: " + KStore::ExceptionText(error));
}

void Util::ReportEmptyList() { engine::Log::Error("RandomInList of an empty list"); }

engine::TimeSpan Util::CheckRunTime(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    if (action) action();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // The count is in units of 100 nanoseconds: one millisecond is 1,000,000 ns and gives 10,000.
    return engine::TimeSpan(ns / 100);
}

void ComponentHostExtendtions::SetAllParticleActive(engine::SceneObject* sceneObject, bool active) {
    if (!sceneObject) return;
    for (auto* ps : sceneObject->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->sceneObject()->SetActive(active);
}

std::string Util::SizeString(std::uint64_t bytes) { return SizeStringU64::ToSizeString(bytes); }

// The key follows the folder path, so moving the application to another folder changes it.
std::string Util::GetProjectKey() { return engine::Digest::Md5Hex(engine::AsBytes(engine::Paths::PackageDir().string())); }

CheckReferenceMgr& CheckReferenceMgr::Instance() { return KStore::RuntimeState<CheckReferenceMgr>(); }

void CheckReferenceMgr::AddRef(engine::Component* component) {
    // typeid on the dereferenced pointer gives the dynamic type of the component, not
    // engine::Component.
    std::string type = component ? KStore::ShortTypeName(typeid(*component)) : std::string();
    // The running index keeps keys unique, so registering a component twice gives two entries.
    // Type and path are written down now because they cannot be read once the component is
    // destroyed.
    std::string key = "<color=red>Index:" + std::to_string(count) + "</color>,<color=red>ComponentType:" + type +
                      "</color>,<color=red>Path:" + GetSceneObjectPath(component) + "</color>";
    refs[key] = Entry{component != nullptr, engine::Ref<engine::Component>(component)};
    ++count;
}

void CheckReferenceMgr::PrintLog() const {
    engine::Log::Error("打印销毁了但还被引用的物件:");
    for (const auto& [key, entry] : refs) {
        // hadTarget is tested first, because a Ref made from null also reads as empty and would
        // pass for a destroyed component. Live components with an object print nothing. Entries
        // come in text order, so index 10 precedes index 2.
        if (!entry.hadTarget) engine::Log::Error("Target is null " + key);
        else if (!entry.ref) engine::Log::Error("Component is null " + key);
        else if (!entry.ref->sceneObject()) engine::Log::Error("Component attached game object is null " + key);
    }
}

std::string CheckReferenceMgr::GetSceneObjectPath(const engine::Component* component) {
    if (!component || !component->sceneObject()) return "";
    std::string path = "/" + component->sceneObject()->name();
    // Parents are put in front while walking up, so the path reads from the root, as in
    // /Root/Panel/Icon.
    for (const engine::SceneObject* p = component->sceneObject()->parent(); p; p = p->parent())
        path = "/" + p->name() + path;
    return path;
}

namespace KStore {
namespace {

std::optional<bool>& playing() { return RuntimeState<std::optional<bool>>(); }

}  // namespace

bool ApplicationUtils::IsPlaying() {
    // The engine is asked once, at the first call without a stored value. Afterwards the stored
    // answer holds until SetIsPlaying replaces it.
    if (!playing()) playing() = engine::Application::isPlaying();
    return *playing();
}

void ApplicationUtils::SetIsPlaying(bool value) { playing() = value; }

}  // namespace KStore
