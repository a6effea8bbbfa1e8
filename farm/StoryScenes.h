/*
 * Declares three screens, two level behaviours and a registry of puzzle pieces that work side by
 * side. The registry is a single shared object: pieces are added and removed by type, and one
 * callback waits for the type to be complete. The screens follow the SimpleScreen life cycle of
 * start, event listening, update and close. The levels follow the engine's Start and OnDestroy,
 * and keep a flag beside them that tells whether they are subscribed.
 */
#pragma once
// The recall story branch: the chooser screen, the fun level (poke the hornet nest until
// the bar fills) and the explore level (drag the corn pieces onto the target, then
// ignite), the puzzle registry, and the two level screens.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/EventManager.h"
#include "core/SingletonComponent.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/NoticeScreens.h"
#include "ui/UIBase.h"

namespace engine {
class Animator;
class Button;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine
namespace Game::Interaction {
class ObjectInteractionBase;
}
namespace Manager {
class GameManager;
}
namespace Module::Timer {
class ITimer;
}

// Outer key of the piece registry, so pieces of different types are looked up and counted apart. A
// new kind of puzzle needs its own enumerator here.
enum class PuzzuleType { BakedCorn = 0 };

class puzzlesManager : public SingletonComponent<puzzlesManager> {
public:
    // By the object's instance id; a piece destroyed with its scene no longer counts.
    std::map<PuzzuleType, std::map<int, engine::Ref<Game::Interaction::ObjectInteractionBase>>> puzzleObjs;
    // Holds one callback, not a list: AddListenComplete assigns over it, so a second listener
    // silently replaces the first. It may also be empty, and a std::function must be tested before
    // it is called.
    std::function<void()> onComplete;

    void AddPuzzles(PuzzuleType type, Game::Interaction::ObjectInteractionBase* obj);
    void RemovePuzzles(PuzzuleType type, Game::Interaction::ObjectInteractionBase* obj);
    int GetPuzzlesNum(PuzzuleType type) const;
    bool CheckOnComplete(PuzzuleType type, bool isComplete);
    void AddListenComplete(std::function<void()> action) { onComplete = std::move(action); }
};

class UIRecall : public SimpleScreen<UIRecall> {
public:
    UIRecall();
    engine::Ref<engine::Button> _btnFun, _btnExplore, _btnFarming, _btnReturn;
    engine::Ref<engine::RectTransform> _imgBGRectTrans, _imgBlackRectTrans;
    engine::Ref<engine::RectTransform> _funRectTrans, _exploreRectTrans, _farmingRectTrans;
    float _scale = 2.1f;
    float _time = 0.7f;

    void DoStart() override;
    void OnEventListen() override;
    void OpenAnim();
    void CloseAnim();
    void RecallEventAnim(engine::RectTransform* picture, float scale, float time, std::function<void()> onComplete);
};

class UIMaFengWoPoke : public SimpleScreen<UIMaFengWoPoke> {
public:
    UIMaFengWoPoke();
    engine::Ref<engine::SceneObject> goHint;
    engine::Ref<engine::Image> imgProgress;
    engine::Ref<engine::RectTransform> rectTransSuccess;
    engine::Ref<engine::Text> txtExplain;
    engine::Vector2 TouchPos;
    float CurrentTime = 0;
    float TimeOff = 1.0f;
    bool isFirstClick = true;

    void DoStart() override;
    void DoUpdate(int deltaMs) override;
    void DoClose() override;
    void TouchDown(int fingerId, engine::Vector2 point);
    void TouchPress(int fingerId, engine::Vector2 point);
    void TouchUp(int fingerId, engine::Vector2 point);

private:
    void Unsubscribe();
    // One handle for each of the three touch events, kept so that each subscription can be given
    // back on its own. The flag below is separate because a value-initialised handle does not by
    // itself say that nothing is subscribed.
    engine::EventHandle down_{}, pressed_{}, up_{};
    bool subscribed_ = false;
};

class UIIgnite : public SimpleScreen<UIIgnite> {
public:
    UIIgnite();
    engine::Ref<engine::Button> btnIgnite;
    engine::Ref<engine::RectTransform> rectTransIgnite;
    engine::Ref<engine::Image> imgIginite;
    engine::Ref<engine::Text> txtInstrution;
    engine::Ref<engine::Transform> DecodeTrans;

    void DoStart() override;
    void OnEventListen() override;
    void DoClose() override;
    void ActiveIgnite(const KStore::ObjectArray* args);
};

class LevelControlBase : public engine::Behaviour {
public:
    // A plain pointer that this class does not own. Timers made by TimmerManager stay with the
    // manager, which may reuse a finished one under another id, so a pointer kept past completion
    // can end up naming a different timer.
    Module::Timer::ITimer* timer = nullptr;
    // Static, so it works from the animator and the name alone and cannot touch the level's timer.
    static float GetAnimLength(const engine::Animator* animator, const std::string& name);
};

class LevelControlExplore : public LevelControlBase {
public:
    engine::Ref<Manager::GameManager> gameManager;
    engine::Ref<engine::Animator> exploreAnim;

    void Start() override;
    void OnDestroy() override;
    void PlayBakedCornAnim(const KStore::ObjectArray* args);
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool subscribed_ = false;
};

class LevelControlFun : public LevelControlBase {
public:
    engine::Ref<engine::Animator> mfwAnim;

    void Start() override;
    void OnDestroy() override;
    void OnPlayMFWAnim(const KStore::ObjectArray* args);
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool subscribed_ = false;
};
