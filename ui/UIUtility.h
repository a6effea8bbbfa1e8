#pragma once
// Helpers for screens: the panel open and close animations by kind, list-item and widget
// tweens, the link between a screen and its binds, the release of a closed screen's
// references, look-ups by name, activation, sprites, colours and the design screen size.
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {
class Behaviour;
class Graphic;
class Image;
class RectTransform;
class SceneObject;
class Selectable;
class Sprite;
class Transform;
}  // namespace engine

class UIBase;
class UIWidgetBinds;

enum class EUIOpenType {
    None = 0,
    PopLeft = 1,
    PopRight = 2,
    PopUp = 3,
    PopDown = 4,
    TransformBig = 5,
    FadeIn = 6,
    FadeOut = 7,
    Expand = 8,
    OpenWindow = 9,
};

class UIUtility {
public:
    static constexpr float Ratio4x3 = 4.0f / 3.0f;
    static constexpr float Ratio16x9 = 16.0f / 9.0f;
    static int WidthGameUse() { return 1280; }
    static int HeightGameUse() { return 720; }

    // Plays the panel animation of the kind; `action` runs when it ends. Every kind runs on
    // the unscaled clock, so a screen opened or closed at time scale 0 still arrives.
    static void OpenUI(engine::Transform* transform, EUIOpenType type, bool open, std::function<void()> action,
                       float time_1, float time_2, int pingpong_count);
    static void DoAction(const std::function<void()>& action) {
        if (action) action();
    }
    static void TweenScrollItem(EUIOpenType type, engine::RectTransform* rect, int index, int maxIndex, float delay,
                                float duration, float movementScale, float deltaDelay, std::function<void()> callBack);
    static void TweenMovement(engine::RectTransform* rect, engine::Vector3 movement, float duration, float delay,
                              bool needFadeIn, std::function<void()> callback);
    static void TweenScale(engine::Transform* transform, engine::Vector3 scale_from, engine::Vector3 scale_to,
                           float duration, float delay, std::function<void()> callback, bool ignoreTimeScale);
    static void ReferenceUIAndBinds(UIBase* ui, UIWidgetBinds* binds);
    // Clears the screen's public references (UIBase::ReleaseReferences) and unloads the
    // resources nothing holds any more.
    static void ReleaseUIResource(UIBase* ui);
    static engine::Transform* FindByName(engine::Transform* root, const std::string& name);
    template <typename T>
    static T* Find(engine::Transform* root, const std::string& name);
    static void SetObjActive(engine::SceneObject* go, bool flag);
    static void SetObjActive(engine::Transform* t, bool flag);
    static void SetObjActive(engine::Behaviour* b, bool flag);
    static void SetObjActive(engine::Graphic* g, bool flag);
    // The sprite of that name in the sprite collection of the asset id; a missing one is
    // logged ("_sprite is null!") and the image keeps its sprite.
    static void SetSpriteName(engine::Image* image, int assetID, const std::string& name);
    static engine::Vector2 GetSpritePivotNormalize(const engine::Sprite& sprite);
    // "RRGGBBAA" without a leading '#'; a malformed text gives opaque magenta and logs.
    static engine::Color HexToColor(const std::string& hex);
    static bool Check4x3();
    static std::string GetAssetName(const std::string& name) { return name; }
    static std::string GetUIUrl(const std::string& name) { return "UI/Prefab/GUI/" + name; }
};

#include "engine/Transform.h"

template <typename T>
T* UIUtility::Find(engine::Transform* root, const std::string& name) {
    engine::Transform* t = FindByName(root, name);
    return t ? t->GetComponent<T>() : nullptr;
}
