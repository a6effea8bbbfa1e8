// The shake prop: readings from the accelerometer reach the HUD's shake, a sharp change
// pushes the table objects, and the end of a shake mutes the door's vibration for 5 s.
#include "MatchFixture.h"
#include "engine/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "match/PhoneShake.h"

namespace matchtest {
namespace {

using engine::Vector3;

TEST_F(MatchTest, AShakeBeyondItsThresholdPushesTheTableAndMutesTheDoor) {
    for (int i = 0; i < 4; ++i) Spawn(static_cast<size_t>(i), Vector3(-1.0f + 0.7f * static_cast<float>(i), 0.5f, 0));
    Frames(60);  // settled on the table
    auto* reader = engine::Camera::main()->sceneObject()->AddComponent<GSensorCtr>();
    ASSERT_NE(reader, nullptr);
    auto& shake = MatchServices::Instance().hud->shake;
    engine::Input::QueueAcceleration(Vector3(0, 0, -1));  // flat: dz = -1 is no shake
    Frames(1);
    EXPECT_FALSE(shake.isShaking);
    EXPECT_DOUBLE_EQ(shake.last_z, -1);
    engine::Input::QueueAcceleration(Vector3(5, 0, -1));
    Frames(1);
    EXPECT_TRUE(shake.isShaking);
    Frames(2);
    auto* body = game->activeObjectsList[0]->GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->velocity().x, 1.0f);
    // The same reading again is not passed on; a calm one ends the shake and mutes the door.
    Frames(1);
    EXPECT_TRUE(shake.isShaking);
    engine::Input::QueueAcceleration(Vector3(5.1f, 0, -1));
    Frames(1);
    EXPECT_FALSE(shake.isShaking);
    EXPECT_TRUE(game->pingbi2);
    Frames(240);
    EXPECT_TRUE(game->pingbi2);
    Frames(20);
    EXPECT_FALSE(game->pingbi2);
}

TEST_F(MatchTest, AShakeWhileStoppedOrUnstressedPushesNothing) {
    const struct {
        bool stopped, stressed, onZ;
        bool shaking, pushedX, pushedZ;
    } cases[] = {
        {false, true, true, true, true, false},
        {false, false, false, true, false, false},
        {true, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        game->DeletePairs();
        Frames(1);
        Spawn(0, Vector3(0, 0.5f, 0));
        Frames(60);
        PhoneShake shake;
        shake.isStressedAlone = c.stressed;
        shake.On_z = c.onZ;
        game->isStop = c.stopped;
        shake.Shake(0, 0, 0);
        shake.Shake(4, 3, 0);
        EXPECT_EQ(shake.isShaking, c.shaking);
        EXPECT_TRUE(shake.congxShake);
        Frames(2);
        const Vector3 v = game->activeObjectsList[0]->GetComponent<engine::RigidBody>()->velocity();
        EXPECT_EQ(v.x > 1.0f, c.pushedX);
        EXPECT_EQ(std::abs(v.z) > 1.0f, c.pushedZ);
        game->isStop = false;
        game->pingbi2 = false;
        shake.Shake(4, 3, 0);  // the shake ends: the door is muted even after a stopped shake
        EXPECT_TRUE(game->pingbi2);
    }
}

}  // namespace
}  // namespace matchtest
