#pragma once
// Reward icons flying from a popup to the spot where the player's items are counted, and
// effect sounds that follow the player's sound setting.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {
class Sprite;
class Image;
class AudioSource;
}  // namespace engine

class ItemFlyObj : public engine::Behaviour {
public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Transform> itemFlyPos;
    // Shows the sprite at the anchor with the size, then flies to itemFlyPos at half size
    // in 0.5 s and is destroyed there.
    void SetData(std::shared_ptr<engine::Sprite> sprite, engine::Transform* anchor, engine::Vector2 sizeDelta);
    void VisitFields(engine::FieldVisitor& v) override;
};

class ItemFlyManager : public engine::Behaviour {
public:
    static ItemFlyManager* Instance() { return s_Instance.get(); }
    engine::Ref<engine::SceneObject> itemFlyObj;

    ItemFlyObj* InstantiateItem(std::shared_ptr<engine::Sprite> sprite, engine::Transform* anchor,
                                engine::Vector2 sizeDelta);
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    static inline engine::Ref<ItemFlyManager> s_Instance;
};

class EffectCtr : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> sourceEffect;
    void Start() override;
    void Update() override;
};
