/*
 * Applies item grants in two stages: coins, diamonds and shake time change the local record at
 * once, while the counts kept under server names are read, raised and written back in one batch
 * from the reply. The pending grants wait in a shared list whose order matches the list sent for
 * reading, because the reply is joined to it by index. The second half asks for goods delivered
 * from outside, picks the gifts out of their JSON text and claims each with its own request.
 */
#include "player/ItemManager.h"

#include "engine/codec/Json.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "DeliverGoods.pb.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/SkinSystem.h"
#include "tables/CSVTables.h"

namespace {

// The share of one grant call that belongs to one server name. `data` is what the count read is
// asked with; `count` stays here until the reply, so the amount to add is kept apart from the
// server's own number.
struct Grant {
    ItemServerData data;
    int count = 0;  // the amount granted under this server name (summed over its ids)
    std::string name;
};

}  // namespace

// With an empty getItemPopup `filled` still runs at once, so steps chained behind the popup are
// not lost. Otherwise running it is the popup's job.
void ItemManager::ShowGetItem(const std::vector<RewardLine>& lines, std::function<void()> filled) {
    if (getItemPopup) getItemPopup(lines, std::move(filled));
    else if (filled) filled();
}

// Negative counts take items back through the same additions. If no item is left with a listed
// kind and a server name, the method returns without a request and runs none of the callbacks.
void ItemManager::ShowRewardAndGet(const ItemMap& itemDic, bool isShowUI, std::function<void()> openUICallback,
                                   std::function<void()> finalCallBack, std::function<void()> failCallBack) {
    cachekeys.Clear();
    itemServerDataList.clear();
    // Held by shared pointer so the reply handler keeps the list alive after this method returns.
    auto grants = std::make_shared<std::vector<Grant>>();
    int coins = 0, diamonds = 0;  // added to the record at once
    for (const auto& [id, count] : itemDic) {
        auto row = CSVItem::GetItem(id);
        if (!row) {
            engine::Log::Error(engine::Format("无目标物品:id:{0}", id));
            continue;
        }
        bool listed = false;
        // Only listed kinds go on to the server counts. Kind 2 stays listed even when its skin row
        // is missing, kinds 3 and 5 are just logged, and unknown kinds are passed over silently.
        switch (row->itemType()) {
            case 1:
                listed = true;
                PlayeData::Instance().AddGold(count);
                // Tallies what this call added, so that a failed read can take back the same sum:
                // rows of 100 and 50 give 150.
                coins = PlayeData::ClampedAdd(coins, count);
                break;
            case 2:
                listed = true;
                if (auto skin = CSVSkin::GetSkin(row->itemId()))
                    SkinSystem::Instance().SendMessage_SkinNew(skin->id(), skin->getSkin(), nullptr);
                else
                    engine::Log::Error(engine::Format("csvSkin 无目标皮肤skinID:{0}", row->itemId()));
                break;
            case 3: engine::Log::Error("暂未表情"); break;
            case 4: listed = true; break;
            case 5: engine::Log::Error("暂未道具解锁"); break;
            case 7: listed = true; PlayeData::Instance().AddShake(count); break;
            case 8:
                listed = true;
                PlayeData::Instance().AddDiamond(count);
                diamonds = PlayeData::ClampedAdd(diamonds, count);
                break;
            default: break;
        }
        if (!listed) continue;
        if (row->item_serverName().empty()) {
            engine::Log::Error(engine::Format("物品没有服务器名:id:{0}", id));
            continue;
        }
        // Ids sharing a server name must fold into one entry, as each entry starts from the count
        // read. With 5 on the server and grants of 2 and 3, one entry writes 10; two would give 7
        // and 8. The first row's id and name stand for the group.
        auto same = std::find_if(grants->begin(), grants->end(),
                                 [&](const Grant& g) { return g.data.serverName == row->item_serverName(); });
        if (same != grants->end()) {
            same->count = PlayeData::ClampedAdd(same->count, count);
            continue;
        }
        Grant g;
        g.data.id = row->itemId();
        g.data.serverName = row->item_serverName();
        g.count = count;
        g.name = row->itemName();
        grants->push_back(std::move(g));
    }
    if (grants->empty()) return;
    std::vector<ItemServerData> list;
    for (const auto& g : *grants) list.push_back(g.data);
    // Copied before the std::move below, after which `list` must not be relied on.
    itemServerDataList = list;
    PlayerSystem::Instance().SendMessage_ItemData(
        std::move(list), [this, grants, isShowUI, openUICallback, finalCallBack, failCallBack, coins, diamonds](
                             std::vector<ItemServerData>& read, bool ok) {
            // A reply of another length could not be paired with the grants by index, so it counts
            // as a failed read.
            if (!ok || read.size() != grants->size()) {
                engine::Log::Error("获取服务器物品数量失败，本次不写入");
                // Not taken: the record shows no coins or diamonds the server was not given.
                PlayeData& p = PlayeData::Instance();
                // Subtracting the tally, instead of restoring an old total, keeps changes made
                // while the read was under way: 650 with a tally of 150 becomes 500.
                p.gold = PlayeData::ClampedAdd(p.gold, -coins);
                p.diamond = PlayeData::ClampedAdd(p.diamond, -diamonds);
                if (failCallBack) failCallBack();
                return;
            }
            PlayerSystem::StringMap batch;
            std::string log = "获取服务器物品:";
            std::vector<RewardLine> lines;
            for (size_t i = 0; i < read.size(); ++i) {
                auto& item = read[i];
                const Grant& g = (*grants)[i];
                item._num = PlayeData::ClampedAdd(item._num, g.count);
                // A take-back larger than the stock ends at 0: 3 with -5 gives -2, written as 0.
                if (item._num <= 0) item._num = 0;
                // Id 80001 still appears in the log, the popup lines and itemServerDataList; only
                // the written batch leaves it out.
                if (item.id != 80001) batch.Set(item.serverName, std::to_string(item._num));
                log += engine::Format("id:{0}:<color=red>{1}</color>-", item.id, item._num);
                // Amounts below 2 show the item's name, larger ones the number as text.
                lines.push_back({item.id, g.count, g.count < 2 ? g.name : std::to_string(g.count)});
            }
            cachekeys = batch;
            itemServerDataList = read;
            // Sent without a completion callback, so the popup and callbacks below do not depend
            // on its result.
            PlayerSystem::Instance().SendMessage_PlayerDataSave("", "", false, &batch, nullptr, false);
            engine::Log::Error(log);
            if (!isShowUI) {
                if (finalCallBack) finalCallBack();
                return;
            }
            // The callbacks once the popup holds the items.
            ShowGetItem(lines, [openUICallback, finalCallBack] {
                if (openUICallback) openUICallback();
                if (finalCallBack) finalCallBack();
            });
        });
}

