#pragma once
// The popup of an entry-screen tile: one PVP prop with one way to get it (the gift, a
// rewarded video, a share, or just close); a prop got is granted, counted on the tile, shown
// by a star flying to the tile and chosen.
#include <string>

#include "engine/Ref.h"
#include "player/ItemManager.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine
class pvpPropUIObj;

class UIMatchGetPVPProp : public SingletonUI<UIMatchGetPVPProp> {
public:
    UIMatchGetPVPProp();

    engine::Ref<engine::Button> CloseBtn, AdvBtn, confireBtn, getBtn, ShareBtn;
    engine::Ref<engine::Text> PropName, MiddleInfo;
    engine::Ref<engine::Image> PropIcon;
    engine::Ref<engine::SceneObject> guideRoot1;

    engine::Ref<pvpPropUIObj> curPvpPropUIObj;
    int curRewardPropType = -1;
    int curItemPropID = -1;
    // Whether a build may offer the share button (no build does).
    bool shareOffered = false;
    float shareTime = 2;
    ItemManager::ItemMap itemDic;

    void SetData(bool isShowadvBtn, pvpPropUIObj* tile);
    void OnCloseBtnClick();
    void OnAdvBtnClick();
    void OnConfireBtnClick() { OnCloseBtnClick(); }
    void OnGetBtnClick();
    void OnShareBtnClick();
    // The analytics labels of the tile's prop: false when it has none.
    static bool GetPropType(int propType, int& type, std::string& explain);
    void CheckReward(bool autoGouxuan);

    void DoStart() override;
    void OnEventListen() override;
    void OnSortingChange() override;
};
