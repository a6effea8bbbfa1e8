#include "core/FrameCallbackHooks.h"

#include "engine/Application.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::FrameCallbackHooks, "KStore.FrameCallbackHooks");

namespace KStore {

FrameCallbackHooks* FrameCallbackHooks::Instance() {
    if (!s_Instance) {
        static const bool once = (engine::Runtime::AddResetHook([] { s_Instance.Reset(); }), true);
        (void)once;
        engine::SceneObject* go = engine::SceneObject::Create("FrameCallbackHooks");
        s_Instance = go->AddComponent<FrameCallbackHooks>();
        engine::DontDestroyOnLoad(go);
    }
    return s_Instance.get();
}

}  // namespace KStore
