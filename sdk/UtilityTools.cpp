#include "sdk/UtilityTools.h"

#include <algorithm>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/codec/Digest.h"

namespace {

// The weighted pick over weights[first, last); none (logged) when nothing can be chosen.
std::optional<int> Pick(const std::vector<int>& weights, int first, int last) {
    if (first < 0 || last > static_cast<int>(weights.size()) || first >= last) {
        engine::Log::Error("UtilityTools: no weights to pick from");
        return std::nullopt;
    }
    std::int64_t sum = 0;
    for (int i = first; i < last; ++i) {
        if (weights[i] < 0) {
            engine::Log::Error("UtilityTools: a negative weight at " + std::to_string(i));
            return std::nullopt;
        }
        sum += weights[i];
    }
    if (sum <= 0 || sum > INT32_MAX) {
        engine::Log::Error("UtilityTools: the weights sum to " + std::to_string(sum));
        return std::nullopt;
    }
    const int draw = engine::Random::Range(0, static_cast<int>(sum));
    std::int64_t running = 0;
    for (int i = first; i < last; ++i) {
        running += weights[i];
        if (running > draw) return i;
    }
    return std::nullopt;  // not reached: the draw is below the sum
}

std::optional<int> PickId(const std::vector<int>& ids, const std::vector<int>& weights) {
    if (ids.size() != weights.size()) {
        engine::Log::Error("UtilityTools: " + std::to_string(ids.size()) + " ids but " +
                           std::to_string(weights.size()) + " weights");
        return std::nullopt;
    }
    auto index = Pick(weights, 0, static_cast<int>(weights.size()));
    if (!index) return std::nullopt;
    return ids[*index];
}

}  // namespace

std::optional<std::vector<int>> UtilityTools::GetRandomIds(const std::vector<int>& listId,
                                                           const std::vector<int>& listWeight, int randCount) {
    std::vector<int> out;
    for (int i = 0; i < randCount; ++i) {
        auto id = PickId(listId, listWeight);
        if (!id) return std::nullopt;
        out.push_back(*id);
    }
    return out;
}

std::optional<int> UtilityTools::GetRandomId(const std::vector<int>& listId, const std::vector<int>& listWeight) {
    engine::Log::Error(std::to_string(listId.size()) + "   " + std::to_string(listWeight.size()));
    return PickId(listId, listWeight);
}

std::optional<int> UtilityTools::GetRandomId(std::vector<int>& listId, std::vector<int>& listWeight,
                                             const std::vector<int>& removeList) {
    if (listId.size() != listWeight.size()) return PickId(listId, listWeight);
    size_t kept = 0;
    for (size_t i = 0; i < listId.size(); ++i) {
        if (std::find(removeList.begin(), removeList.end(), listId[i]) != removeList.end()) continue;
        listId[kept] = listId[i];
        listWeight[kept] = listWeight[i];
        ++kept;
    }
    listId.resize(kept);
    listWeight.resize(kept);
    return PickId(listId, listWeight);
}

std::optional<int> UtilityTools::GetRandomId(const std::vector<int>& listWeight) {
    return Pick(listWeight, 0, static_cast<int>(listWeight.size()));
}

std::optional<int> UtilityTools::GetRandomId(const std::vector<int>& listWeight, int min, int max) {
    if (min >= max) return min;
    return Pick(listWeight, min, max);
}

std::string UtilityTools::GetProjectKey() {
    return engine::Digest::Md5Hex(engine::AsBytes(engine::Paths::PackageDir().string()));
}
