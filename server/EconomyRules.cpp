// The rules of the economy and the store: gold and diamond edits, the gold a player may gain,
// skins by the way they are obtained, the grants of gift codes and deliveries, segment reward
// claims and each player's share of the key-value store.
#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/Log.h"
#include "server/ServiceContext.h"

namespace gameserver {
namespace {

constexpr int64_t kMaxAmountChange = 10'000'000;
constexpr int64_t kMaxStoreBytes = 1024 * 1024;
// A day's gold gains, beyond those the server granted itself, of a long honest session: this
// many of the largest single grant.
constexpr int64_t kDailyGoldGrants = 200;
// A gold spend kept for the skin report that follows it (the client's older order).
constexpr int64_t kPrepaidForMs = 120'000;
constexpr int kGoldItem = 10001;

// "amount_reason": a signed decimal amount, "_", reason 1 (gain, amount >= 0) or 2 (spend,
// amount <= 0). None for anything else or an amount beyond the bound.
std::optional<int64_t> ParseAmountReason(const std::string& text) {
    auto sep = text.find('_');
    if (sep == std::string::npos || sep == 0) return std::nullopt;
    int64_t amount = 0;
    const char* begin = text.data();
    const char* mid = begin + sep;
    auto [p, ec] = std::from_chars(begin, mid, amount);
    if (ec != std::errc() || p != mid || amount < -kMaxAmountChange || amount > kMaxAmountChange) return std::nullopt;
    std::string reason = text.substr(sep + 1);
    if (reason == "1" && amount >= 0) return amount;
    if (reason == "2" && amount <= 0) return amount;
    return std::nullopt;
}

// The entries "id-state" of a segment reward row's claim flags, joined by "~".
std::vector<std::pair<std::string, std::string>> ClaimEntries(const std::string& value) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find('~', start);
        if (end == std::string::npos) end = value.size();
        const std::string entry = value.substr(start, end - start);
        const size_t dash = entry.find('-');
        out.emplace_back(entry.substr(0, dash), dash == std::string::npos ? std::string() : entry.substr(dash + 1));
        start = end + 1;
    }
    return out;
}

// A claim of a segment reward row that was claimed whole before: every item it marks
// claimed already stood claimed at its place. The client grants a claim only once its save
// is answered, so refusing the repeat keeps a row from paying twice (two devices, a stale
// screen).
bool RepeatsAClaim(const std::string& stored, const std::string& value) {
    if (stored.empty() || value.empty()) return false;
    const auto now = ClaimEntries(value), before = ClaimEntries(stored);
    if (now.size() > before.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].second != "1" || before[i] != now[i]) return false;
    return true;
}

}  // namespace

std::string GameService::ApplyAmountEdit(Context& ctx, PlayerRow& p, bool gold, const std::string& text) {
    auto amount = ParseAmountReason(text);
    if (!amount) return "数值格式错误";
    int64_t& balance = gold ? p.gold : p.diamond;
    // The spend of a gold purchase that the skin report already paid settles it.
    if (gold && *amount < 0) {
        if (auto skin = ctx.store->PaidSkinOfPrice(ctx.uid, -*amount)) {
            ctx.store->DropSkinGrant(ctx.uid, *skin, Store::kGrantPaid);
            return {};
        }
    }
    int64_t after = balance + *amount;
    if (after < 0) return gold ? "金币不足" : "钻石不足";
    if (after > std::numeric_limits<int32_t>::max()) return "数值超出范围";
    // Checked last: a refused edit books nothing.
    if (gold && *amount > 0) {
        if (std::string refused = BoundGoldGain(ctx, p, *amount); !refused.empty()) return refused;
    }
    if (gold && *amount < 0) ctx.store->SetPrepaid(ctx.uid, -*amount, ctx.nowMs);
    balance = after;
    return {};
}

std::string GameService::BoundGoldGain(Context& ctx, const PlayerRow& p, int64_t amount) {
    // A gain the server granted itself (gift code, delivery) is taken as it stands, once.
    if (ctx.store->SkinGrant(ctx.uid, static_cast<int>(std::min<int64_t>(amount, kMaxAmountChange)), Store::kGrantGold)) {
        ctx.store->DropSkinGrant(ctx.uid, static_cast<int>(amount), Store::kGrantGold);
        return {};
    }
    // Otherwise no more than the largest single payout, the unlimited-time reward for the
    // player's best score included, and a day's share.
    const int64_t tableBound = std::max<int64_t>(options_.tables.maxTableGoldGrant, 1);
    const int64_t single = std::max<int64_t>(tableBound, 1000 + 2 * int64_t{p.utMaxScore});
    const int64_t daily = kDailyGoldGrants * tableBound;
    const int64_t today = ctx.store->DailyTotal(ctx.uid, ctx.today, Store::kDailyGoldGrants);
    if (amount > single || today + amount > daily) {
        engine::Log::Warning("[server] gold gain of " + std::to_string(amount) + " refused: uid " + std::to_string(ctx.uid) +
                             " (bound " + std::to_string(single) + ", today " + std::to_string(today) + " of " +
                             std::to_string(daily) + ")");
        return "数值超出范围";
    }
    ctx.store->AddDailyTotal(ctx.uid, ctx.today, Store::kDailyGoldGrants, amount);
    return {};
}

