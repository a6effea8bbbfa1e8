/*
 * Plays panel, list-item and widget animations by starting tweens on TweenManager, and holds small
 * helpers for names, activation, sprites, colours and the screen ratio. An opening animation sets
 * its starting pose at once and lets a tweener carry it on; where legs are separate tweens, the
 * next one starts from the callback of the one before. Those callbacks run after the function has
 * returned, so they hold engine::Ref handles and copied values, and test the handle before
 * touching the object.
 */
#include "ui/UIUtility.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/AssetManager.h"
#include "core/TweenManager.h"
#include "core/Util.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIBase.h"

using engine::Vector3;
using KStore::EN_TransformTweenerType;
using KStore::EN_TweenerPlayMode;
using KStore::TweenManager;

namespace {

// A real-time scale tween from the transform's current scale (or `from`) to `to`.
void ScaleTo(engine::Transform* t, Vector3 from, Vector3 to, float duration, std::function<void()> done) {
    KStore::ValueTweener* tw = TweenManager::Instance().ChangeScale(t, from, to, duration);
    // Without a tweener the step counts as finished, so a caller waiting on `done` is not left
    // hanging.
    if (!tw) {
        if (done) done();
        return;
    }
    tw->SetIgnoreTimeScale(true)->SetOverCallBack(std::move(done));
    tw->Open();
}

// A real-time fade of the transform's canvas group; `log` writes each step as a debug line.
void FadeOutGroup(engine::Transform* t, float duration, bool log) {
    auto* group = t->GetComponent<engine::CanvasGroup>();
    if (!group) return;
    // The step callback outlives this call, so it keeps a handle to the group and its own copy of
    // the name.
    engine::Ref<engine::CanvasGroup> g(group);
    std::string name = t->name();
    KStore::ValueTweener* tw = TweenManager::Instance().CreateValueTweener(t, duration, [g, name, log](float p) {
        // Alpha is the complement of the progress: at p = 0.25 it is 0.75.
        if (g) g->SetAlpha(1 - p);
        if (log) engine::Log::Info(name + "        " + std::to_string(p));
    });
    if (!tw) return;
    tw->SetIgnoreTimeScale(true);
    tw->Open();
}

// Position tweens of the pop kinds, on the unscaled clock like every other kind.
void Move(engine::Transform* t, Vector3 target, float duration, EN_TweenerPlayMode mode, int limit, Vector3 change,
          bool clear, std::function<void()> done) {
    TweenManager::Instance().ChangeTransform(EN_TransformTweenerType::LocalPosition, mode, t, target, duration,
                                             std::move(done), limit, 0, 0, true, clear, clear, change);
}

// Runs the scale steps one after another: the end of step i calls Chain again with i + 1, and an
// index past the last step runs `done`. Each step starts from the scale the transform has at that
// moment, so the legs join without a jump. The list is copied into each callback because the
// caller's temporary is gone by then. If the transform is gone between steps, the chain ends there
// without `done`.
void Chain(engine::Transform* t, std::vector<std::pair<Vector3, float>> steps, std::size_t i,
           std::function<void()> done) {
    if (i >= steps.size()) {
        if (done) done();
        return;
    }
    engine::Ref<engine::Transform> ref(t);
    ScaleTo(t, t->localScale(), steps[i].first, steps[i].second, [ref, steps, i, done]() {
        if (ref) Chain(ref.get(), steps, i + 1, done);
    });
}

}  // namespace

