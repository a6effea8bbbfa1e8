/*
 * Fills a list with cards copied from a prefab, one for a row of the shop table, and gives out
 * daily gifts for watched videos. A tap passes the daily limit, asks the SDK for a video, hands
 * the reward to ItemManager and raises the day's count once the server has accepted it; the card
 * and the balances are then redrawn. The cards share the screen's videoPending flag, which keeps a
 * second request from starting during the first. Rows whose shop type is not 1 get a card that is
 * neither filled in nor reacts to a tap.
 */
#include "screens/UIMatchShop.h"

#include <cstdint>

#include "engine/Format.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/ScreenUtil.h"
#include "sdk/OVSDKManager.h"
#include "sdk/QmrAnalytics.h"
#include "sdk/SDKManager.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(ShopItem);

// ---- one gift --------------------------------------------------------------------------

namespace {
constexpr const char* kRewardNotTakenText = "连接服务器失败，奖励未领取，请检查您的网络!";
}  // namespace

void ShopItem::VisitFields(engine::FieldVisitor& v) {
    v.Field("txt_tittle", txt_tittle);
    v.Field("txt_des", txt_des);
    v.Field("btn", btn);
    v.Field("txt_btnTips", txt_btnTips);
    v.Field("grayMat", grayMat);
}

void ShopItem::Start() {
    if (!btn) return;
    engine::Ref<ShopItem> self(this);
    // The lambda tests its Ref first, so a click that arrives after the card is destroyed does
    // nothing.
    btn->onClick.Add([self] {
        if (self) self->OnBtnClick();
    });
}

void ShopItem::Init(std::shared_ptr<CSVShop> row) {
    mcsvData = std::move(row);
    RefreUI();
}

// Asks PlayerSystem on every call instead of keeping a copy, so a redraw shows a raised count at
// once. A card with no row counts as nothing taken.
int ShopItem::Taken() const {
    return mcsvData ? PlayerSystem::Instance().GetShopGiftBuyTimes(mcsvData->itemID()) : 0;
}

void ShopItem::RefreUI() {
    if (!mcsvData || mcsvData->shopType() != 1) return;
    if (txt_tittle) txt_tittle->SetText(mcsvData->name());
    if (txt_des) txt_des->SetText(std::to_string(mcsvData->num()));
    // With shopNum 5 and 2 taken the label ends in 3/5. At 5 taken it ends in 0/5 and the button
    // picture gets grayMat; below the limit a null material takes the grey off again.
    const int taken = Taken();
    if (txt_btnTips) txt_btnTips->SetText(engine::Format("今日剩余次数:{0}/{1}", mcsvData->shopNum() - taken, mcsvData->shopNum()));
    if (engine::Image* image = btn ? btn->image() : nullptr) image->SetMaterial(taken >= mcsvData->shopNum() ? grayMat : nullptr);
}

void ShopItem::OnBtnClick() {
    if (!mcsvData || mcsvData->shopType() != 1) return;
    // The limit is tested before the pending flag, so a used-up gift still answers with its
    // message while another video is awaited.
    if (Taken() >= mcsvData->shopNum()) {
        ScreenUtil::Toast("今日已达上限，明天再来哦");
        return;
    }
    UIMatchShop* shop = UIMatchShop::Instance();
    if (shop && shop->videoPending) return;
    OVSDKManager::Instance().SendV3_Tap_reward_video(22, "得金币广告");
    engine::Ref<ShopItem> self(this);
    // The callbacks own the row, so the reward can be given and counted even if the card is gone
    // by then. The card itself is reached through the Ref and redrawn only if it still exists.
    const std::shared_ptr<CSVShop> row = mcsvData;
    auto refresh = [self] {
        if (self) self->RefreUI();
        if (UIMatchShop* s = UIMatchShop::Instance(); s && !s->IsClose()) s->RefreMoney();
    };
    SDKManager& sdk = SDKManager::Instance();
    const std::int64_t clickedBefore = sdk.adVideoClickTime;
    // Raised before the request, so a callback that runs inside ShowADVideo can lower it and the
    // flag does not stay up afterwards.
    if (shop) shop->videoPending = true;
    sdk.ShowADVideo(QmrAnalytics::eAdvType::shopGiftAdv, [row, refresh] {
        if (UIMatchShop* s = UIMatchShop::Instance()) s->videoPending = false;
        ItemManager::ItemMap items;
        items.Set(row->itemID(), row->num());
        // Counted once the server has taken the reward; a reward it did not take is told as
        // such and the day's count stays.
        ItemManager::Instance().ShowRewardAndGet(
            items, true, nullptr,
            [row, refresh] {
                // The count has to rise before the refresh, because RefreUI reads it back through
                // Taken.
                PlayerSystem::Instance().AddShopGiftBuyTimes(row->itemID(), 1);
                refresh();
            },
            [refresh] {
                ScreenUtil::Toast(kRewardNotTakenText);
                refresh();
            });
    }, false);
    // A request the SDK ignored (within its debounce) shows no video and never answers.
    if (shop && sdk.adVideoClickTime == clickedBefore) shop->videoPending = false;
}

// ---- the list --------------------------------------------------------------------------

UIMatchShop::UIMatchShop() {
    type = EUIType::UIMatchShop;
    asset_name = "UI_MatchShop";
}

void UIMatchShop::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    shopGroup = b->Widget<engine::SceneObject>("shopGroup");
    shopPrefab = b->Widget<ShopItem>("shopPrefab");
    UPAdaotive = b->Widget<engine::RectTransform>("UPAdaotive");
    MoneyText = b->Widget<engine::Text>("MoneyText");
    DiamondText = b->Widget<engine::Text>("DiamondText");
    if (auto rows = CSVShop::GetAllDic(true); rows && shopPrefab && shopGroup) {
        for (const auto& [key, row] : *rows) {
            engine::SceneObject* copy = engine::Instantiate(shopPrefab->sceneObject(), shopGroup->transform());
            ShopItem* item = copy ? copy->GetComponent<ShopItem>() : nullptr;
            // A copy without a ShopItem is passed over and does not enter shopItems, the list
            // DoRefreUI walks.
            if (!item) continue;
            copy->SetActive(true);
            item->Init(row);
            shopItems.emplace_back(item);
        }
    }
    SendMessage_ShopGiftDailyBuyTimesGet();
    RefreMoney();
    if (UPAdaotive) {
        // The 50 is added to the offset the layout already has, so a top offset of -120 becomes
        // -70 while x stays as it was.
        engine::Vector2 max = UPAdaotive->offsetMax();
        UPAdaotive->SetOffsetMax({max.x, max.y + 50});
    }
}

void UIMatchShop::DoRefreUI() {
    for (auto& item : shopItems)
        if (item) item->RefreUI();
    RefreMoney();
}

void UIMatchShop::RefreMoney() {
    const PlayeData& p = PlayeData::Instance();
    if (MoneyText) MoneyText->SetText(std::to_string(p.gold));
    if (DiamondText) DiamondText->SetText(std::to_string(p.diamond));
}

// Builds one key for each daily gift from the shared prefix and the item id, so item 7 gives the
// prefix followed by 7. Rows of other types are left out, since their cards show no count.
void UIMatchShop::SendMessage_ShopGiftDailyBuyTimesGet() {
    std::vector<std::string> keys;
    if (auto rows = CSVShop::GetAllDic(true))
        for (const auto& [key, row] : *rows)
            if (row && row->shopType() == 1) keys.push_back(PlayeData::ShopDailyKey + std::to_string(row->itemID()));
    PlayerSystem::Instance().SendMessage_ShopItemData(keys);
}
