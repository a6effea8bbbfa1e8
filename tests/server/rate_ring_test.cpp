#include <gtest/gtest.h>

#include "server/RateRing.h"

namespace gameserver {
namespace {

// At most N in any 60 s, whatever the minute's edges; a time earlier than the newest counted
// (callers that read the clock in one order and count in another) counts as the newest.
TEST(RateRingTest, CountsAtMostTheLimitInAnyWindow) {
    RateRing ring(3);
    for (int64_t t : {59'000, 59'500, 60'100}) EXPECT_TRUE(ring.Take(t)) << t;
    EXPECT_FALSE(ring.Take(61'000));
    EXPECT_FALSE(ring.Take(118'999));
    EXPECT_TRUE(ring.Take(119'000));
    EXPECT_FALSE(ring.Take(119'400));
    EXPECT_TRUE(ring.Take(119'500));
    EXPECT_FALSE(ring.Take(10'000)) << "an earlier time counts as the newest";
    EXPECT_TRUE(ring.Take(120'100));
    EXPECT_FALSE(ring.Take(10'001));
    EXPECT_FALSE(RateRing(0).Take(0));
}

}  // namespace
}  // namespace gameserver
