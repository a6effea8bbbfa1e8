#pragma once
// Screens over in-memory templates: the UI root (asset 101), the dim mask (102) and test
// templates registered by id. Asynchronous template loads wait in a queue until the test
// delivers them (or complete at once when `asyncAtOnce`).
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "core/AssetLoading.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

class UiFixture : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Put(101, R"({"name": "UIRoot", "id": 1, "components": [{"type": "UIRoot", "fields": {
              "ui_canvas_main_front": {"ref": 2}, "camera_canvas_main_front": {"ref": 4},
              "canvas_main_front": {"ref": 3}, "go_directional_light": {"ref": 5}}}],
            "children": [
              {"name": "Front", "id": 2, "transform": {"type": "RectTransform"},
               "components": [{"type": "Canvas", "id": 3}]},
              {"name": "Camera", "components": [{"type": "Camera", "id": 4}]},
              {"name": "Light", "id": 5, "active": false, "components": [{"type": "Light"}]}]})");
        Put(102, R"({"name": "UIMask", "transform": {"type": "RectTransform"},
            "components": [{"type": "Image"}, {"type": "Button"}]})");
        KStore::AssetLoading::Hooks hooks;
        hooks.loadTemplate = [this](int id) -> engine::SceneObject* {
            auto it = templates.find(id);
            return it == templates.end() ? nullptr : it->second;
        };
        hooks.loadTemplateAsync = [this](int id, KStore::AssetLoading::TemplateCallback cb) {
            engine::SceneObject* tpl = KStore::AssetLoading::LoadTemplate(id);
            if (asyncAtOnce) {
                cb(tpl);
            } else {
                pending.push_back([cb, tpl] { cb(tpl); });
            }
        };
        KStore::AssetLoading::SetHooks(hooks);
    }

    // A template from JSON under an asset id.
    engine::SceneObject* Put(int id, const std::string& json) {
        engine::SceneObject* tpl = engine::Template::LoadFromText(json, "test template " + std::to_string(id));
        templates[id] = tpl;
        return tpl;
    }
    // A screen template: a rect root with a canvas at `order` and a binds component.
    engine::SceneObject* PutScreen(int id, const std::string& name, const std::string& extraChildren = "",
                                   const std::string& extraComponents = "") {
        std::string json = R"({"name": ")" + name + R"(", "transform": {"type": "RectTransform"},
            "components": [{"type": "Canvas"}, {"type": "UIWidgetBinds"})" +
                           extraComponents + R"(], "children": [)" + extraChildren + "]}";
        return Put(id, json);
    }
    // Delivers the waiting asynchronous loads, oldest first.
    void Deliver() {
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }

    std::map<int, engine::SceneObject*> templates;
    std::deque<std::function<void()>> pending;
    bool asyncAtOnce = true;
};

// A screen class with counters of its hooks. Id is the screen's EUIType number.
template <int Id, int Layer = 4000>
class TestScreen : public SingletonUI<TestScreen<Id, Layer>> {
public:
    TestScreen() {
        this->type = static_cast<EUIType>(Id);
        this->asset_name = "UI_Test" + std::to_string(Id);
        this->layer_order = static_cast<UIBase::UILayerOrder>(Layer);
    }
    std::function<void()> onClose;
    int starts = 0, opens = 0, updates = 0, lates = 0, closes = 0, enables = 0, disables = 0;
    int lastMs = -1;
    UIArgs lastArgs;
    void DoStart() override { ++starts; }
    void DoOpen(const UIArgs& args) override {
        ++opens;
        lastArgs = args;
    }
    void DoUpdate(int ms) override {
        ++updates;
        lastMs = ms;
    }
    void DoLateUpdate() override { ++lates; }
    void DoClose() override {
        ++closes;
        if (onClose) onClose();
    }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};
