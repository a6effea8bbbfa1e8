// The rules of the economy and the store: gold and diamond edits, the gains a player may take,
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
// A day's gold (or diamond) gains, beyond those the server granted itself, of a long honest
// session: this many of the largest single grant.
constexpr int64_t kDailyGrants = 200;
// A gold spend kept for the skin report that follows it (the client's older order).
constexpr int64_t kPrepaidForMs = 120'000;
constexpr int kGoldItem = 10001, kDiamondItem = 10002;
// The store's share is counted in bytes of keys and values and a row's own cost on the file
// for each key. A young account's share starts above what the game stores in a whole run
// (the bot's match and duel runs, a walk over every screen: at most about 2.3 KB so counted)
// and grows with believed play up to the full share by the end of the young stage; its
// values stay short enough to sit in the file's pages (no overflow pages of their own).
constexpr int64_t kStoreRowBytes = 16;
constexpr int64_t kYoungStoreBytes = 2560;
constexpr int64_t kStoreBytesPerPlayedMinute = 36 * 1024;
constexpr size_t kYoungValueBytes = 1000;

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

// What a save of a segment reward row's claim flags says of the row's items: the entries
// "id-state" joined by "~", state "1" claimed. Entries of no item of the row (an empty one
// after a trailing "~" too) say nothing. A claim marks every item of the row claimed (the
// client writes a claimed row so); a repair, a reset or a part of a row is no claim.
struct ClaimFlags {
    std::vector<int> claimed;
    bool claim = false;
};

ClaimFlags ReadClaimFlags(const std::string& value, const SegmentRewardRow& row) {
    ClaimFlags out;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find('~', start);
        if (end == std::string::npos) end = value.size();
        const std::string_view entry(value.data() + start, end - start);
        start = end + 1;
        int item = 0;
        auto [p, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), item);
        if (ec != std::errc() || p == entry.data() + entry.size() || *p != '-') continue;
        const bool ofRow = std::any_of(row.items.begin(), row.items.end(), [&](const auto& i) { return i.first == item; });
        if (!ofRow) continue;
        if (entry.substr(static_cast<size_t>(p - entry.data()) + 1) == "1" &&
            std::find(out.claimed.begin(), out.claimed.end(), item) == out.claimed.end())
            out.claimed.push_back(item);
    }
    out.claim = !row.items.empty() && std::all_of(row.items.begin(), row.items.end(), [&](const auto& i) {
        return std::find(out.claimed.begin(), out.claimed.end(), i.first) != out.claimed.end();
    });
    return out;
}

// The reward row a claim flag key names ("segmentReward_" and the row's score); none for any
// other key.
const SegmentRewardRow* ClaimRow(const std::string& key, const ServerTables& tables) {
    constexpr std::string_view kPrefix = "segmentReward_";
    if (key.size() <= kPrefix.size() || key.compare(0, kPrefix.size(), kPrefix) != 0) return nullptr;
    int score = 0;
    auto [p, ec] = std::from_chars(key.data() + kPrefix.size(), key.data() + key.size(), score);
    if (ec != std::errc() || p != key.data() + key.size()) return nullptr;
    return tables.SegmentReward(score);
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
    if (*amount > 0) {
        if (std::string refused = BoundGain(ctx, p, gold, *amount); !refused.empty()) return refused;
    }
    if (gold && *amount < 0) ctx.store->SetPrepaid(ctx.uid, -*amount, ctx.nowMs);
    balance = after;
    return {};
}

std::string GameService::BoundGain(Context& ctx, const PlayerRow& p, bool gold, int64_t amount) {
    const char* what = gold ? "gold" : "diamond";
    const int grantKind = gold ? Store::kGrantGold : Store::kGrantDiamonds;
    const int dailyKind = gold ? Store::kDailyGoldGrants : Store::kDailyDiamondGrants;
    // A gain the server granted itself (gift code, delivery) is taken as it stands, once.
    if (ctx.store->SkinGrant(ctx.uid, static_cast<int>(std::min<int64_t>(amount, kMaxAmountChange)), grantKind)) {
        ctx.store->DropSkinGrant(ctx.uid, static_cast<int>(amount), grantKind);
        return {};
    }
    // Otherwise no more than the largest single payout of the tables (for gold, the
    // unlimited-time reward for the player's best score included), and a day's share.
    const int64_t tableBound = std::max<int64_t>(gold ? options_.tables.maxTableGoldGrant : options_.tables.maxTableDiamondGrant, 1);
    const int64_t single = gold ? std::max<int64_t>(tableBound, 1000 + 2 * int64_t{p.utMaxScore}) : tableBound;
    const int64_t daily = kDailyGrants * tableBound;
    const int64_t today = ctx.store->DailyTotal(ctx.uid, ctx.today, dailyKind);
    if (amount > single || today + amount > daily) {
        engine::Log::Warning(std::string("[server] ") + what + " gain of " + std::to_string(amount) + " refused: uid " +
                             std::to_string(ctx.uid) + " (bound " + std::to_string(single) + ", today " +
                             std::to_string(today) + " of " + std::to_string(daily) + ")");
        return "数值超出范围";
    }
    ctx.store->AddDailyTotal(ctx.uid, ctx.today, dailyKind, amount);
    return {};
}

