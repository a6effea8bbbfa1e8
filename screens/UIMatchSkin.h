#pragma once
// The skin collection: four tabs of dishes (classic, special, activity, shop), each a
// horizontally paged list of cards, nine a page, with the player's gold at the top. A card
// shows whether its skin is in use, owned, or locked and how it is won; a tap opens the
// skin's detail.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Animator;
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
class Toggle;
class Transform;
}  // namespace engine
class CSVSkin;

// One dish card.
class SkinItem : public engine::Behaviour {
public:
    enum class SkinState { Wait = 0, Nohave = 1, Normal = 2, Using = 3 };

    engine::Ref<engine::Text> skinName;
    engine::Ref<engine::Image> skinImage;
    engine::Ref<engine::Button> skinBtn;
    engine::Ref<engine::Text> btnText;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SceneObject> InUse, Acquired, Adv, InviteFriends, ChallengeRound;

    int Item_Id = 0;
    int SkinAdvNum = 0;
    SkinState skinState = SkinState::Wait;
    std::shared_ptr<CSVSkin> SkinCfg;

    // Fills the card; a skin without a table row leaves it empty.
    void SetItemData(int skinId, SkinState state, int advNum);
    // The badges of the card's state for the skin's obtain kind. A locked video skin whose
    // videos are all watched is granted here and the card filled again as owned.
    void RefruUIItem(int getSkin, int advNum);
    void OnSkinBtnClick();

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIMatchSkin : public SingletonUI<UIMatchSkin> {
public:
    enum class SKinInterfaceType { Classic = 0, Special = 1, Activity = 2, Shop = 3 };

    UIMatchSkin();

    SKinInterfaceType skinInterfaceType = SKinInterfaceType::Classic;
    int playerCurrentPage = 1, playerCurrentPageforSpecial = 1, playerCurrentPageforActivity = 1,
        playerCurrentPageforShop = 1;
    int allPageNum = 0, allPageNumSpecial = 0, allPageNumActivity = 0, allPageNumShop = 0;
    float horizontalNormalized = 0, horizontalNormalizedSpecial = 0, horizontalNormalizedActivity = 0,
          horizontalNormalizedShop = 0;
    int onePageNum = 9;
    std::string classicTxt, specialTxt, activityTxt, shopTxt;
    engine::Ref<engine::Transform> skinParent;

    engine::Ref<engine::Button> CloseBtn, LeftBtn, RightBtn;
    engine::Ref<engine::Toggle> ClassicToggle, SpecialToggle, ActivityToggle, ShopToggle;
    engine::Ref<engine::Image> ClassicToggleUnchecked, ClassicToggleSelected, SpecialToggleUnchecked,
        SpecialToggleSelected, ActivityToggleUnchecked, ActivityToggleSelected, ShopToggleUnchecked, ShopToggleSelected;
    engine::Ref<engine::Text> CurrentPage, ClassicText, SpecialText, ActivityText, ShopText, GoldNum;
    engine::Ref<engine::RectTransform> ClassicHorizontalLayout, SpecialHorizontalLayout, ActivityHorizontalLayout,
        ShopHorizontalLayout;
    engine::Ref<engine::SceneObject> PanelObj, SkinItemTemplate;

    // Rebuilds the shown tab from the skin list.
    void Refresh();
    void SortItemBtn(SKinInterfaceType tab);

    void ClassicToggleClick() { TabClick(SKinInterfaceType::Classic); }
    void SpecialToggleClick() { TabClick(SKinInterfaceType::Special); }
    void ActivityToggleClick() { TabClick(SKinInterfaceType::Activity); }
    void ShopToggleClick() { TabClick(SKinInterfaceType::Shop); }
    void LeftBtnClick() { PageClick(-1); }
    void RightBtnClick() { PageClick(1); }
    void CloseBtnClick();

    // The tab's current page, page count, remembered scroll position and list.
    int& CurrentPageOf(SKinInterfaceType tab);
    int& PageCountOf(SKinInterfaceType tab);
    float& ScrollOf(SKinInterfaceType tab);
    engine::RectTransform* ListOf(SKinInterfaceType tab) const;
    // The scroll view that holds the tab's list.
    engine::ScrollRect* ScrollViewOf(SKinInterfaceType tab) const;

    void DoStart() override;
    void OnEventListen() override;

private:
    void TabClick(SKinInterfaceType tab);
    void PageClick(int step);
    void ShowPageText();
    void AddCard(SKinInterfaceType tab, int& placed, int skinId, SkinItem::SkinState state, int advNum);
};
