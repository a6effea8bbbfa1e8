/*
 * Gives the parts of a screen template their sorting layer, sorting order or render queue, so that
 * they draw in step with the screen's canvas. One component finds a canvas above it and takes that
 * canvas's order plus an offset; another writes an order handed in by its caller to the renderers
 * below it; a third gives a graphic its own material. The canvas is read when ChangeSortingOrder
 * runs, so a later change of its order needs another call.
 */
#include "ui/UISorting.h"

#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(UICanvasSorder);
ENGINE_REGISTER_COMPONENT(UIRendererOrder);
ENGINE_REGISTER_COMPONENT(UIChangeRenderQueue);
ENGINE_REGISTER_COMPONENT(UIEffect);

engine::Transform* UICanvasSorder::FindUpParent(engine::Transform* t) {
    engine::Transform* top = t;
    for (engine::Transform* p = t; p; p = p->parent()) {
        if (p->GetComponent<UIWidgetBinds>()) return p;
        top = p;
    }
    return top;
}

// Changes nothing when the followed object itself carries no canvas. An offset of 5 over a canvas
// at order 200 gives 205.
void UICanvasSorder::ChangeSortingOrder() {
    engine::Transform* followed = canvasTransform ? canvasTransform.get() : FindUpParent(transform());
    follwerCanvas = followed ? followed->GetComponent<engine::Canvas>() : nullptr;
    if (!follwerCanvas) return;
    static const char* const kNames[] = {"", "Default", "VFX", "StopPanel"};
    // The names are indexed by enum value; FollowParent takes the canvas's layer name instead, so
    // the empty entry only fills slot 0.
    std::string layerName =
        layer == sortingLayerNmae::FollowParent ? follwerCanvas->sortingLayerName() : kNames[static_cast<int>(layer)];
    int order = follwerCanvas->sortingOrder() + addSorder;
    if (auto* canvas = GetComponent<engine::Canvas>()) {
        canvas->SetSortingLayerName(layerName);
        canvas->SetSortingOrder(order);
    } else if (auto* group = GetComponent<engine::SortingGroup>()) {
        group->SetSortingLayerName(layerName);
        group->SetSortingOrder(order);
    } else if (auto* r = GetComponent<engine::Renderer>()) {
        r->SetSortingLayerName(layerName);
        r->SetSortingOrder(order);
    }
}

void UICanvasSorder::VisitFields(engine::FieldVisitor& v) {
    v.Field("addSorder", addSorder);
    v.Field("layer", layer);
}

void UIRendererOrder::DoInit() {
    isInit = true;
    arr_renderer.clear();
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true)) arr_renderer.emplace_back(r);
}

// Rebuilds the list on each call, to take in renderers added since. orderInLayer counts modulo
// 100: 205 with an add of 300 gives 305.
void UIRendererOrder::UpdateOrderInLayer(int add) {
    DoInit();
    AddOrderInLayer(add + orderInLayer % 100);
}

void UIRendererOrder::AddOrderInLayer(int order) {
    for (auto& r : arr_renderer)
        if (r) r->SetSortingOrder(order);
}

void UIRendererOrder::VisitFields(engine::FieldVisitor& v) { v.Field("orderInLayer", orderInLayer); }

void UIChangeRenderQueue::Start() {
    engine::Graphic* graphic = GetComponent<engine::Image>();
    if (!graphic) graphic = GetComponent<engine::Text>();
    if (!graphic) return;
    // A new material for each component keeps the queue change off other graphics.
    auto material = std::make_shared<engine::Material>("UI/Default");
    graphic->SetMaterial(material);
    material->SetRenderQueue(renderQueue);
}

void UIChangeRenderQueue::VisitFields(engine::FieldVisitor& v) { v.Field("renderQueue", renderQueue); }

void UIEffect::VisitFields(engine::FieldVisitor& v) {
    v.Field("effect_show_type", effect_show_type);
    v.Field("effect_id", effect_id);
    v.Field("effect_scale", effect_scale);
    v.Field("_orderInLayer", _orderInLayer);
}
