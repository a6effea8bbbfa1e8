/*
 * Creates the shared hooks component whenever the stored reference is empty, and marks its object
 * DontDestroyOnLoad so that subscriptions survive scene changes.
 */
#include "core/FrameCallbackHooks.h"

#include "core/SingletonComponent.h"

#include "engine/Application.h"
#include "engine/Reflection.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::FrameCallbackHooks, "KStore.FrameCallbackHooks");

namespace KStore {

FrameCallbackHooks* FrameCallbackHooks::Instance() {
    if (!s_Instance) {
        detail::ForgetOnReset(s_Instance);
        engine::SceneObject* go = engine::SceneObject::Create("FrameCallbackHooks");
        s_Instance = go->AddComponent<FrameCallbackHooks>();
        engine::DontDestroyOnLoad(go);
    }
    return s_Instance.get();
}

}  // namespace KStore