void GameService::BookAwardGrants(Context& ctx, const std::vector<std::pair<int, int64_t>>& items) {
    for (auto [item, count] : items) {
        if (item == kGoldItem && count > 0 && count <= kMaxAmountChange)
            ctx.store->AddSkinGrant(ctx.uid, static_cast<int>(count), Store::kGrantGold, count, ctx.nowMs);
        auto type = options_.tables.itemTypes.find(item);
        if (type != options_.tables.itemTypes.end() && type->second == 2 && options_.tables.IsSkin(item))
            ctx.store->AddSkinGrant(ctx.uid, item, Store::kGrantGift, 0, ctx.nowMs);
    }
}

std::string GameService::BookSkin(Context& ctx, int id, int way) {
    const SkinRow* skin = options_.tables.Skin(id);
    if (!skin) return "皮肤无效";
    if (ctx.store->HasSkin(ctx.uid, id)) return {};  // a repeated report (a retry) books nothing more
    auto refuse = [&](const char* why, const char* text) {
        engine::Log::Warning("[server] skin " + std::to_string(id) + " by way " + std::to_string(way) +
                             " refused for uid " + std::to_string(ctx.uid) + ": " + why);
        return std::string(text);
    };
    const bool gift = ctx.store->SkinGrant(ctx.uid, id, Store::kGrantGift).has_value();
    switch (way) {
        case 0:
            if (id != kFirstSkin && skin->getSkin != 0 && !gift) return refuse("not the first skin", "皮肤无效");
            break;
        case 1:
        case 2:
        case 3:
        case 5:
            if (skin->getSkin != way && !gift) return refuse("not a skin of that kind", "皮肤无效");
            break;
        case 4: {
            if (gift) break;
            if (skin->getSkin != 4) return refuse("not a gold skin", "皮肤无效");
            // Paid already by the spend that came first, or paid now: the spend that follows
            // settles the purchase without a second charge.
            auto prepaid = ctx.store->Prepaid(ctx.uid);
            if (prepaid && prepaid->first == skin->price && ctx.nowMs - prepaid->second <= kPrepaidForMs) {
                ctx.store->DropPrepaid(ctx.uid);
                break;
            }
            PlayerRow& p = ctx.Player();
            if (p.gold < skin->price) return refuse("gold short of the price", "金币不足");
            p.gold -= skin->price;
            ctx.store->SavePlayer(p);
            ctx.store->AddSkinGrant(ctx.uid, id, Store::kGrantPaid, skin->price, ctx.nowMs);
            break;
        }
        case 12:
            if (!options_.dev) return refuse("a GM grant on a server without --dev", "皮肤无效");
            break;
        default:
            return refuse("an unknown way", "皮肤无效");
    }
    if (gift) ctx.store->DropSkinGrant(ctx.uid, id, Store::kGrantGift);
    ctx.store->AddSkin(ctx.uid, id, way, ctx.nowMs);
    return {};
}

bool GameService::ClaimRepeated(Context& ctx, const std::string& key, const std::string& value) {
    return key.rfind("segmentReward_", 0) == 0 && RepeatsAClaim(ctx.store->KvGet(ctx.uid, key), value);
}

std::string GameService::ChargeStoreQuota(Context& ctx, const PBNS::C2SPlayerDataSave& req) {
    // The quota: the player's last measured use plus everything saved since bounds the use
    // from above, so the store is measured again only when that bound reaches the quota.
    KvUsage added;
    if (!req.datakey().empty()) added = {1, static_cast<int64_t>(req.datakey().size() + req.datavalue().size())};
    for (const auto& e : req.keyvaluemap()) {
        added.keys += 1;
        added.bytes += static_cast<int64_t>(e.key().size() + e.value().size());
    }
    auto bound = usageBound_.find(ctx.uid);
    if (bound == usageBound_.end() || bound->second.keys + added.keys > kMaxStoreKeys ||
        bound->second.bytes + added.bytes > kMaxStoreBytes) {
        KvUsage usage = ctx.store->KvUsageOf(ctx.uid);
        if (usage.keys > kMaxStoreKeys || usage.bytes > kMaxStoreBytes) {
            usageBound_.erase(ctx.uid);
            ctx.rollback = true;  // none of this request's values are kept
            return "存储空间已满";
        }
        usageBound_[ctx.uid] = usage;
    } else {
        bound->second.keys += added.keys;
        bound->second.bytes += added.bytes;
    }
    return {};
}

}  // namespace gameserver