// ---- delivered goods -----------------------------------------------------------------

std::string DevliverGoodsSystem::httpServerUrl() { return PlayerNet::ServerUrl(); }

namespace {

// A member value as text: a string's content, a number's decimal form; none otherwise.
std::optional<std::string> MemberText(const nlohmann::ordered_json& v) {
    // Ids and amounts may stand in the JSON as "12" or 12; both become the same text.
    if (v.is_string()) return v.get<std::string>();
    // Tested before is_number, which also accepts integers and would pass them through a double,
    // exact for every whole number only up to 2^53.
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return engine::Format("{0}", v.get<double>());
    return std::nullopt;
}

}  // namespace

// The callback runs once the list reply is handled, whatever its kind; it is not tied to the
// replies of the claims started here.
void DevliverGoodsSystem::SendMessage_NewDevliverGoodsList(std::function<void()> callback) {
    PlayerNet::Post(PBNS::C2SNewDevliverGoodsList(), [this, callback](PlayerNet::Reply reply) {
        if (const auto* list = PlayerNet::As<PBNS::S2CNewDevliverGoodsList>(reply)) {
            for (const auto& delivery : list->goods()) {
                engine::Log::Error(delivery.goodsjson());
                // Through the JSON helper: its depth limit keeps the dumps below off a deep tree;
                // the members are walked in the order the document gives them.
                auto parsed = engine::JsonText::ParseOrdered(delivery.goodsjson());
                // Text that fails to parse becomes a null value, which the object test turns away,
                // so one bad delivery does not stop the others.
                const nlohmann::ordered_json doc = parsed ? std::move(*parsed) : nlohmann::ordered_json();
                if (!doc.is_object()) {
                    engine::Log::Error("发货内容不是JSON对象:" + delivery.id());
                    continue;
                }
                for (const auto& [key, value] : doc.items()) {
                    engine::Log::Error("obj[key]" + value.dump());
                    if (key != "MiniGame") continue;
                    // The order of these tests matters: operator[] on a const JSON object must not
                    // be given a missing key, so contains comes first.
                    if (!value.is_object() || !value.contains("GoodsList") || !value["GoodsList"].is_array()) {
                        engine::Log::Error("[MiniGame][GoodsList] 缺失");
                        continue;
                    }
                    const auto& gifts = value["GoodsList"];
                    engine::Log::Error("[MiniGame][GoodsList]" + gifts.dump());
                    // Gifts are claimed from last to first, the reverse of the document order.
                    for (auto it = gifts.rbegin(); it != gifts.rend(); ++it) {
                        if (!it->is_object() || !it->contains("Id") || !it->contains("Num")) continue;
                        auto id = MemberText((*it)["Id"]);
                        auto num = MemberText((*it)["Num"]);
                        if (!id || !num) continue;
                        engine::Log::Error("gift.Id" + *id);
                        engine::Log::Error("gift.Num" + *num);
                        SendMessage_ReceiveGoods(delivery.id(), *id, *num, nullptr);
                    }
                }
            }
        } else if (const auto* push = PlayerNet::Push(reply)) {
            PlayerNet::Toast(push->resultinfo());
        }
        if (callback) callback();
    });
}

