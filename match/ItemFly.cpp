/*
 * Copies an icon template under the manager, shrinks and moves the copy to its target, and
 * destroys it when the move ends; a separate component mutes an audio source while sound is off.
 * The manager registers itself in Awake, so Instance gives null before that.
 */
#include "match/ItemFly.h"

#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "match/MatchServices.h"

ENGINE_REGISTER_COMPONENT(ItemFlyObj);
ENGINE_REGISTER_COMPONENT(ItemFlyManager);
ENGINE_REGISTER_COMPONENT(EffectCtr);

void ItemFlyObj::VisitFields(engine::FieldVisitor& v) {
    v.Field("image", image);
    v.Field("itemFlyPos", itemFlyPos);
}

void ItemFlyObj::SetData(std::shared_ptr<engine::Sprite> sprite, engine::Transform* anchor, engine::Vector2 sizeDelta) {
    if (auto* i = image.get()) i->SetSprite(std::move(sprite));
    if (anchor) transform()->SetPosition(anchor->position());
    if (auto* rect = dynamic_cast<engine::RectTransform*>(transform())) rect->SetSizeDelta(sizeDelta);
    engine::tween::Scale(transform(), 0.5f, 0.5f);
    // Without itemFlyPos the icon stays in place, yet the move still runs its 0.5 s and ends in
    // the destroy.
    const engine::Vector3 target = itemFlyPos ? itemFlyPos->position() : transform()->position();
    // A checked reference, since the icon may be destroyed before the tween ends.
    engine::Ref<engine::SceneObject> self(sceneObject());
    engine::tween::Move(transform(), target, 0.5f)->OnComplete([self] {
        if (self) engine::Destroy(self.get());
    });
}

void ItemFlyManager::VisitFields(engine::FieldVisitor& v) { v.Field("itemFlyObj", itemFlyObj); }

void ItemFlyManager::Awake() {
    // A second manager removes its own object and leaves the first registered.
    if (s_Instance && s_Instance.get() != this) {
        engine::Destroy(sceneObject());
        return;
    }
    s_Instance = this;
}

ItemFlyObj* ItemFlyManager::InstantiateItem(std::shared_ptr<engine::Sprite> sprite, engine::Transform* anchor,
                                            engine::Vector2 sizeDelta) {
    if (!itemFlyObj) return nullptr;
    auto* copy = engine::Instantiate(itemFlyObj.get(), transform());
    if (!copy) return nullptr;
    // Switched on explicitly, so the template itself may be kept inactive.
    copy->SetActive(true);
    auto* icon = copy->GetComponent<ItemFlyObj>();
    if (icon) icon->SetData(std::move(sprite), anchor, sizeDelta);
    return icon;
}

void EffectCtr::Start() { sourceEffect = GetComponent<engine::AudioSource>(); }

void EffectCtr::Update() {
    // Read every frame, so a changed setting takes effect without a notification.
    if (auto* source = sourceEffect.get()) source->SetMute(!MatchServices::Instance().record.SoundIsOn);
}
