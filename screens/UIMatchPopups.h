/*
 * Declares the popups as singleton screens whose widget references stay empty until DoStart binds
 * them, so their methods test each reference before use. State gathered while a popup is open,
 * such as the icons or the chosen rating, is read when it is closed or confirmed.
 */
#pragma once
// Small popups of the single-player road: the items-received row (its icons fly off when
// it closes), the gold gift (nothing opens it) and the rating prompt.
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class ScrollRect;
class SceneObject;
class Text;
class Transform;
}  // namespace engine

class UIMatchGetItem : public SingletonUI<UIMatchGetItem> {
public:
    UIMatchGetItem();
    engine::Ref<engine::Button> CloseBtn, ConfirmBtn;
    engine::Ref<engine::SceneObject> rewardObj;
    engine::Ref<engine::ScrollRect> itemScroll;
    engine::Ref<engine::Transform> itemContent;
    // Width of the item row; CheckLength replaces this start value.
    int normalScrollWid = 150;
    engine::Vector3 normalSize{0, 0, 0};
    // Icons in the order their callbacks came, which need not be the order of the cells.
    std::vector<engine::Ref<engine::Image>> itemSpriteList;

    void CreateUIReward(int id, int num, const std::string& info);
    void CheckLength(int length);
    void OnCloseBtnClick();

    void DoStart() override;
    void OnEventListen() override;
};

class UIMatchGetGift : public SingletonUI<UIMatchGetGift> {
public:
    UIMatchGetGift();
    engine::Ref<engine::Button> CloseBtn, ConfirmBtn;
    engine::Ref<engine::Text> goldNum;
    void ShowRefresh(int gold);

    void DoStart() override;
    void OnEventListen() override;
};

class UIMatchAppraise : public SingletonUI<UIMatchAppraise> {
public:
    UIMatchAppraise();
    engine::Ref<engine::Button> CloseBtn, GoBtn;
    engine::Ref<engine::Transform> AllStarBtn, AllStar_back;
    std::vector<engine::Ref<engine::Button>> starBtns;
    std::vector<engine::Ref<engine::Image>> starObjs;
    // Chosen rating, 1 to 5; it counts as five until a star is pressed.
    int apprize = 5;
    int reviews = 0;  // store-review requests made

    void SetAppraize(int n);
    void OnGobtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs&) override;

private:
    // Set by the first DoOpen so that the stars are wired once.
    bool starsWired_ = false;
};
