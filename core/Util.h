#pragma once
// Helpers for code that waits for something (frame-driven routines on the routine runner),
// picks a random element or measures a call; collection tests and component helpers.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/RoutineRunner.h"
#include "core/Task.h"
#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class Util {
public:
    static void Evaluate(const std::function<void()>& action) {
        if (action) action();
    }

    // T reads as false while there is nothing yet (a pointer, Ref, shared_ptr, optional).
    // A value there now: the action runs at once and nothing is started (empty handle).
    template <typename T>
    static engine::RoutineHandle WaitObject(std::function<T()> getter, std::function<void(T)> notNullAction) {
        if (T value = getter()) {
            if (notNullAction) notNullAction(value);
            return {};
        }
        return KStore::RoutineRunner::Run(WaitObjectNoNull<T>(std::move(getter), std::move(notNullAction)));
    }

    template <typename T>
    static engine::Routine WaitObjectNoNull(std::function<T()> getter, std::function<void(T)> notNullAction) {
        while (!getter()) co_await engine::NextFrame{};
        if (notNullAction) notNullAction(getter());
    }

    // As WaitObject, but after `second` seconds of game time the wait ends with the
    // action called with none. The action runs once: whichever comes first cancels the other.
    template <typename T>
    static engine::RoutineHandle WaitObjectTimeout(float second, std::function<T()> getter,
                                                   std::function<void(T)> notNullAction) {
        struct Race {
            bool done = false;
            engine::RoutineHandle wait, timeout;
        };
        auto race = std::make_shared<Race>();
        race->wait = WaitObject<T>(std::move(getter), [race, notNullAction](T value) {
            if (race->done) return;
            race->done = true;
            KStore::RoutineRunner::Stop(race->timeout);
            if (notNullAction) notNullAction(value);
        });
        if (race->done) return {};
        race->timeout = Timeout(second, [race, notNullAction] {
            if (race->done) return;
            race->done = true;
            KStore::RoutineRunner::Stop(race->wait);
            if (notNullAction) notNullAction(T{});
        });
        return race->wait;
    }

    static engine::RoutineHandle WaitTrue(std::function<bool()> condition, std::function<void()> trueAction);
    static engine::Routine _WaitTrue(std::function<bool()> condition, std::function<void()> trueAction);
    // Completes with condition() as it reads when the wait ends.
    static KStore::Task<bool> WaitTrueTask(std::function<bool()> condition);
    static engine::RoutineHandle Timeout(float second, std::function<void()> timeoutAction);
    static engine::Routine WaitTimeout(float second, std::function<void()> timeoutAction);
    static KStore::Task<int> WaitTimeoutTask(float second);

    // Lets a task run on unawaited; a failure is logged as an unhandled error.
    template <typename T>
    static void SkipWait(KStore::Task<T> task) {
        if (task.Valid()) task.ContinueWith([task] { ReportUnhandled(task.Exception()); });
    }

    static engine::TimeSpan CheckRunTime(const std::function<void()>& action);
    static std::string SizeString(std::uint64_t bytes);
    // MD5 (lowercase hexadecimal) of the application's data folder path.
    static std::string GetProjectKey();
    static void SaveTextNewFile(const std::string&, const std::string&) {}
    static void SaveTextOldFile(const std::string&, const std::string&) {}

    // The element at a random index; an empty list logs and gives none.
    template <typename T>
    static std::optional<T> RandomInList(const std::vector<T>& list) {
        return RandomIn<T>(std::span<const T>(list));
    }
    // The same for an array.
    template <typename T, std::size_t N>
    static std::optional<T> RandomInList(const std::array<T, N>& array) {
        return RandomIn<T>(std::span<const T>(array));
    }
    template <typename T, std::size_t N>
    static std::optional<T> RandomInList(const T (&array)[N]) {
        return RandomIn<T>(std::span<const T>(array));
    }

private:
    template <typename T>
    static std::optional<T> RandomIn(std::span<const T> items) {
        if (items.empty()) {
            ReportEmptyList();
            return std::nullopt;
        }
        return items[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(items.size())))];
    }
    static void ReportUnhandled(const std::exception_ptr& error);
    static void ReportEmptyList();
};

namespace KStore {

struct CollectionExtentions {
    template <typename C>
    static bool IsNullOrEmpty(const C* c) {
        return c == nullptr || c->size() == 0;
    }
};

// Component T of the scene object (of a component's object), added when missing.
struct ComponentExtentions {
    template <typename T>
    static T* GetOrAddComponent(engine::Component* component) {
        return component ? component->sceneObject()->GetOrAddComponent<T>() : nullptr;
    }
    template <typename T>
    static T* GetOrAddComponent(engine::SceneObject* sceneObject) {
        return sceneObject ? sceneObject->GetOrAddComponent<T>() : nullptr;
    }
};

}  // namespace KStore

struct CollectionsExtendtions {
    template <typename C>
    static bool IsNullOrEmpty(const C* c) {
        return KStore::CollectionExtentions::IsNullOrEmpty(c);
    }
    template <typename C>
    static bool IsNotNullNorEmpty(const C* c) {
        return !IsNullOrEmpty(c);
    }
    template <typename C>
    static bool IsArrayNullOrEmpty(const C* c) {
        return IsNullOrEmpty(c);
    }
};

struct ComponentHostExtendtions : KStore::ComponentExtentions {
    // Every particle system under the object, inactive ones included, has its own object
    // activated or deactivated.
    static void SetAllParticleActive(engine::SceneObject* sceneObject, bool active);
};

struct SceneObjectUtil {
    // None for none; otherwise component T of the object, added when missing.
    template <typename T>
    static T* AddComponent(engine::SceneObject* sceneObject) {
        return KStore::ComponentExtentions::GetOrAddComponent<T>(sceneObject);
    }
};

// A debugging aid: components registered here that have been destroyed are listed by
// PrintLog. A registration of none has no target from the start.
class CheckReferenceMgr {
public:
    static CheckReferenceMgr& Instance();
    void AddRef(engine::Component* component);
    void PrintLog() const;
    static std::string GetSceneObjectPath(const engine::Component* component);

private:
    struct Entry {
        bool hadTarget = false;
        engine::Ref<engine::Component> ref;
    };
    std::map<std::string, Entry> refs;
    int count = 0;
};

// An engine component without fields or behaviour.
class Memento : public engine::Behaviour {};
