/*
 * Turns the package's tables into plain rows plus a few derived bounds, then answers lookups on
 * them by scanning. FromPackage() runs through the tables in order, collects the problems of the
 * required ones and hands out a result only when there are none. The level rows must be loaded
 * before the tuning table is read, because the largest pair count starts from them, and the gold
 * bound must be computed before shop and segment rows may raise it. The lookups change nothing,
 * and some return pointers or references into the row vectors, which hold only while those vectors
 * stay unchanged.
 */
#include "server/ServerTables.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "tables/CSVTables.h"

namespace gameserver {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last in its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant makes 1970-01-01 day 0: with y = 1969, era is 4, yoe 369 and doe 135080, and 4
    // * 146097 + 135080 is 719468.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::optional<ServerTables> ServerTables::FromPackage(std::string* error) {
    ServerTables t;
    std::vector<std::string> missing;
    auto lacks = [&](const char* table, const char* why) {
        missing.push_back(std::string(table) + " (Data/Table/" + table + ".bytes: " + why + ")");
    };
    // A table's rows, or none (and the table named as missing) when it has none.
    auto rows = [&]<class T>(std::type_identity<T>) {
        auto all = T::GetAllDic(false);
        if (!all || all->Size() == 0) {
            lacks(T::tableName, "missing or empty");
            all = nullptr;
        }
        return all;
    };
    if (auto levels = rows(std::type_identity<CSVPvp_level>{})) {
        for (const auto& [key, row] : *levels)
            t.pvpLevels.push_back({row->level_id(), row->model_type(), row->model_num(), row->game_time(), row->leve_weight()});
        // One row must have both a weight and pairs; a weighted row without pairs beside an
        // unweighted one with pairs does not make the table usable.
        bool pickable = std::any_of(t.pvpLevels.begin(), t.pvpLevels.end(),
                                    [](const PvpLevelRow& r) { return r.leve_weight > 0 && r.model_num > 0; });
        if (!pickable) lacks(CSVPvp_level::tableName, "no level with a weight and pairs");
    }
    if (auto topics = rows(std::type_identity<CSVTopic>{}))
        for (const auto& [key, row] : *topics) t.topics.push_back({row->id(), row->times()});
    if (auto skins = rows(std::type_identity<CSVSkin>{}))
        for (const auto& [key, row] : *skins) {
            t.skinIds.insert(row->id());
            t.skins[row->id()] = SkinRow{row->getSkin(), row->skinPrice()};
        }
    if (auto regions = rows(std::type_identity<CSVRegion>{})) {
        int maxId = -1;
        for (const auto& [key, row] : *regions) maxId = std::max(maxId, row->id());
        // Taken from the largest id, not the row count, so a gap in the ids still counts: ids 0, 1
        // and 5 give 6. A table whose only id is 0 is refused, since 0 cannot be chosen.
        t.regionCount = maxId + 1;
        if (maxId < 1) lacks(CSVRegion::tableName, "no region that can be chosen");
    }
    if (auto items = rows(std::type_identity<CSVItem>{}))
        for (const auto& [key, row] : *items) {
            t.itemIds.insert(row->itemId());
            t.itemTypes[row->itemId()] = row->itemType();
        }
    // The duel clock: like the client, the tuning row's value, or the default without the row.
    // The largest pair count of any mode bounds a match's gold.
    int maxPairs = 0;
    for (const auto& level : t.pvpLevels) maxPairs = std::max(maxPairs, level.model_num);
    if (auto config = CSVGame_config::GetAllDic(false)) {
        for (const auto& [key, row] : *config) {
            // Only row 1 sets the duel clock, while the pair counts of every tuning row take part
            // in the maximum. A zero or negative time keeps the default.
            if (row->id() == 1 && row->pvpMode_gameTime() > 0) t.pvpGameTimeSec = row->pvpMode_gameTime();
            maxPairs = std::max({maxPairs, row->model_num(), row->hell_modelv1_num(), row->hell_modelv2_num(),
                                 row->UnlimitedTimeV1_num(), row->UnlimitedTimeV2_num(), row->fruitsMode_modelNum(),
                                 row->pvpModel_num(), row->shoesMode_modelNum(), row->lipstickMode_modelNum(),
                                 row->WFoodMode_modelNum()});
        }
    }
    // A pair pays at most 4 gold (combo 16 on); a match may run to twice its table's pairs
    // (the extra-pairs prop, a second stage); the payout is at most 5 times the match's gold;
    // a duel's prop bonuses are covered by the same slack.
    constexpr int64_t kGoldPerPair = 4, kPairsSlack = 2, kMaxMultiplier = 5;
    // With 100 pairs as the largest count this is 4 * 2 * 100 * 5 = 4000 gold.
    t.maxTableGoldGrant = kGoldPerPair * kPairsSlack * maxPairs * kMaxMultiplier;
    constexpr int kGold = 10001, kDiamond = 10002;
    // Lifts a bound when a single table row grants more than it; other item ids pass through
    // without effect. The shop and segment tables are optional, so their absence only leaves the
    // bounds where they are.
    auto raise = [&](int item, int64_t count) {
        if (item == kGold) t.maxTableGoldGrant = std::max(t.maxTableGoldGrant, count);
        if (item == kDiamond) t.maxTableDiamondGrant = std::max(t.maxTableDiamondGrant, count);
    };
    if (auto shop = CSVShop::GetAllDic(false))
        for (const auto& [key, row] : *shop) raise(row->itemID(), row->num());
    if (auto rewards = CSVPvp_segmentReward::GetAllDic(false))
        for (const auto& [key, row] : *rewards) {
            const auto& list = row->score_reward;
            SegmentRewardRow reward{row->class_score(), {}};
            // The list is flat: item, count, item, count. An odd last entry has no count and is
            // dropped, so five numbers give two items.
            for (size_t i = 0; i + 1 < list.size(); i += 2) {
                raise(list[i], list[i + 1]);
                reward.items.emplace_back(list[i], list[i + 1]);
            }
            t.segmentRewards.push_back(std::move(reward));
        }
    if (!missing.empty()) {
        if (error) {
            *error = "the package lacks the table";
            *error += missing.size() > 1 ? "s " : " ";
            for (size_t i = 0; i < missing.size(); ++i) *error += (i ? ", " : "") + missing[i];
        }
        return std::nullopt;
    }
    return t;
}