void GameService::BookAwardGrants(Context& ctx, const std::vector<std::pair<int, int64_t>>& items) {
    for (auto [item, count] : items) {
        if ((item == kGoldItem || item == kDiamondItem) && count > 0 && count <= kMaxAmountChange)
            ctx.store->AddSkinGrant(ctx.uid, static_cast<int>(count),
                                    item == kGoldItem ? Store::kGrantGold : Store::kGrantDiamonds, count, ctx.nowMs);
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
            if (skin->getSkin != way && !gift) return refuse("not a skin of that kind", "皮肤无效");
            break;
        case 3:
            if (gift) break;
            if (skin->getSkin != 3) return refuse("not a skin of that kind", "皮肤无效");
            // A challenge's prize: one won match the server booked for each.
            if (!ctx.store->TakeWonBattle(ctx.uid)) return refuse("no won match to book it against", "皮肤无效");
            break;
        case 5: {
            if (gift) break;
            if (skin->getSkin != 5) return refuse("not a skin of that kind", "皮肤无效");
            // A segment reward: the best trophy score a duel booked reached its row.
            const std::optional<int> needed = options_.tables.SegmentScoreOf(id);
            if (!needed) return refuse("no segment reward holds it", "皮肤无效");
            if (ctx.Player().bestPvpScore < *needed) return refuse("trophies short of its segment", "皮肤无效");
            break;
        }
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

bool GameService::ClaimRepeated(Context& ctx, const std::string& key, const std::string& value,
                                ClaimRecords* toRecord) {
    const SegmentRewardRow* row = ClaimRow(key, options_.tables);
    if (!row) return false;
    // The record, and the items the stored flags mark claimed (flags written before the record
    // was kept); writing the flags back to 0 clears neither for this check.
    std::vector<int> recorded = ctx.store->SegmentClaims(ctx.uid, row->classScore);
    for (int item : ReadClaimFlags(ctx.store->KvGet(ctx.uid, key), *row).claimed) {
        if (std::find(recorded.begin(), recorded.end(), item) == recorded.end()) recorded.push_back(item);
    }
    const ClaimFlags flags = ReadClaimFlags(value, *row);
    const bool repeat = flags.claim && std::all_of(flags.claimed.begin(), flags.claimed.end(), [&](int item) {
        return std::find(recorded.begin(), recorded.end(), item) != recorded.end();
    });
    if (repeat) {
        engine::Log::Warning("[server] segment reward " + std::to_string(row->classScore) + " claimed again by uid " +
                             std::to_string(ctx.uid) + ": every item it claims was claimed before");
        return true;
    }
    for (int item : recorded) toRecord->emplace_back(row->classScore, item);
    for (int item : flags.claimed) toRecord->emplace_back(row->classScore, item);
    return false;
}

void GameService::RecordClaims(Context& ctx, const ClaimRecords& records) {
    for (auto [classScore, item] : records) ctx.store->AddSegmentClaim(ctx.uid, classScore, item);
}

std::string GameService::ChargeStoreQuota(Context& ctx, const PBNS::C2SPlayerDataSave& req) {
    const bool young = !PastYoungStage(ctx.Player());
    auto refuse = [&](const char* why) {
        engine::Log::Warning("[server] save refused: uid " + std::to_string(ctx.uid) + " " + why);
        usageBound_.erase(ctx.uid);
        ctx.rollback = true;  // none of this request's values are kept
        return std::string("存储空间已满");
    };
    if (young) {
        bool longValue = req.datavalue().size() > kYoungValueBytes;
        for (const auto& e : req.keyvaluemap()) longValue = longValue || e.value().size() > kYoungValueBytes;
        if (longValue) return refuse("is young and saved a value longer than its share allows");
    }
    // The quota: the player's last measured use plus everything saved since bounds the use
    // from above, so the store is measured again only when that bound reaches the quota.
    KvUsage added;
    if (!req.datakey().empty()) added = {1, static_cast<int64_t>(req.datakey().size() + req.datavalue().size())};
    for (const auto& e : req.keyvaluemap()) {
        added.keys += 1;
        added.bytes += static_cast<int64_t>(e.key().size() + e.value().size());
    }
    // A young account's share starts small and grows with the play the server believes.
    const int64_t quota =
        std::min(kMaxStoreBytes, kYoungStoreBytes + ctx.Player().playedMs / 60'000 * kStoreBytesPerPlayedMinute);
    auto charged = [](const KvUsage& u) { return u.bytes + kStoreRowBytes * u.keys; };
    auto bound = usageBound_.find(ctx.uid);
    if (bound == usageBound_.end() || bound->second.keys + added.keys > kMaxStoreKeys ||
        charged(bound->second) + charged(added) > quota) {
        KvUsage usage = ctx.store->KvUsageOf(ctx.uid);
        if (usage.keys > kMaxStoreKeys || charged(usage) > quota) return refuse("is over its store quota");
        usageBound_[ctx.uid] = usage;
    } else {
        bound->second.keys += added.keys;
        bound->second.bytes += added.bytes;
    }
    return {};
}

}  // namespace gameserver