void UIUtility::OpenUI(engine::Transform* transform, EUIOpenType type, bool open, std::function<void()> action,
                       float time_1, float time_2, int pingpong_count) {
    // With nothing to animate the action still runs, so the caller's open or close sequence goes
    // on.
    if (!transform) {
        DoAction(action);
        return;
    }
    engine::Ref<engine::Transform> tr(transform);
    const Vector3 target = transform->localPosition();
    // Shared by the four pop kinds; `d` is the direction of travel when opening. Capturing by
    // reference is fine here because `pop` is called only before OpenUI returns, whereas the
    // callback inside it runs later and must capture by value.
    auto pop = [&](Vector3 d, float offset, Vector3 bounce) {
        // For PopLeft at x = 100, d is -1 and offset 640, so `away` is 740: opening slides left
        // from 740 to 100, closing goes from 100 back out to 740.
        Vector3 away = target - d * offset;
        if (open) {
            transform->SetLocalPosition(away);
            Move(transform, target, time_1, EN_TweenerPlayMode::Once, 1, Vector3(), true,
                 [tr, target, bounce, time_2, pingpong_count, action]() {
                     if (!tr) return;
                     // The second leg swings around the resting place by `bounce`, and only its
                     // end runs the action.
                     Move(tr.get(), target, time_2, EN_TweenerPlayMode::LimitNumberPingPong, pingpong_count, bounce,
                          false, action);
                 });
        } else {
            Move(transform, away, time_1, EN_TweenerPlayMode::Once, 1, Vector3(), true, action);
        }
    };
    switch (type) {
        case EUIOpenType::PopLeft: pop({-1, 0, 0}, 640, {-100, 0, 0}); return;
        case EUIOpenType::PopRight: pop({1, 0, 0}, 640, {50, 0, 0}); return;
        case EUIOpenType::PopUp: pop({0, 1, 0}, 1280, {0, 80, 0}); return;
        case EUIOpenType::PopDown: pop({0, -1, 0}, 1280, {0, -80, 0}); return;
        // Opening grows from 0.5 past full size to 1.2 in time_1 and settles at 1 in time_2;
        // closing uses time_1 alone.
        case EUIOpenType::TransformBig:
            if (open) {
                transform->SetLocalScale({0.5f, 0.5f, 0.5f});
                ScaleTo(transform, {0.5f, 0.5f, 0.5f}, {1.2f, 1.2f, 1.2f}, time_1, [tr, time_2, action]() {
                    if (tr) ScaleTo(tr.get(), tr->localScale(), {1, 1, 1}, time_2, action);
                });
            } else {
                // The action hangs on the shrink and not on the fade, so it still runs for a panel
                // that has no canvas group.
                ScaleTo(transform, transform->localScale(), {0.5f, 0.5f, 0.5f}, time_1, action);
                FadeOutGroup(transform, time_1, true);
            }
            return;
        case EUIOpenType::FadeIn:
            if (open) {
                if (auto* group = transform->GetComponent<engine::CanvasGroup>()) {
                    engine::Ref<engine::CanvasGroup> g(group);
                    KStore::ValueTweener* tw = TweenManager::Instance().CreateValueTweener(transform, time_1, [g](float p) {
                        if (g) g->SetAlpha(p);
                    });
                    if (tw) {
                        tw->SetIgnoreTimeScale(true)->SetOverCallBack(action);
                        tw->Open();
                        // Returning here leaves the action to the tween's end; falling through
                        // would run it a second time.
                        return;
                    }
                }
            }
            // Reached when closing, when the panel has no canvas group or when no tweener was
            // made: there is no animation to wait for.
            DoAction(action);
            return;
        // Only the height is animated, between a tenth and full; time_2 is not used.
        case EUIOpenType::Expand:
            if (open) {
                transform->SetLocalScale({1, 0.1f, 1});
                ScaleTo(transform, {1, 0.1f, 1}, {1, 1, 1}, time_1, action);
            } else {
                ScaleTo(transform, transform->localScale(), {1, 0.1f, 1}, time_1, action);
                FadeOutGroup(transform, time_1, false);
            }
            return;
        case EUIOpenType::OpenWindow:
            if (open) {
                transform->SetLocalScale({0.8f, 0.8f, 1});
                // This kind ignores time_1 and time_2: opening takes 0.06 + 0.04 + 0.04 = 0.14 s
                // and closing 0.03 + 0.04 + 0.11 = 0.18 s, each with a slight swing around full
                // size.
                Chain(transform, {{{1.01f, 1.01f, 1}, 0.06f}, {{0.99f, 0.99f, 1}, 0.04f}, {{1, 1, 1}, 0.04f}}, 0, action);
            } else {
                transform->SetLocalScale({1, 1, 1});
                Chain(transform, {{{0.99f, 0.99f, 1}, 0.03f}, {{1.01f, 1.01f, 1}, 0.04f}, {{0, 0, 1}, 0.11f}}, 0, action);
            }
            return;
        // These kinds have no panel animation, so the action runs at once.
        case EUIOpenType::FadeOut:
        case EUIOpenType::None:
            break;
    }
    DoAction(action);
}

