/*
 * Creates a visual effect under this component's node, keeps its renderers one step or more above
 * the parent canvas, and plays it at once or through a timed routine. DoStart is the common entry
 * for Start, OnEnable and SetEffectId: it reuses the live effect when the id is unchanged and
 * otherwise replaces it through CreateEffect. While loopRoutine is set, the routine alone decides
 * when the effect is switched on, so the other methods test that handle before calling
 * UpdateActive. Update counts down a separate timer that switches off the whole node.
 */
#include "ui/UIBindEffect.h"

#include "core/AssetLoading.h"
#include "core/RoutineRunner.h"
#include "core/Util.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "ui/UIUtility.h"
#include "ui/VFXManager.h"

ENGINE_REGISTER_COMPONENT(UIBindEffect);

void UIBindEffect::SetEffectId(int id) {
    if (id == effect_id) return;
    effect_id = id;
    DoStart();
}

engine::Canvas* UIBindEffect::uicanvas() {
    if (!_uicanvas) _uicanvas = GetComponentInParent<engine::Canvas>(true);
    return _uicanvas.get();
}

void UIBindEffect::SetUicanvas(engine::Canvas* canvas) { _uicanvas = canvas; }

void UIBindEffect::SetSortingorder(int value) {
    m_sortingorder = value;
    // The cached renderers belong to the effect object, so once that is gone the list is dropped
    // instead of reporting each entry as destroyed.
    if (!effectobj) renderers.clear();
    if (!CollectionsExtendtions::IsNotNullNorEmpty(&renderers)) return;
    for (size_t i = 0; i < renderers.size(); ++i) {
        if (engine::Renderer* r = renderers[i].get()) {
            r->SetSortingOrder(value);
        } else {
            engine::Log::Error(std::to_string(i) + "  Error！！！！！！！！这个空了  名字" + name());
            engine::Log::Error("the renderer was destroyed");
        }
    }
}

void UIBindEffect::ResortOrder() {
    // With a canvas order of 4000 and a customorder of 2 the renderers get 4003; the extra 1 puts
    // an effect with customorder 0 above its canvas.
    if (engine::Canvas* canvas = uicanvas()) SetSortingorder(canvas->sortingOrder() + customorder + 1);
}

void UIBindEffect::DoStart() {
    // A changed id removes the old effect first. With a new id of 0 or less nothing replaces it,
    // because creation below needs a positive id.
    if (curEffectId != effect_id) {
        if (effectobj) {
            VFXManager::Instance().ForceDestroyVFX(effectobj.get());
            effectobj.Reset();
        }
    } else if (effectobj) {
        ResortOrder();
        DoShowEffect();
        if (!loopRoutine) UpdateActive();
        return;
    }
    if (effect_id > 0) {
        CreateEffect(effect_id);
        if (!loopRoutine) UpdateActive();
    }
}

void UIBindEffect::CreateEffect(int id) {
    curEffectId = effect_id;
    // Milliseconds become seconds: 1500 gives 1.5. A value of 0 leaves the timer at 0, which
    // Update ignores.
    delayDestroyTimer = dealyDestroyTime / 1000;
    engine::SceneObject* go = VFXManager::Instance().InstantiateVFX(
        transform()->position(), engine::Quaternion(), transform(), id, 1, -1, dealyDestroyTime, false);
    if (!go) return;
    effectobj = go;
    go->transform()->SetParent(transform(), false);
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalScale(effect_scale);
    renderers.clear();
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true)) renderers.emplace_back(r);
    // An offset given before the effect existed was only stored; it is applied now that renderers
    // are known. The value -1 means that none is waiting.
    if (mainTexOffsetY != -1) {
        SetTextureOffsetY(mainTexOffsetY);
        mainTexOffsetY = -1;
    }
    ResortOrder();
    if (effect_show_type == ShowType::OnUICreate && sceneObject()->activeSelf()) {
        go->SetActive(false);
        go->SetActive(true);
    }
    DoShowEffect();
}

void UIBindEffect::DoShowEffect() {
    if (repInterval > 0 || dealyPlayTime > 0) StartLoopRoutine();
    if (!loopRoutine) UpdateActive();
}

