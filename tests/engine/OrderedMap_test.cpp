#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/OrderedMap.h"

namespace {

std::vector<std::pair<std::string, int>> Entries(const engine::OrderedMap<std::string, int>& map) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [k, v] : map) out.emplace_back(k, v);
    return out;
}

}  // namespace

TEST(OrderedMap, KeepsInsertionOrderThroughSetAndErase) {
    engine::OrderedMap<std::string, int> map;
    EXPECT_TRUE(map.Insert("c", 3));
    EXPECT_TRUE(map.Insert("a", 1));
    EXPECT_TRUE(map.Insert("b", 2));
    EXPECT_FALSE(map.Insert("a", 9));  // an existing key keeps its value
    map.Set("c", 30);                   // and its place
    map["d"] += 4;
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, int>>{{"c", 30}, {"a", 1}, {"b", 2}, {"d", 4}}));

    EXPECT_TRUE(map.Erase("a"));
    EXPECT_FALSE(map.Erase("a"));
    map.Set("a", 5);  // back at the end
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, int>>{{"c", 30}, {"b", 2}, {"d", 4}, {"a", 5}}));
    EXPECT_EQ(map.IndexOf("d"), 2u);
    EXPECT_EQ(map.IndexOf("x"), std::nullopt);
    EXPECT_EQ(map.At(1).first, "b");
    ASSERT_NE(map.Find("b"), nullptr);
    EXPECT_EQ(*map.Find("b"), 2);
    EXPECT_EQ(map.Find("x"), nullptr);
    EXPECT_EQ(map.Size(), 4u);
}

TEST(OrderedMap, CopiesAreIndependentAndIteratorsWriteValues) {
    engine::OrderedMap<std::string, int> map{{"x", 1}, {"y", 2}};
    const int* y = map.Find("y");
    engine::OrderedMap<std::string, int> copy = map;
    for (auto& [k, v] : copy) v *= 10;
    copy.Erase("x");
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, int>>{{"x", 1}, {"y", 2}}));
    EXPECT_EQ(Entries(copy), (std::vector<std::pair<std::string, int>>{{"y", 20}}));
    map.Erase("x");
    EXPECT_EQ(map.Find("y"), y);  // entries keep their address when others go
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.begin(), map.end());
}

// Table keys pack ids into the high bits (the low bits all equal): the index must still
// find every key through growth, erasing and copying, with positions matching the order.
TEST(OrderedMap, PackedKeysThroughGrowthEraseAndCopy) {
    engine::OrderedMap<uint64_t, int> map;
    map.Reserve(10);  // fewer than will come: the map grows past it
    const int n = 1000;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(map.Insert(static_cast<uint64_t>(i) << 32 | 7, i));
    for (int i = 0; i < n; i += 3) EXPECT_TRUE(map.Erase(static_cast<uint64_t>(i) << 32 | 7));
    engine::OrderedMap<uint64_t, int> copy = map;
    for (const auto* m : {&map, &copy}) {
        size_t pos = 0;
        for (int i = 0; i < n; ++i) {
            const uint64_t key = static_cast<uint64_t>(i) << 32 | 7;
            if (i % 3 == 0) {
                EXPECT_FALSE(m->Contains(key)) << i;
                continue;
            }
            ASSERT_NE(m->Find(key), nullptr) << i;
            EXPECT_EQ(*m->Find(key), i);
            EXPECT_EQ(m->IndexOf(key), pos) << i;
            EXPECT_EQ(m->At(pos).first, key);
            ++pos;
        }
        EXPECT_EQ(m->Size(), pos);
        EXPECT_FALSE(m->Contains(7u << 1));
    }
    copy[1] = -1;  // a new key goes to the end of the copy only
    EXPECT_EQ(copy.IndexOf(1), copy.Size() - 1);
    EXPECT_FALSE(map.Contains(1));
}
