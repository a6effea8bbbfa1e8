/*
 * Declares one class per screen, each deriving from SimpleScreen parameterised with the class
 * itself, so the base knows the concrete type. DoStart, OnEventListen and, in the menu, DoClose
 * are overrides of the base; the other methods are the screens' own handlers and animations.
 * GameManager::OnSceneLoaded opens UIMenu and UIFarm each time the scene "Main" has loaded.
 */
#pragma once
// The six screens of the farm scene: the menu bar with the money, the farm overlay with
// the henhouse button, the seed backpack, an empty plant screen, the collection popup and
// a random-event popup.
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/tween/Tween.h"
#include "core/EventManager.h"
#include "ui/NoticeScreens.h"
#include "ui/UIBase.h"

namespace engine {
// These names are only forward declared, so code that touches a widget's members has to include
// that widget's full header.
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
class Transform;
}  // namespace engine
namespace Module::Timer {
class ITimer;
}

class UIMenu : public SimpleScreen<UIMenu> {
public:
    UIMenu();
    engine::Ref<engine::RectTransform> bottomBtn;
    engine::Ref<engine::RectTransform> imgMoneyRectTrans;
    engine::Ref<engine::RectTransform> imgTimeOnly;
    engine::Ref<engine::Image> _imgMoney;
    engine::Ref<engine::Text> _txtMoneyNum;
    // Held as a member so that the handle outlives the method that assigns it.
    engine::tween::SequencePtr sequence;

    void DoStart() override;
    void OnEventListen() override;
    void DoClose() override;
    void OnPlayerMoneyChange(const KStore::ObjectArray* args);
    // Takes no amount, so it has to get the figure itself and not from the arguments of
    // OnPlayerMoneyChange.
    void FlushMoneyText();
    void AchievementEvent();
    void BuildEvent();
    void ExploreEvent();
    void RecallEvent();
    void TaskEvent();
};

class UIFarm : public SimpleScreen<UIFarm> {
public:
    UIFarm();
    engine::Ref<engine::Button> btnHouse;
    engine::Ref<engine::RectTransform> btnHouseRect;
    engine::Ref<engine::SceneObject> uiFarm;
    engine::Ref<engine::Transform> jiwoTrans;
    // A stored copy of a position, which does not follow the henhouse if that moves later.
    engine::Vector3 henhouseUIPos;
    // Null until assigned, and as a plain pointer it does not turn null when the timer is
    // destroyed.
    Module::Timer::ITimer* timer = nullptr;

    void DoStart() override;
    void OnEventListen() override;
    void PivotHolderAtHenhouse();
    void PlayFlyAnim();
    void StopFlyAnim();
    // The sprite comes by reference, so a callback that runs after this returns must capture its
    // own copy of the shared pointer.
    void PlayCollectionAnim(engine::Vector2 start, engine::Vector3 end, const std::shared_ptr<engine::Sprite>& sprite);
    void HouseClick();
};

class UIBackPack : public SimpleScreen<UIBackPack> {
public:
    UIBackPack();
    engine::Ref<engine::RectTransform> backPaRectTrans;
    engine::Ref<engine::Button> btnReturn;
    engine::Ref<engine::Transform> Content;
    engine::Ref<engine::Image> imgPlant;

    void DoStart() override;
    void OnEventListen() override;
    void RegisterPointEvent(engine::SceneObject* button);

private:
    void SeedDown(engine::SceneObject* button, engine::Vector2 pointer);
    void SeedDrag(engine::SceneObject* button, engine::Vector2 pointer);
    // Unlike its two neighbours it receives neither button nor pointer, so what it needs must come
    // from state kept elsewhere.
    void SeedUp();
};

// Overrides neither DoStart nor OnEventListen, so the base's behaviour applies.
class UIPlant : public SimpleScreen<UIPlant> {
public:
    UIPlant();
};

class UICollectionTip : public SimpleScreen<UICollectionTip> {
public:
    UICollectionTip();
    engine::Ref<engine::Button> btnReturn;
    engine::Ref<engine::Button> btnConfirm;
    engine::Ref<engine::RectTransform> Contents;
    engine::Ref<engine::RectTransform> PopUpWnd;
    std::vector<engine::Ref<engine::Image>> imgList;

    void DoStart() override;
    void OnEventListen() override;
    std::vector<engine::Ref<engine::Image>> CreateBtn();
    void SetBtnStartScaleY(const std::vector<engine::Ref<engine::Image>>& list);
    void OpenWndAnim();
    void CloseWndAnim();
    void PlayBtnAnim(const std::vector<engine::Ref<engine::Image>>& list);

private:
    bool closing_ = false;
};

class UIRandomEvent : public SimpleScreen<UIRandomEvent> {
public:
    UIRandomEvent();
    engine::Ref<engine::RectTransform> wndRandom;
    engine::Ref<engine::Button> btnJoin;
    engine::Ref<engine::Button> btnEscape;
    engine::Ref<engine::Button> btnReturn;

    void DoStart() override;
    void OnEventListen() override;
    void OpenWndAnim();
    void CloseWndAnim();
};
