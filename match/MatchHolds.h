#pragma once
// What holds a match still. Every effect and popup that stops the clock, the combo window or
// the touches holds under its own reason and later releases that reason only; the match
// moves again once no hold is left. Holds are counted, so two runs of one effect (two
// flashes at once) each release their own.
#include <map>
#include <string>

class MatchHolds {
public:
    void Hold(const std::string& reason) { ++counts_[reason]; }
    // False when `reason` held nothing (a release never takes another reason's hold).
    bool Release(const std::string& reason) {
        auto it = counts_.find(reason);
        if (it == counts_.end()) return false;
        if (--it->second <= 0) counts_.erase(it);
        return true;
    }
    bool Any() const { return !counts_.empty(); }
    int Count(const std::string& reason) const {
        auto it = counts_.find(reason);
        return it == counts_.end() ? 0 : it->second;
    }
    void Clear() { counts_.clear(); }

private:
    std::map<std::string, int> counts_;
};
