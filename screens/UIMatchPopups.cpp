/*
 * Implements three popups that bind their widgets by name in DoStart and hook up button clicks in
 * OnEventListen. For received items, CreateUIReward adds one cell per call and collects its icon,
 * CheckLength sizes the row, and closing hands the collected icons to ItemFlyManager. The rating
 * prompt gathers its star buttons in DoStart, wires them on the first DoOpen, and lets the chosen
 * star count decide between a thank-you toast and a store review request.
 */
#include "screens/UIMatchPopups.h"

#include <algorithm>

#include "core/AssetManager.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/ItemFly.h"
#include "player/RewardObj.h"
#include "screens/ScreenUtil.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/SDKManager.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"
#include "ui/UIWidgetBinds.h"

// ---- items received ----------------------------------------------------------------------

UIMatchGetItem::UIMatchGetItem() {
    type = EUIType::UIMatchGetItem;
    asset_name = "UI_MatchGetItem";
}

void UIMatchGetItem::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    ConfirmBtn = b->Widget<engine::Button>("ConfirmBtn");
    rewardObj = b->Widget<engine::SceneObject>("rewardObj");
    itemScroll = b->Widget<engine::ScrollRect>("itemScroll");
    itemContent = b->Widget<engine::Transform>("itemContent");
}

void UIMatchGetItem::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { OnCloseBtnClick(); });
    if (ConfirmBtn) ListenWidgetEvent(ConfirmBtn->onClick, [this] { OnCloseBtnClick(); });
}

// Clones the rewardObj template under itemContent. An id without a row in CSVItem still leaves a
// visible cell, but SetReward is skipped, so that cell adds no icon to fly on close.
void UIMatchGetItem::CreateUIReward(int id, int num, const std::string& info) {
    if (!rewardObj || !itemContent) return;
    engine::SceneObject* cell = KStore::AssetManager::Instance().Instantiate(rewardObj.get(), itemContent.get(), true);
    if (!cell) return;
    cell->transform()->SetLocalScale({1, 1, 1});
    auto row = CSVItem::GetItem(id);
    if (auto* reward = cell->GetComponent<RewardObj>(); reward && row) {
        // The icon arrives through a callback that may outlive the popup, so it goes through an
        // Alive handle instead of a bare this.
        ScreenUtil::Alive<UIMatchGetItem> self(this);
        reward->SetReward(*row, num, info, 2, [self](engine::Image* icon) {
            if (icon && self) self->itemSpriteList.emplace_back(icon);
        });
    }
    cell->SetActive(true);
}

void UIMatchGetItem::CheckLength(int length) {
    // The row grows with the item count up to two cells of 235 units: 1 item gives 235, 2 give
    // 470, and 5 still give 470, the rest being left to scrolling. A length of 0 gives width 0.
    normalScrollWid = std::min(length, 2) * 235;
    auto* rect = itemScroll ? dynamic_cast<engine::RectTransform*>(itemScroll->sceneObject()->transform()) : nullptr;
    if (!rect) return;
    // Only the width is replaced; the height set in the template is kept.
    const float height = rect->sizeDelta().y;
    rect->SetSizeDelta({static_cast<float>(normalScrollWid), height});
    normalSize = {static_cast<float>(normalScrollWid), height, 0};
}

void UIMatchGetItem::OnCloseBtnClick() {
    ScreenUtil::Sound(3);
    // The icons must be handed over before Close, while their sprites and positions can still be
    // read. Without a fly manager the popup just closes.
    if (ItemFlyManager* fly = ItemFlyManager::Instance())
        for (const auto& image : itemSpriteList) {
            // An icon may have been destroyed since it was collected; its reference then tests
            // false and is skipped. One without a RectTransform flies at 100 by 100.
            if (!image) continue;
            auto* rect = dynamic_cast<engine::RectTransform*>(image->sceneObject()->transform());
            fly->InstantiateItem(image->sprite(), image->sceneObject()->transform(),
                                 rect ? rect->sizeDelta() : engine::Vector2{100, 100});
        }
    Close();
}

