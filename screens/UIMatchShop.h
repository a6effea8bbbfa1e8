#pragma once
// The shop tab: the gifts of the shop table, each daily gift taken for a rewarded video a
// limited number of times per server day, and the player's gold and diamonds.
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "tables/CSVTables.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Material;
class RectTransform;
class Text;
}  // namespace engine

class ShopItem : public engine::Behaviour {
public:
    engine::Ref<engine::Text> txt_tittle, txt_des, txt_btnTips;
    engine::Ref<engine::Button> btn;
    std::shared_ptr<engine::Material> grayMat;
    std::shared_ptr<CSVShop> mcsvData;

    void Init(std::shared_ptr<CSVShop> row);
    void RefreUI();
    void OnBtnClick();
    // Today's takes of the gift.
    int Taken() const;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIMatchShop : public SingletonUI<UIMatchShop> {
public:
    UIMatchShop();

    engine::Ref<engine::SceneObject> shopGroup;
    engine::Ref<ShopItem> shopPrefab;
    engine::Ref<engine::RectTransform> UPAdaotive;
    engine::Ref<engine::Text> MoneyText, DiamondText;
    std::vector<engine::Ref<ShopItem>> shopItems;

    // A gift's video has been asked for and has not ended: taps on the gifts wait for it, so
    // a second request cannot cut the first video's reward off.
    bool videoPending = false;

    void DoRefreUI() override;
    void RefreMoney();
    void SendMessage_ShopGiftDailyBuyTimesGet();

    void DoStart() override;
    void OnEventListen() override {}
};
