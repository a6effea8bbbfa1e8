#pragma once
// Small helpers the PVP screens share: the click sound, showing a widget's object, and an
// ancestor of a widget (the templates group a text or an image under holders).
#include "core/AudioCtr.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace PvpScreenKit {

inline void Click() {
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(3);
}

inline void Show(engine::Object* o, bool shown) {
    if (auto* go = dynamic_cast<engine::SceneObject*>(o)) go->SetActive(shown);
    else if (auto* c = dynamic_cast<engine::Component*>(o)) c->sceneObject()->SetActive(shown);
}

inline engine::SceneObject* ParentOf(engine::Component* c, int up = 1) {
    if (!c) return nullptr;
    engine::Transform* t = c->transform();
    for (int i = 0; i < up && t; ++i) t = t->parent();
    return t ? t->sceneObject() : nullptr;
}

}  // namespace PvpScreenKit