// Only the delivery id is sent. The gift id and amount wait in the reply handler, which applies
// them locally after the server accepts.
void DevliverGoodsSystem::SendMessage_ReceiveGoods(const std::string& id, const std::string& giftId,
                                                   const std::string& giftNum, std::function<void()> callback) {
    PBNS::C2SReceiveGoods receive;
    receive.set_id(id);
    PlayerNet::ShowLoading();
    PlayerNet::Post(receive, [giftId, giftNum, callback](PlayerNet::Reply reply) {
        // Done before the reply is examined, so a refusal ends the loading display as well.
        PlayerNet::HideLoading();
        if (const auto* ok = PlayerNet::As<PBNS::S2CReceiveGoods>(reply)) {
            // The id is compared as text, which MemberText also yields for a JSON number. Other
            // gift ids change nothing locally.
            if (ok->rs() == 0 && giftId == "10001") {
                if (auto amount = PlayerSystem::ParseInt(giftNum)) {
                    PlayeData::Instance().gold = PlayeData::ClampedAdd(PlayeData::Instance().gold, *amount);
                    // The same edit message as AddGold sends: an amount of 50 goes out as "50_1".
                    PlayerSystem::Instance().SendMessage_PlayerEdit(7, giftNum + "_1", 0, nullptr);
                    ItemManager::Instance().ShowGetItem({{10001, *amount, "金币"}});
                } else {
                    engine::Log::Error("发货金币数量错误:" + giftNum);
                }
            }
        } else if (const auto* push = PlayerNet::Push(reply)) {
            PlayerNet::Toast(push->resultinfo());
        }
        if (callback) callback();
    });
}
