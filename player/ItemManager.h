#pragma once
// Grants (or takes back) a set of items in one call: each item is handled by its kind, its
// server-side count is read, raised and written back, and the result is optionally shown
// in the items-received popup. Also the goods delivered to the player from outside the game.
#include <functional>
#include <string>
#include <vector>

#include "core/Links.h"
#include "core/Singleton.h"
#include "engine/OrderedMap.h"
#include "player/PlayerSystem.h"

class ItemManager : public KStore::Singleton<ItemManager> {
public:
    using ItemMap = engine::OrderedMap<int, int>;
    struct RewardLine {
        int itemId = 0;
        int num = 0;
        std::string info;
    };

    PlayerSystem::StringMap cachekeys;
    std::vector<ItemServerData> itemServerDataList;
    ItemMap testRewardDic;

    // The items-received popup: opens it with these entries and runs `filled` once they are
    // in it (connected by the screens' install; unconnected, logged once, nothing shown and
    // `filled` run at once).
    std::function<void(const std::vector<RewardLine>&, std::function<void()> filled)> getItemPopup =
        links::Missing<void(const std::vector<RewardLine>&, std::function<void()>)>(
            "ItemManager.getItemPopup", [](const std::vector<RewardLine>&, std::function<void()> filled) {
                if (filled) filled();
            });
    void UnconnectedLinks(std::vector<std::string>& out) const { links::CollectUnconnected(out, getItemPopup); }

    // The map is copied at the call, so a caller may reuse it at once. A failed count read
    // writes nothing, shows nothing and runs neither callback (logged); the coins and
    // diamonds the grant added are taken back from the record, and `failCallBack`, when
    // given, hears it, so the caller can tell the player the reward was not taken.
    void ShowRewardAndGet(const ItemMap& itemDic, bool isShowUI, std::function<void()> openUICallback,
                          std::function<void()> finalCallBack, std::function<void()> failCallBack = nullptr);
    void ShowGetItem(const std::vector<RewardLine>& lines, std::function<void()> filled = nullptr);

private:
    friend class KStore::Singleton<ItemManager>;
    ItemManager() = default;
};

class DevliverGoodsSystem : public KStore::Singleton<DevliverGoodsSystem> {
public:
    static std::string httpServerUrl();
    void SendMessage_NewDevliverGoodsList(std::function<void()> callback);
    void SendMessage_ReceiveGoods(const std::string& id, const std::string& giftId, const std::string& giftNum,
                                  std::function<void()> callback);

private:
    friend class KStore::Singleton<DevliverGoodsSystem>;
    DevliverGoodsSystem() = default;
};
