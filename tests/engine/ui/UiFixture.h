#pragma once
// A small UI world for tests: an overlay canvas the size of the screen (720 x 1280, scale
// 1, so canvas units are pixels and its centre is the screen's), an event system, and
// helpers that build rects and drive the mouse through the engine's input queue.
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/RuntimeTest.h"

namespace engine::testing {

class UiTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        events = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        auto* go = SceneObject::Create(name);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        go->AddComponent<GraphicRaycaster>();
        canvas->UpdateRootLayout();
        return canvas;
    }

    // A centred rect (anchors and pivot in the middle) under `parent`.
    static RectTransform* MakeRect(const std::string& name, Component* parent, Vector2 position = {},
                                   Vector2 size = {100, 100}) {
        auto* go = SceneObject::Create(name, parent->transform());
        auto* rt = EnsureRectTransform(go);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return rt;
    }

    template <typename T>
    static T* MakeWidget(const std::string& name, Component* parent, Vector2 position = {}, Vector2 size = {100, 100}) {
        auto* rt = MakeRect(name, parent, position, size);
        rt->sceneObject()->AddComponent<Image>();
        if constexpr (std::is_same_v<T, Image>)
            return rt->GetComponent<Image>();
        else
            return rt->sceneObject()->AddComponent<T>();
    }

    // Screen point of a canvas point (the test canvas has its origin at the screen centre).
    static Vector2 Screen(Vector2 canvasPoint) { return canvasPoint + Vector2(360, 640); }

    // Each step is one frame: the pointer moves there, pressing or releasing on the way.
    static void MouseTo(Vector2 screen) {
        Input::QueueMousePosition(screen);
        Frames(1);
    }
    static void Press(Vector2 screen) {
        Input::QueueMousePosition(screen);
        Input::QueueMouseButton(0, true);
        Frames(1);
    }
    static void Release(Vector2 screen) {
        Input::QueueMousePosition(screen);
        Input::QueueMouseButton(0, false);
        Frames(1);
    }
    static void Click(Vector2 screen) {
        Press(screen);
        Release(screen);
    }

    EventSystem* events = nullptr;
};

}  // namespace engine::testing