// Starts one list item's entrance, delayed by its index so that the items follow each other. Items
// past maxIndex or inactive in the hierarchy are left as they are, and their callback is not run;
// the same holds for kinds without a case here.
void UIUtility::TweenScrollItem(EUIOpenType type, engine::RectTransform* rect, int index, int maxIndex, float delay,
                                float duration, float movementScale, float deltaDelay, std::function<void()> callBack) {
    if (!rect || index > maxIndex || !rect->sceneObject()->activeInHierarchy()) return;
    // With delay 0.1 and deltaDelay 0.05, item 3 starts after 0.25 s.
    float start = static_cast<float>(index) * deltaDelay + delay;
    engine::Vector2 size = rect->sizeDelta();
    switch (type) {
        case EUIOpenType::PopLeft:
        case EUIOpenType::PopRight: {
            Vector3 dir = type == EUIOpenType::PopLeft ? Vector3{-1, 0, 0} : Vector3{1, 0, 0};
            // The distance scales with the item's own width: 200 wide at movementScale 0.5 starts
            // 100 to the right for PopLeft and travels left.
            TweenMovement(rect, dir * size.x * movementScale, duration, start, true, std::move(callBack));
            return;
        }
        case EUIOpenType::PopUp:
        case EUIOpenType::PopDown: {
            Vector3 dir = type == EUIOpenType::PopUp ? Vector3{0, 1, 0} : Vector3{0, -1, 0};
            TweenMovement(rect, dir * size.y * movementScale, duration, start, true, std::move(callBack));
            return;
        }
        case EUIOpenType::FadeIn:
        case EUIOpenType::FadeOut: {
            auto* group = SceneObjectUtil::AddComponent<engine::CanvasGroup>(rect->sceneObject());
            bool in = type == EUIOpenType::FadeIn;
            // Set before the tween opens, so the item already has its starting look while the
            // delay runs.
            group->SetAlpha(in ? 0.0f : 1.0f);
            TweenManager::Instance().KillValueTweener(rect);
            engine::Ref<engine::CanvasGroup> g(group);
            auto* tw = TweenManager::Instance().CreateValueTweener(rect, duration, [g, in](float p) {
                if (g) g->SetAlpha(in ? p : g->alpha() - p);
            });
            if (!tw) return;
            tw->SetIgnoreTimeScale(true)->SetStartDelayTime(start)->SetOverCallBack(std::move(callBack));
            tw->Open();
            return;
        }
        default: return;
    }
}

// Slides the rect in along `movement`, a tenth too far, then back to its place. The anchored
// position at the time of the call is taken as the final place, so the rect must be at rest there.
// `duration` covers the first leg and the return takes half as long again; it must be above zero,
// as both legs divide by their length.
void UIUtility::TweenMovement(engine::RectTransform* rect, Vector3 movement, float duration, float delay,
                              bool needFadeIn, std::function<void()> callback) {
    if (!rect) return;
    Vector3 bounce = movement * 0.1f;
    engine::Vector2 t2 = rect->anchoredPosition();
    Vector3 target{t2.x, t2.y, 0};
    Vector3 from = target - movement;
    rect->SetAnchoredPosition({from.x, from.y});
    Vector3 overshoot = target + bounce;
    float p1 = duration, p2 = duration * 0.5f;
    engine::Ref<engine::CanvasGroup> g;
    if (needFadeIn) {
        auto* group = SceneObjectUtil::AddComponent<engine::CanvasGroup>(rect->sceneObject());
        group->SetAlpha(0);
        g = group;
    }
    TweenManager::Instance().KillValueTweener(rect);
    engine::Ref<engine::RectTransform> r(rect);
    auto* tw = TweenManager::Instance().CreateValueTweener(rect, p1 + p2, [=](float p) {
        if (!r) return;
        float e = (p1 + p2) * p;
        // One tween drives both legs, with e as the elapsed time. For a movement of 100 and a
        // duration of 0.4, p = 0.5 gives e = 0.3, three quarters of the way from -100 to +10, so
        // 17.5 short of the target; at p = 1 the bounce is fully taken back.
        Vector3 pos = e <= p1 ? from + (overshoot - from) * (e / p1) : overshoot - bounce * ((e - p1) / p2);
        r->SetAnchoredPosition({pos.x, pos.y});
        // Alpha follows the whole run, so the item is at two thirds when it overshoots and full
        // only at rest.
        if (needFadeIn && g) g->SetAlpha(p);
    });
    if (!tw) return;
    tw->SetIgnoreTimeScale(true)->SetStartDelayTime(delay)->SetOverCallBack(std::move(callback));
    tw->Open();
}

