#pragma once
// Looking at screens of the booted client as a player sees them: a screen opened by its
// class name through the client's screen table, and where a widget lands on the screen.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "BootFixture.h"
#include "core/MainLoading.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "screens/ScreenOpeners.h"
#include "ui/MessageManager.h"
#include "screens/UIStartLoading.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace e2e {

class ScreenLookTest : public BootedTest {
protected:
    // The menu as the player gets it: the start-up screen handed over.
    void SetUp() override {
        BootedTest::SetUp();
        ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    }

    // Opens the screen by its class name and lets its opening animation and any network
    // wait it starts run out; the open screen, or none.
    UIBase* Open(const std::string& name) {
        struct Answer {
            bool given = false;
            UIBase* screen = nullptr;
        };
        auto answer = std::make_shared<Answer>();
        if (!ScreenOpeners::Open(name, [answer](UIBase* s) {
                answer->given = true;
                answer->screen = s;
            }))
            return nullptr;
        FramesUntil([&] { return answer->given; }, 20);
        Frames(60);
        MainLoading* loading = MainLoading::Instance();
        FramesUntil([&] { return !loading || !loading->IsPanelActive(); }, 10);
        // A toast the screen (or the one before it) raised goes first; it is no part of it.
        FramesUntil([] {
            MessageManager* m = MessageManager::Instance();
            return !m || (!m->IsShowTip() && m->TipsQueue().empty());
        }, 10);
        // A screen may close itself while it opens (it found nothing to show).
        UIManager* ui = UIManager::Instance();
        if (!answer->given || !answer->screen || !ui) return nullptr;
        for (const auto& open : ui->UIList())
            if (open.get() == answer->screen) return open->IsClose() ? nullptr : open.get();
        return nullptr;
    }

    void Close(UIBase& screen) {
        const EUIType type = screen.Type();
        UIManager::Instance()->CloseUI(type);
        FramesUntil([&] { return !UIManager::Instance()->IsHasUI(type); }, 10);
    }

public:
    // The screen rect (pixels, origin bottom left) of a rect transform, through the camera of
    // its root canvas when it draws with one.
    static engine::Rect OnScreen(engine::RectTransform& rt) {
        engine::Canvas* canvas = nullptr;
        for (engine::Transform* t = &rt; t && !canvas; t = t->parent()) canvas = t->sceneObject()->GetComponent<engine::Canvas>();
        canvas = canvas ? canvas->rootCanvas() : nullptr;
        engine::Camera* cam =
            canvas && canvas->renderMode() != engine::RenderMode::ScreenSpaceOverlay ? canvas->worldCamera() : nullptr;
        engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const engine::Vector3& w : rt.GetWorldCorners()) {
            engine::Vector2 p{w.x, w.y};
            if (cam) {
                const engine::Vector3 s = cam->WorldToScreenPoint(w);
                p = {s.x, s.y};
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    // Whether two screen rects share more than a pixel's edge; whether one lies inside another.
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.xMin() < b.xMax() - 1 && b.xMin() < a.xMax() - 1 && a.yMin() < b.yMax() - 1 && b.yMin() < a.yMax() - 1;
    }
    static bool Inside(const engine::Rect& in, const engine::Rect& out) {
        return in.xMin() >= out.xMin() - 1 && in.yMin() >= out.yMin() - 1 && in.xMax() <= out.xMax() + 1 && in.yMax() <= out.yMax() + 1;
    }
    static engine::Rect RectOf(engine::Component& c) { return OnScreen(*engine::RectTransform::Of(c.transform())); }

    static engine::Rect Cut(const engine::Rect& a, const engine::Rect& b) {
        const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
        const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    // Where the player sees the widget: its screen rect cut by the masks above it; none when
    // it is inactive, faded out by a canvas group above it or cut away whole.
    static std::optional<engine::Rect> Shown(engine::Component& widget) {
        auto* rt = engine::RectTransform::Of(widget.transform());
        if (!rt || !widget.sceneObject()->activeInHierarchy()) return std::nullopt;
        engine::Rect r = OnScreen(*rt);
        for (engine::Transform* t = widget.transform(); t; t = t->parent()) {
            engine::SceneObject* o = t->sceneObject();
            if (auto* g = o->GetComponent<engine::CanvasGroup>(); g && g->enabled() && g->alpha() <= 0.01f) return std::nullopt;
            if (auto* m = o->GetComponent<engine::Mask>(); m && m->MaskEnabled() && t != widget.transform())
                if (auto* mr = engine::RectTransform::Of(t)) r = Cut(r, OnScreen(*mr));
        }
        if (r.width < 1 || r.height < 1) return std::nullopt;
        return r;
    }

    static bool Differs(engine::Color a, engine::Color b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 8.0f / 255;
    }
};

}  // namespace e2e
