#include "server/ServerTables.h"

#include <algorithm>
#include <cstdio>

#include "tables/CSVTables.h"

namespace gameserver {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

ServerTables ServerTables::Defaults() {
    ServerTables t;
    t.pvpLevels = {
        {1, 1, 20, 180, 30}, {2, 1, 25, 180, 25}, {3, 2, 20, 180, 20},
        {4, 1, 30, 180, 15}, {5, 2, 25, 180, 10}, {10001, 1, 20, 180, 0},
    };
    t.topics = {{1, "2020/1/1 00:00:00~2099/12/31 23:59:59"}};
    for (int id = 20001; id <= 20014; ++id) t.skinIds.insert(id);
    return t;
}

ServerTables ServerTables::FromPackage() {
    ServerTables t = Defaults();
    auto levels = CSVPvp_level::GetAllDic(false);
    if (levels && levels->Size() > 0) {
        t.pvpLevels.clear();
        for (const auto& [key, row] : *levels)
            t.pvpLevels.push_back({row->level_id(), row->model_type(), row->model_num(), row->game_time(), row->leve_weight()});
    }
    auto topics = CSVTopic::GetAllDic(false);
    if (topics && topics->Size() > 0) {
        t.topics.clear();
        for (const auto& [key, row] : *topics) t.topics.push_back({row->id(), row->times()});
    }
    auto skins = CSVSkin::GetAllDic(false);
    if (skins && skins->Size() > 0) {
        t.skinIds.clear();
        for (const auto& [key, row] : *skins) t.skinIds.insert(row->id());
    }
    auto regions = CSVRegion::GetAllDic(false);
    if (regions && regions->Size() > 0) {
        int maxId = -1;
        for (const auto& [key, row] : *regions) maxId = std::max(maxId, row->id());
        if (maxId >= 0) t.regionCount = maxId + 1;  // no usable id: keep the built-in regions
    }
    return t;
}

const PvpLevelRow* ServerTables::PvpLevel(int levelId) const {
    for (const auto& row : pvpLevels)
        if (row.level_id == levelId) return &row;
    return nullptr;
}

const PvpLevelRow& ServerTables::PickPvpLevel(double draw) const {
    static const PvpLevelRow kFallback{1, 1, 30, 120, 1};
    int64_t total = 0;
    for (const auto& row : pvpLevels) total += row.leve_weight > 0 ? row.leve_weight : 0;
    if (total <= 0) return pvpLevels.empty() ? kFallback : pvpLevels.front();
    double target = draw * static_cast<double>(total);
    for (const auto& row : pvpLevels) {
        if (row.leve_weight <= 0) continue;
        target -= row.leve_weight;
        if (target < 0) return row;
    }
    for (auto it = pvpLevels.rbegin(); it != pvpLevels.rend(); ++it)
        if (it->leve_weight > 0) return *it;
    return kFallback;
}

std::optional<int64_t> ServerTables::ParseUtc8Time(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), " %d/%d/%d %d:%d:%d %c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    int64_t localSec = days * 86400 + h * 3600 + mi * 60 + s;
    return (localSec - 8 * 3600) * 1000;
}

int ServerTables::TopicIdAt(int64_t utcMs) const {
    int found = 0;
    for (const auto& row : topics) {
        auto sep = row.times.find('~');
        if (sep == std::string::npos) continue;
        auto start = ParseUtc8Time(row.times.substr(0, sep));
        auto end = ParseUtc8Time(row.times.substr(sep + 1));
        if (start && end && *start < utcMs && utcMs < *end) found = row.id;
    }
    if (found) return found;
    return topics.empty() ? 1 : topics.front().id;
}

}  // namespace gameserver