// Scales past `to` by a tenth of the change, then returns in half the time: from 0 to 1 goes to
// 1.1 and back to 1. The delay applies to the first leg only, and the callback belongs to the
// second.
void UIUtility::TweenScale(engine::Transform* transform, Vector3 from, Vector3 to, float duration, float delay,
                           std::function<void()> callback, bool ignoreTimeScale) {
    if (!transform) return;
    Vector3 bounce = (to - from) * 0.1f;
    // Applied at once, so the object waits out the delay at its starting scale.
    transform->SetLocalScale(from);
    engine::Ref<engine::Transform> tr(transform);
    auto* tw = TweenManager::Instance().ChangeScale(transform, transform->localScale(), to + bounce, duration);
    if (!tw) return;
    tw->SetStartDelayTime(delay)->SetIgnoreTimeScale(ignoreTimeScale)->SetOverCallBack([=]() {
        if (!tr) return;
        auto* back = TweenManager::Instance().ChangeScale(tr.get(), tr->localScale(), to, duration * 0.5f);
        if (!back) return;
        back->SetIgnoreTimeScale(ignoreTimeScale)->SetOverCallBack(callback);
        back->Open();
    });
    tw->Open();
}

void UIUtility::ReferenceUIAndBinds(UIBase* ui, UIWidgetBinds* binds) {
    if (ui) ui->BindWidgets(binds);
}

void UIUtility::ReleaseUIResource(UIBase* ui) {
    // References must be dropped before the unload, since an asset still held counts as used. The
    // unload runs even without a screen.
    if (ui) ui->ReleaseReferences();
    engine::Resources::UnloadUnusedAssets();
}

// Depth first, with the root itself included: a match deep inside the first child wins over one
// directly on the second child.
engine::Transform* UIUtility::FindByName(engine::Transform* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* found = FindByName(root->GetChild(i), name)) return found;
    return nullptr;
}

void UIUtility::SetObjActive(engine::SceneObject* go, bool flag) {
    // Compares the object's own flag, not its state in the hierarchy, and skips calls that would
    // change nothing.
    if (go && go->activeSelf() != flag) go->SetActive(flag);
}
void UIUtility::SetObjActive(engine::Transform* t, bool flag) {
    if (t) SetObjActive(t->sceneObject(), flag);
}
void UIUtility::SetObjActive(engine::Behaviour* b, bool flag) {
    if (b) SetObjActive(b->sceneObject(), flag);
}
void UIUtility::SetObjActive(engine::Graphic* g, bool flag) {
    // Unlike the other overloads, this switches the graphic alone and leaves its scene object and
    // children active.
    if (g) g->SetEnabled(flag);
}

void UIUtility::SetSpriteName(engine::Image* image, int assetID, const std::string& name) {
    std::shared_ptr<engine::Sprite> sprite = KStore::AssetManager::Instance().LoadSprite(assetID, name);
    if (!sprite) {
        engine::Log::Error("_sprite is null!");
        return;
    }
    // Tested after the load, so a missing sprite is reported even when there is no image.
    if (image) image->SetSprite(sprite);
}

engine::Vector2 UIUtility::GetSpritePivotNormalize(const engine::Sprite& sprite) {
    engine::Rect r = sprite.GetRect();
    engine::Vector2 p = sprite.Pivot();
    // Turns a pivot in the rect's units into a fraction: 32 in a width of 128 gives 0.25. An empty
    // side gives 0 instead of a division by zero.
    return {r.width != 0 ? p.x / r.width : 0, r.height != 0 ? p.y / r.height : 0};
}

engine::Color UIUtility::HexToColor(const std::string& hex) {
    auto byte = [&](size_t at, float& out) {
        if (at + 2 > hex.size()) return false;
        char* end = nullptr;
        std::string part = hex.substr(at, 2);
        long v = std::strtol(part.c_str(), &end, 16);
        // strtol accepts leading spaces and signs, so the first character is tested as well; the
        // end test rejects a bad second one, as in "1G". "80" gives 128 / 255, about 0.5.
        if (!end || *end != '\0' || !std::isxdigit(static_cast<unsigned char>(part[0]))) return false;
        out = static_cast<float>(v) / 255.0f;
        return true;
    };
    engine::Color c;
    // Alpha is required: a six-digit text fails at the fourth byte.
    if (!byte(0, c.r) || !byte(2, c.g) || !byte(4, c.b) || !byte(6, c.a)) {
        engine::Log::Error("HexToColor: not a colour: " + hex);
        return engine::Color(1, 0, 1, 1);
    }
    return c;
}

bool UIUtility::Check4x3() {
    float ratio = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    // Picks the nearer ratio, with the border at about 1.556: 1024x768 (1.333) counts as 4:3,
    // 1280x800 (1.6) does not.
    return std::fabs(Ratio4x3 - ratio) < std::fabs(Ratio16x9 - ratio);
}
