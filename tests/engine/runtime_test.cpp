/*
 * Checks that resetting the runtime destroys a singleton holding 5, so the next call to Instance
 * builds a new one with value 0.
 */
#include <gtest/gtest.h>

#include "core/Singleton.h"
#include "engine/Runtime.h"

namespace {
struct Counter : KStore::Singleton<Counter> {
    int value = 0;
};
}  // namespace

TEST(Runtime, ResetDestroysSingletonsSoTheNextUseStartsFresh) {
    Counter::Instance().value = 5;
    EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
    engine::Runtime::Reset();
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_EQ(Counter::Instance().value, 0);
}
