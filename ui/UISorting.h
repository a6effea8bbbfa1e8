#pragma once
// Components that let the non-canvas parts of a screen template follow its sorting band:
// nested canvases, sorting groups and renderers kept at an offset above the screen canvas,
// renderers placed at an offset inside the band, a graphic with its own render queue, and
// the marker of effects placed in templates.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Canvas;
class Renderer;
class SortingGroup;
class Transform;
}  // namespace engine

class UICanvasSorder : public engine::Behaviour {
public:
    enum class sortingLayerNmae { FollowParent = 0, Default = 1, VFX = 2, StopPanel = 3 };

    int addSorder = 0;
    sortingLayerNmae layer = sortingLayerNmae::FollowParent;

    void Start() override { ChangeSortingOrder(); }
    void ChangeSortingOrder();
    void SetCanvasTransform(engine::Transform* t) { canvasTransform = t; }
    // The first transform from `t` upwards that carries a binds component, else the topmost.
    static engine::Transform* FindUpParent(engine::Transform* t);
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    engine::Ref<engine::Transform> canvasTransform;
    engine::Ref<engine::Canvas> follwerCanvas;
};

class UIRendererOrder : public engine::Behaviour {
public:
    int orderInLayer = 1;
    virtual void UpdateOrderInLayer(int _add_order);
    void AddOrderInLayer(int order);
    void DoInit();
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    std::vector<engine::Ref<engine::Renderer>> arr_renderer;
    bool isInit = false;
};

class UIChangeRenderQueue : public engine::Behaviour {
public:
    void Start() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    int renderQueue = 3001;
};

class UIEffect : public engine::Behaviour {
public:
    enum class ShowType { OnUICreate = 0, Other = 1 };
    ShowType effect_show_type = ShowType::OnUICreate;
    void DoStart() {
        if (!isInit) isInit = true;
    }
    bool IsInit() const { return isInit; }
    void SetInit() { isInit = true; }
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    int effect_id = 0;
    engine::Vector3 effect_scale{1, 1, 1};
    int _orderInLayer = 1;
    bool isInit = false;
};
