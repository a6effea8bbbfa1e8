/*
 * Registers the listener component and finds or adds it on an object.
 */
#include "ui/UIEventListener.h"

#include "engine/Reflection.h"

ENGINE_REGISTER_COMPONENT(UIEventListener);

UIEventListener* UIEventListener::Get(engine::SceneObject* go) {
    return go ? go->GetOrAddComponent<UIEventListener>() : nullptr;
}
