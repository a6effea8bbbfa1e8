/*
 * Gives scene objects small behaviours that work independently of each other, mostly by doing one
 * thing when the object wakes or starts. The exceptions are the spinner and the probe, which act
 * every frame, the pointer relay, which is fetched or added on demand, and the path helper, which
 * is a plain static function.
 */
#include "match/SceneComponents.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "match/HighlightEffect.h"

ENGINE_REGISTER_COMPONENT(RotationController);
ENGINE_REGISTER_COMPONENT(StateImageCtr);
ENGINE_REGISTER_COMPONENT(StaticOccluderController);
ENGINE_REGISTER_COMPONENT(BGCtr);
ENGINE_REGISTER_COMPONENT(BacktoSelect);
ENGINE_REGISTER_COMPONENT(TransformHierachyCapacity);
ENGINE_REGISTER_COMPONENT(PointerListener);

void RotationController::VisitFields(engine::FieldVisitor& v) {
    v.Field("speedX", speedX);
    v.Field("speedY", speedY);
    v.Field("speedZ", speedZ);
}

void RotationController::Awake() { tr = transform(); }

void RotationController::Update() {
    if (!tr) return;
    float dt = engine::Time::deltaTime();
    // Speeds are per second: at 60 frames a second, speedY = 30 turns the object by 0.5 each
    // frame.
    tr->Rotate({speedX * dt, speedY * dt, speedZ * dt});
}

void StateImageCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("sprites", sprites);
    v.Field("spriteNum", spriteNum);
}

void StateImageCtr::Start() {
    // Without this return the draw would have no valid index to give.
    if (sprites.empty()) {
        engine::Log::Error("StateImageCtr: no pictures");
        return;
    }
    // Every picture of the list can be drawn.
    spriteNum = engine::Random::Range(0, static_cast<int>(sprites.size()));
    if (auto* image = GetComponent<engine::Image>()) image->SetSprite(sprites[static_cast<size_t>(spriteNum)]);
}

void StaticOccluderController::Awake() { sceneObject()->GetOrAddComponent<HighlightableObject>()->OccluderOn(); }

void BGCtr::Start() { BGMusic = GetComponent<engine::AudioSource>(); }

void BacktoSelect::VisitFields(engine::FieldVisitor& v) { v.Field("levelIndex", levelIndex); }

// Starting the object is enough to overwrite the stored level.
void BacktoSelect::Start() { engine::Prefs::SetInt("Level", levelIndex); }

void TransformHierachyCapacity::Update() {
    engine::Log::Error(engine::Format("{0}", hierarchyCapacity));
}

PointerListener* PointerListener::Get(engine::SceneObject* object) {
    if (!object) return nullptr;
    return object->GetOrAddComponent<PointerListener>();
}

std::string HierarchyPath::GetPath(engine::SceneObject* child, engine::SceneObject* root) {
    // Both buffers keep their capacity between calls. The pointers in names refer to the objects'
    // own names and are used only within the call.
    static std::vector<const std::string*> names;
    static std::string text;
    names.clear();
    text.clear();
    if (!child) return {};
    if (root && !child->transform()->IsChildOf(root->transform())) return {};
    // Names are gathered from the child upwards and joined in reverse. For Top/Middle/Child with
    // Middle as root, the loop takes Child, the root is added after it, and the result is
    // "Middle/Child".
    for (engine::SceneObject* o = child; o && o != root; o = o->parent()) names.push_back(&o->name());
    if (root) names.push_back(&root->name());
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!text.empty()) text += '/';
        text += **it;
    }
    return text;
}
