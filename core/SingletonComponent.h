#pragma once
// Component singletons. SingletonComponent<T>: the one live T, found in the loaded scenes
// or created on a new object named after T, and kept across scene loads.
// SingletonSceneComponent<T>: the T of the loaded scenes, or none; it dies with its scene.
// An instance counts as absent once its object has been destroyed (the stored handle then
// reads empty), so the next access resolves again. A runtime reset forgets both.
#include "core/TypeName.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"

namespace KStore::detail {
// Forgets a stored instance at every runtime reset (registered once per instance slot).
template <typename T>
void ForgetOnReset(engine::Ref<T>& slot) {
    static const bool once = (engine::Runtime::AddResetHook([&slot] { slot.Reset(); }), true);
    (void)once;
}

// A new scene object named after T carrying a new T.
template <typename T>
T* CreateOnNewObject() {
    engine::SceneObject* go = engine::SceneObject::Create(KStore::ShortTypeName<T>());
    return go->AddComponent<T>();
}
}  // namespace KStore::detail

template <typename T>
class SingletonComponent : public engine::Behaviour {
public:
    static T* Instance() {
        if (!ms_instance) {
            KStore::detail::ForgetOnReset(ms_instance);
            ms_instance = engine::FindObjectOfType<T>();
            if (!ms_instance) CreateInstance();
            if (ms_instance) engine::DontDestroyOnLoad(ms_instance->sceneObject());
        }
        return ms_instance.get();
    }

protected:
    SingletonComponent() = default;

private:
    static T* CreateInstance() {
        if (!ms_instance) ms_instance = KStore::detail::CreateOnNewObject<T>();
        return ms_instance.get();
    }
    static inline engine::Ref<T> ms_instance;
};

template <typename T>
class SingletonSceneComponent : public engine::Behaviour {
public:
    static T* Instance() {
        if (!ms_instance) {
            KStore::detail::ForgetOnReset(ms_instance);
            ms_instance = engine::FindObjectOfType<T>();
        }
        return ms_instance.get();
    }

protected:
    SingletonSceneComponent() = default;

private:
    // As the persistent singleton creates its instance, but the object is not kept across
    // scene loads. Nothing calls it: Instance only finds.
    [[maybe_unused]] static T* CreateInstance() {
        if (!ms_instance) ms_instance = KStore::detail::CreateOnNewObject<T>();
        return ms_instance.get();
    }
    static inline engine::Ref<T> ms_instance;
};
