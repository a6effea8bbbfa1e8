#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tables/CSVRowMap.h"

namespace {

// Keys as the tables make them: small ids, negative ids (all high bits set) and ids packed
// into the high half, which must not crowd one corner of the index.
std::vector<uint64_t> MixedKeys() {
    std::vector<uint64_t> keys;
    for (int32_t id = 0; id < 300; ++id) {
        keys.push_back(static_cast<uint64_t>(static_cast<int64_t>(40001 + id * 7)));
        keys.push_back(static_cast<uint64_t>(static_cast<int64_t>(-1 - id)));
        keys.push_back(static_cast<uint64_t>(id + 1) << 32 | 5u);
    }
    return keys;
}

TEST(RowMap, KeepsInsertionOrderAndFindsEveryKey) {
    const std::vector<uint64_t> keys = MixedKeys();
    CSVRowMap<std::string> map;
    map.Reserve(10);  // grows past what was reserved
    for (uint64_t k : keys) ASSERT_TRUE(map.Insert(k, std::to_string(k)));
    EXPECT_FALSE(map.Insert(keys[5], "again"));
    ASSERT_EQ(map.Size(), keys.size());

    size_t pos = 0;
    for (const auto& [key, value] : map) {
        ASSERT_EQ(key, keys[pos]);
        EXPECT_EQ(value, std::to_string(key));
        ++pos;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_NE(map.Find(keys[i]), nullptr);
        EXPECT_EQ(*map.Find(keys[i]), std::to_string(keys[i]));
        EXPECT_EQ(map.IndexOf(keys[i]), i);
    }
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_FALSE(map.IndexOf(1));
    EXPECT_TRUE(CSVRowMap<int>().Find(0) == nullptr);

    // A map of a few entries has no index until it outgrows them: every size on the way.
    CSVRowMap<int> small;
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(small.Insert(keys[n], n));
        for (int k = 0; k <= n; ++k) {
            ASSERT_NE(small.Find(keys[k]), nullptr) << n << " " << k;
            EXPECT_EQ(*small.Find(keys[k]), k);
            EXPECT_FALSE(small.Insert(keys[k], -1));
        }
        EXPECT_EQ(small.Find(keys[n + 1]), nullptr);
        EXPECT_EQ(small.Size(), static_cast<size_t>(n + 1));
    }
}

TEST(RowMap, EraseSetAndCopyKeepTheOrder) {
    CSVRowMap<int> map{{3, 30}, {1, 10}, {2, 20}, {4, 40}};
    map.Set(1, 11);                     // in its place
    map[5] = 50;                        // at the end
    EXPECT_TRUE(map.Erase(3));
    EXPECT_FALSE(map.Erase(3));
    const CSVRowMap<int> copy = map;
    map.Erase(2);

    auto pairs = [](const CSVRowMap<int>& m) {
        std::vector<std::pair<uint64_t, int>> out;
        for (const auto& [k, v] : m) out.emplace_back(k, v);
        return out;
    };
    using P = std::vector<std::pair<uint64_t, int>>;
    EXPECT_EQ(pairs(copy), (P{{1, 11}, {2, 20}, {4, 40}, {5, 50}}));
    EXPECT_EQ(pairs(map), (P{{1, 11}, {4, 40}, {5, 50}}));
    EXPECT_EQ(*map.Find(5), 50);
    EXPECT_EQ(map.Find(2), nullptr);
    EXPECT_EQ(map.At(1).second, 40);
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_TRUE(map.Insert(2, 1));
}

}  // namespace
