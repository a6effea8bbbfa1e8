// Requests with the retry flag: after each failed reply the same request goes again, the
// wait doubling from half a second up to 30 s, never with a second copy in flight, until a
// reply is accepted. Replies are scripted; time is the fixed step's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Player.pb.h"
#include "engine/Time.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "tests/support/RuntimeTest.h"

namespace {

class RetryTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        PlayerNet::postOverride = [this](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> reply) {
            EXPECT_FALSE(pending) << "a second copy went out while one was in flight";
            sent.push_back({engine::Time::realtimeSinceStartupAsDouble(), m.GetTypeName(), m.SerializeAsString()});
            pending = std::move(reply);
        };
    }
    void TearDown() override {
        PlayerNet::postOverride = nullptr;
        RuntimeTest::TearDown();
    }
    static double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }
    // Answers the copy in flight.
    void Answer(PlayerNet::Reply reply) {
        ASSERT_TRUE(pending);
        auto r = std::move(pending);
        pending = nullptr;
        r(std::move(reply));
    }
    // Frames until the next copy goes out, at most `seconds` of game time.
    void FramesUntilSent(size_t count, double seconds) {
        const double until = Now() + seconds;
        while (sent.size() < count && Now() < until) Frames(1);
    }

    struct Sent {
        double at;
        std::string type;
        std::string bytes;
    };
    std::vector<Sent> sent;
    std::function<void(PlayerNet::Reply)> pending;
};

TEST_F(RetryTest, EachFailedReplyResendsAfterADoublingWaitWithOneCopyInFlight) {
    bool done = false;
    PlayerSystem::Instance().SendMessage_PlayerInfo([&done] { done = true; }, true);
    ASSERT_EQ(sent.size(), 1u);
    // Unanswered, nothing more goes however long it takes.
    Frames(50 * 60);
    EXPECT_EQ(sent.size(), 1u);
    const double waits[] = {0.5, 1, 2, 4, 8, 16, 30, 30, 30};
    for (double wait : waits) {
        const double failedAt = Now();
        // A failure: no reply, or one of another type.
        if (sent.size() % 2) Answer(nullptr);
        else Answer(std::make_shared<PBNS::S2CPlayerDataSave>());
        const size_t before = sent.size();
        FramesUntilSent(before + 1, wait + 1);
        ASSERT_EQ(sent.size(), before + 1) << "after a wait of " << wait;
        EXPECT_NEAR(sent.back().at - failedAt, wait, 0.05);
        EXPECT_EQ(sent.back().type, "PBNS.C2SPlayerInfo");
    }
    // The accepted reply ends it.
    auto ok = std::make_shared<PBNS::S2CPlayerInfo>();
    ok->mutable_playerinfo()->set_gold(12);
    Answer(ok);
    EXPECT_TRUE(done);
    const size_t count = sent.size();
    Frames(50 * 60);
    EXPECT_EQ(sent.size(), count);
}

TEST_F(RetryTest, AResentSaveCarriesTheSameKeys) {
    PlayerSystem::StringMap keys;
    keys.Set("LastRefreshDay", "20800");
    keys.Set("CumulativeLoginDays", "3");
    PlayerSystem::Instance().SendMessage_PlayerDataSave("", "", false, &keys, nullptr, true);
    keys.Set("CumulativeLoginDays", "99");  // the message took its copy when it was built
    ASSERT_EQ(sent.size(), 1u);
    Answer(nullptr);
    FramesUntilSent(2, 1.5);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].bytes, sent[0].bytes);
    PBNS::C2SPlayerDataSave resent;
    ASSERT_TRUE(resent.ParseFromString(sent[1].bytes));
    ASSERT_EQ(resent.keyvaluemap_size(), 2);
    EXPECT_EQ(resent.keyvaluemap(1).key(), "CumulativeLoginDays");
    EXPECT_EQ(resent.keyvaluemap(1).value(), "3");
}

}  // namespace