void UIBindEffect::UpdateActive() {
    if (!effectobj) return;
    // Switching off before on makes an effect that is already active go through a fresh
    // activation, which replays it. With isActive false it simply stays off.
    UIUtility::SetObjActive(effectobj.get(), false);
    UIUtility::SetObjActive(effectobj.get(), isActive);
}

void UIBindEffect::SetActive(bool active) {
    isActive = active;
    // During a routine only the flag changes; the next play in LoopEffect picks it up.
    if (!loopRoutine) UpdateActive();
}

void UIBindEffect::SetTextureOffsetY(float y) {
    mainTexOffsetY = y;
    if (CollectionsExtendtions::IsNullOrEmpty(&renderers)) return;
    for (auto& ref : renderers) {
        engine::Renderer* r = ref.get();
        if (!r || !r->sharedMaterial() || !r->sharedMaterial()->HasProperty("_MainTex")) continue;
        r->material()->SetMainTextureOffset({0, y});
    }
}

void UIBindEffect::StartLoopRoutine() {
    if (repInterval == 0 && dealyPlayTime == 0) return;
    // A running routine is stopped first so that two never drive the same effect, and the effect
    // stays hidden until the start delay has passed.
    StopLoopRoutine();
    if (effectobj) effectobj->SetActive(false);
    loopRoutine = KStore::RoutineRunner::Run(LoopEffect());
}

void UIBindEffect::StopLoopRoutine() {
    if (!loopRoutine) return;
    KStore::RoutineRunner::Stop(loopRoutine);
    loopRoutine = {};
}

engine::Routine UIBindEffect::LoopEffect() {
    // The runner outlives this component: every resumption checks that it still exists.
    engine::Ref<UIBindEffect> self(this);
    co_await engine::WaitForSeconds(dealyPlayTime * 0.001f);
    if (!self) co_return;
    if (repInterval == 0) {
        UpdateActive();
        // Clearing the handle marks the routine as finished, so SetActive acts on the effect
        // directly again.
        loopRoutine = {};
        co_return;
    }
    waitForSeconds = engine::WaitForSeconds(repInterval * 0.001f);
    int count = 0;
    for (;;) {
        UpdateActive();
        // A repCount of -1 repeats without end. With a delay of 200, an interval of 500 and a
        // repCount of 3, plays come at about 0.2, 0.7 and 1.2 seconds; a repCount of 0 still gives
        // one play.
        if (repCount != -1) {
            ++count;
            if (repCount <= static_cast<float>(count)) {
                loopRoutine = {};
                co_return;
            }
        }
        co_await waitForSeconds;
        if (!self) co_return;
    }
}

void UIBindEffect::Awake() {
    isDestroy = false;
    isActive = true;
}

void UIBindEffect::Start() {
    if (effect_show_type == ShowType::OnUICreate) DoStart();
}

void UIBindEffect::OnEnable() {
    if (effect_show_type == ShowType::OnEnable) DoStart();
}

void UIBindEffect::Update() {
    // The early return makes the switch-off happen once per countdown, so a node enabled again
    // later is not turned off by an expired timer.
    if (delayDestroyTimer <= 0) return;
    delayDestroyTimer -= engine::Time::deltaTime();
    if (delayDestroyTimer <= 0) sceneObject()->SetActive(false);
}

void UIBindEffect::OnDestroy() {
    isDestroy = true;
    if (effectobj) {
        KStore::AssetLoading::DestroySceneObject(effectobj.get());
        effectobj.Reset();
    }
    StopLoopRoutine();
}

void UIBindEffect::VisitFields(engine::FieldVisitor& v) {
    v.Field("effect_show_type", effect_show_type);
    v.Field("effect_id", effect_id);
    v.Field("effect_scale", effect_scale);
    v.Field("customorder", customorder);
    v.Field("dealyDestroyTime", dealyDestroyTime);
    v.Field("dealyPlayTime", dealyPlayTime);
    v.Field("repCount", repCount);
    v.Field("repInterval", repInterval);
}
