#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/Random.h"
#include "engine/Runtime.h"

TEST(Random, IntRangeExcludesMaxAndAnswersMinForEmptyRanges) {
    engine::Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = engine::Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(9, 4), 9);
    const int wide = engine::Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
}

TEST(Random, FloatRangeAndValueStayInsideBothEnds) {
    engine::Random::InitState(11);
    for (int i = 0; i < 2000; ++i) {
        const float v = engine::Random::Range(0.8f, 1.2f);
        ASSERT_GE(v, 0.8f);
        ASSERT_LE(v, 1.2f);
        const float u = engine::Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        const float r = engine::Random::Range(3.0f, 1.0f);  // reversed ends
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 3.0f);
    }
    EXPECT_EQ(engine::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, SameSeedGivesSameSequence) {
    auto draw = [] {
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) out.push_back(engine::Random::Range(0, 1000));
        return out;
    };
    engine::Random::InitState(42);
    const auto first = draw();
    engine::Random::InitState(42);
    EXPECT_EQ(draw(), first);
    engine::Random::InitState(43);
    EXPECT_NE(draw(), first);
    engine::Random::InitState(42);
    engine::Runtime::Reset();  // reseeds from the clock
    EXPECT_NE(draw(), first);
}