// ---- gold gift ---------------------------------------------------------------------------

UIMatchGetGift::UIMatchGetGift() {
    type = EUIType::UIMatchGetGift;
    // No template name: the screen manager loads it by its screen id.
}

void UIMatchGetGift::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    ConfirmBtn = b->Widget<engine::Button>("ConfirmBtn");
    goldNum = b->Widget<engine::Text>("goldNum");
}

void UIMatchGetGift::OnEventListen() {
    // Both buttons do the same thing, and one missing from the template is skipped.
    for (const auto& btn : {CloseBtn, ConfirmBtn})
        if (btn)
            ListenWidgetEvent(btn->onClick, [this] {
                ScreenUtil::Sound(3);
                Close();
            });
}

// The amount gets a fixed plus sign, so 50 reads "+50". This only changes the text; no gold is
// added here.
void UIMatchGetGift::ShowRefresh(int gold) {
    if (goldNum) goldNum->SetText("+" + std::to_string(gold));
}

// ---- rating prompt -----------------------------------------------------------------------

UIMatchAppraise::UIMatchAppraise() {
    type = EUIType::UIMatchAppraise;
    asset_name = "UI_MatchAppraise";
}

void UIMatchAppraise::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    GoBtn = b->Widget<engine::Button>("GoBtn");
    AllStarBtn = b->Widget<engine::Transform>("AllStarBtn");
    AllStar_back = b->Widget<engine::Transform>("AllStar_back");
    // Stars are taken in child order, which later fixes their rating: the first child is 1, the
    // next 2. Children without a Button are left out and do not count.
    if (AllStarBtn)
        for (int i = 0; i < AllStarBtn->childCount(); ++i)
            if (auto* star = AllStarBtn->GetChild(i)->sceneObject()->GetComponent<engine::Button>())
                starBtns.emplace_back(star);
    DOVODAZIZuvurod::Instance().PassOpen();
}

void UIMatchAppraise::OnEventListen() {
    if (GoBtn) ListenWidgetEvent(GoBtn->onClick, [this] { OnGobtnClick(); });
    if (CloseBtn)
        ListenWidgetEvent(CloseBtn->onClick, [this] {
            ScreenUtil::Sound(3);
            Close();
        });
}

void UIMatchAppraise::DoOpen(const UIArgs&) {
    // DoOpen can run again for the same popup. Without this flag each opening would add another
    // click listener per star and append duplicates to starObjs.
    if (starsWired_) return;
    starsWired_ = true;
    for (size_t i = 0; i < starBtns.size(); ++i) {
        engine::Button* star = starBtns[i].get();
        if (!star) continue;
        const int n = static_cast<int>(i) + 1;
        ListenWidgetEvent(star->onClick, [this, n] { SetAppraize(n); });
        engine::Transform* t = star->sceneObject()->transform();
        // The first child is the star's lit image. A star with no child still gets a null entry,
        // so that starObjs keeps the same indexes as starBtns.
        starObjs.emplace_back(t->childCount() > 0 ? t->GetChild(0)->sceneObject()->GetComponent<engine::Image>() : nullptr);
    }
}

// Lights the first n stars and hides the rest: n = 3 shows indexes 0, 1 and 2.
void UIMatchAppraise::SetAppraize(int n) {
    ScreenUtil::Sound(3);
    apprize = n;
    for (size_t k = 0; k < starObjs.size(); ++k) ScreenUtil::Show(starObjs[k].get(), static_cast<int>(k) < n);
}

void UIMatchAppraise::OnGobtnClick() {
    ScreenUtil::Sound(3);
    // Only a full five stars leads to the store review; 1 to 4 end with a toast. Since apprize
    // starts at 5, pressing Go without touching a star also asks for the review.
    if (apprize < 5) {
        ScreenUtil::Toast(LanguageHelper::GetText("感谢您的评价"));
    } else {
        ++reviews;
        SDKManager::Instance().KTReview();
    }
    Close();
}
