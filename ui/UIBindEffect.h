#pragma once
// A visual effect shown as a child of a template node, drawn just above the node's canvas,
// with an optional delay, replays at an interval and a switch-off of the node.
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Canvas;
class Renderer;
}  // namespace engine

class UIBindEffect : public engine::Behaviour {
public:
    enum class ShowType { None = -1, OnUICreate = 0, OnEnable = 2 };

    ShowType effect_show_type = ShowType::OnUICreate;
    int effect_id = 0;
    engine::Vector3 effect_scale{1, 1, 1};
    int customorder = 0;
    float dealyDestroyTime = 0;  // ms
    float dealyPlayTime = 0;     // ms
    float repCount = 0;
    float repInterval = 0;  // ms
    float delayDestroyTimer = -1;  // s

    int effectId() const { return effect_id; }
    void SetEffectId(int id);
    int sortingorder() const { return m_sortingorder; }
    void SetSortingorder(int value);
    engine::Canvas* uicanvas();
    void SetUicanvas(engine::Canvas* canvas);
    engine::SceneObject* EffectObject() const { return effectobj.get(); }

    void DoStart();
    void ResortOrder();
    void SetActive(bool active);
    void SetTextureOffsetY(float y);
    void CloseEffect(const std::function<void()>& /*onFinish*/) {}
    void PlayEffectSound() {}

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    void CreateEffect(int id);
    void DoShowEffect();
    void UpdateActive();
    void StartLoopRoutine();
    void StopLoopRoutine();
    engine::Routine LoopEffect();

    int m_sortingorder = 0;
    bool isDestroy = false;
    int curEffectId = 0;
    engine::Ref<engine::SceneObject> effectobj;
    bool isActive = true;
    std::vector<engine::Ref<engine::Renderer>> renderers;
    engine::Ref<engine::Canvas> _uicanvas;
    engine::WaitForSeconds waitForSeconds{0};  // the replay interval
    engine::RoutineHandle loopRoutine;
    float mainTexOffsetY = -1;
};