const SegmentRewardRow* ServerTables::SegmentReward(int classScore) const {
    for (const auto& row : segmentRewards)
        if (row.classScore == classScore) return &row;
    return nullptr;
}

// Compares every row, so the answer does not depend on the table being sorted by score.
std::optional<int> ServerTables::SegmentScoreOf(int item) const {
    std::optional<int> lowest;
    for (const auto& row : segmentRewards)
        for (const auto& [id, count] : row.items)
            if (id == item && (!lowest || row.classScore < *lowest)) lowest = row.classScore;
    return lowest;
}

const PvpLevelRow* ServerTables::PvpLevel(int levelId) const {
    for (const auto& row : pvpLevels)
        if (row.level_id == levelId) return &row;
    return nullptr;
}

const PvpLevelRow& ServerTables::PickPvpLevel(double draw) const {
    static const PvpLevelRow kFallback{};
    int64_t total = 0;
    for (const auto& row : pvpLevels) total += row.leve_weight > 0 ? row.leve_weight : 0;
    // Without a positive weight there is nothing to draw from: the first row is returned, or the
    // static empty one when there are no rows.
    if (total <= 0) return pvpLevels.empty() ? kFallback : pvpLevels.front();
    // Walks the weights until the target drops below zero. With weights 10, 0 and 30 a draw of 0.5
    // starts at 20, falls to 10 after the first row, skips the second and picks the third at -20.
    double target = draw * static_cast<double>(total);
    for (const auto& row : pvpLevels) {
        if (row.leve_weight <= 0) continue;
        target -= row.leve_weight;
        if (target < 0) return row;
    }
    // Reached only when the target never went negative, as with a draw of 1; the last row with a
    // weight then stands in.
    for (auto it = pvpLevels.rbegin(); it != pvpLevels.rend(); ++it)
        if (it->leve_weight > 0) return *it;
    return kFallback;
}

std::optional<int64_t> ServerTables::ParseUtc8Time(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The final %c catches leftover text: a seventh match means something follows the seconds, and
    // the text is refused. Spaces at either end are accepted.
    if (std::sscanf(text.c_str(), " %d/%d/%d %d:%d:%d %c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    int64_t localSec = days * 86400 + h * 3600 + mi * 60 + s;
    // Moves the UTC+8 wall clock to UTC: "1970/1/1 08:00:00" is 28800 local seconds and gives 0.
    return (localSec - 8 * 3600) * 1000;
}

int ServerTables::TopicIdAt(int64_t utcMs) const {
    int found = 0;
    for (const auto& row : topics) {
        auto sep = row.times.find('~');
        if (sep == std::string::npos) continue;
        auto start = ParseUtc8Time(row.times.substr(0, sep));
        auto end = ParseUtc8Time(row.times.substr(sep + 1));
        // There is no early exit, so the last of several overlapping windows wins. At the very
        // instant where one window ends and the next begins neither matches, and the first row's
        // id is used. A row whose times cannot be parsed is passed over.
        if (start && end && *start < utcMs && utcMs < *end) found = row.id;
    }
    if (found) return found;
    return topics.empty() ? 1 : topics.front().id;
}

}  // namespace gameserver
