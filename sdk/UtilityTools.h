#pragma once
// Weighted random choices over lists of weights (non-negative 32-bit integers), drawn from the
// engine's random generator, and a per-installation key.
//
// The weighted pick draws an integer from 0 to sum - 1 and takes the first position whose
// running sum exceeds the draw, so each position is chosen with its weight over the sum and
// a zero weight is never chosen. An empty list, id and weight lists of different lengths, a
// negative weight or a zero sum give none (logged).
#include <optional>
#include <string>
#include <vector>

class UtilityTools {
public:
    // `randCount` independent picks (an id may come more than once); none when the lists
    // give no pick; a count of 0 or less gives an empty list.
    static std::optional<std::vector<int>> GetRandomIds(const std::vector<int>& listId,
                                                        const std::vector<int>& listWeight, int randCount);
    static std::optional<int> GetRandomId(const std::vector<int>& listId, const std::vector<int>& listWeight);
    // First removes, in place, every entry whose id is in `removeList` (id and weight alike).
    static std::optional<int> GetRandomId(std::vector<int>& listId, std::vector<int>& listWeight,
                                          const std::vector<int>& removeList);
    // The chosen index itself.
    static std::optional<int> GetRandomId(const std::vector<int>& listWeight);
    // An index among the positions min .. max - 1 only; `min` when min is not below max.
    static std::optional<int> GetRandomId(const std::vector<int>& listWeight, int min, int max);
    // MD5 (hex) of the UTF-8 path of the application's data folder.
    static std::string GetProjectKey();
};
