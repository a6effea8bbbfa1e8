#pragma once
// Picks one candidate by levels of pairwise checks: levels in ascending order, candidate i
// paired with datum i; the first accepted pair wins, else the first candidate.
#include <algorithm>
#include <functional>
#include <string>
#include <map>
#include <optional>
#include <vector>

#include "engine/Log.h"

template <typename T, typename TData>
class PrioritySelector {
public:
    struct CheckObject {
        std::function<bool(const T&, const TData&)> check;
        std::vector<TData> datas;
    };

    explicit PrioritySelector(std::vector<T> candidates) : select_ctx(std::move(candidates)) {}
    PrioritySelector(std::initializer_list<T> candidates) : select_ctx(candidates) {}

    // A second check under a level already present is refused with an error log.
    void AddLoopLevel(int level, std::function<bool(const T&, const TData&)> check, std::vector<TData> datas) {
        Init(level, std::move(check), std::move(datas));
    }

    // With no candidates there is nothing to fall back to: logged, and none.
    std::optional<T> Select() const {
        for (const auto& [level, obj] : levels) {
            std::size_t n = std::min(select_ctx.size(), obj.datas.size());
            for (std::size_t i = 0; i < n; ++i)
                if (obj.check && obj.check(select_ctx[i], obj.datas[i])) return select_ctx[i];
        }
        if (select_ctx.empty()) {
            engine::Log::Error("PrioritySelector.Select without candidates");
            return std::nullopt;
        }
        return select_ctx.front();
    }

private:
    void Init(int level, std::function<bool(const T&, const TData&)> check, std::vector<TData> datas) {
        if (!levels.emplace(level, CheckObject{std::move(check), std::move(datas)}).second)
            engine::Log::Error("PrioritySelector level " + std::to_string(level) + " is already present");
    }

    std::vector<T> select_ctx;
    std::map<int, CheckObject> levels;
};
