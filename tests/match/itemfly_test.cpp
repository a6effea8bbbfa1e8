// Flying reward icons and the effect sounds that follow the sound setting.
#include "../support/RuntimeTest.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "match/ItemFly.h"
#include "match/MatchServices.h"
#include "core/VibrateManager.h"

namespace {

class ItemFlyTest : public engine::testing::RuntimeTest {};

TEST_F(ItemFlyTest, IconsFlyToTheirSpotAndAreGoneHalfASecondLater) {
    auto* target = engine::SceneObject::Create("Bag");
    target->transform()->SetPosition({100, 200, 0});
    auto* icon = engine::SceneObject::Create("Icon");
    // The icon is told where to go through itemFlyPos, a transform rather than a fixed point, so
    // the bag object has to exist before it.
    icon->AddComponent<ItemFlyObj>()->itemFlyPos = target->transform();
    icon->SetActive(false);
    auto* managerObject = engine::SceneObject::Create("Fly");
    auto* manager = managerObject->AddComponent<ItemFlyManager>();
    manager->itemFlyObj = icon;
    auto* anchor = engine::SceneObject::Create("Reward");
    // These are Refs and not raw pointers because the icons are expected to vanish during the
    // test: a Ref turns false once its object is gone, while a raw pointer would dangle in the
    // second loop.
    std::vector<engine::Ref<engine::SceneObject>> flying;
    for (int i = 0; i < 3; ++i) flying.emplace_back(manager->InstantiateItem(nullptr, anchor->transform(), {80, 80})->sceneObject());
    // After 12 frames all three must still exist and have begun to shrink; 15 more make 27, by
    // which time each must be gone.
    Frames(12);
    for (auto& f : flying) {
        ASSERT_TRUE(f);
        EXPECT_LT(f->transform()->localScale().x, 1);
    }
    Frames(15);
    for (auto& f : flying) EXPECT_FALSE(f);
    // A second manager while one lives removes itself.
    engine::Ref<engine::SceneObject> second(engine::SceneObject::Create("Second"));
    second->AddComponent<ItemFlyManager>();
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(ItemFlyManager::Instance(), manager);
}

TEST_F(ItemFlyTest, EffectSoundsFollowTheSoundSetting) {
    auto* effect = engine::SceneObject::Create("Effect");
    auto* source = effect->AddComponent<engine::AudioSource>();
    effect->AddComponent<EffectCtr>();
    auto& record = MatchServices::Instance().record;
    Frames(1);
    EXPECT_FALSE(source->mute());
    // The component is never told directly. The change goes into the shared record and takes
    // effect on the next frame, hence the single frame before each check.
    record.SoundIsOn = false;
    Frames(1);
    EXPECT_TRUE(source->mute());
    record.SoundIsOn = true;
    Frames(1);
    EXPECT_FALSE(source->mute());
}

}  // namespace

namespace {

class MatchServicesTest : public engine::testing::RuntimeTest {};

TEST_F(MatchServicesTest, VibrationsReachTheVibrationServiceWithTheirLength) {
    // No service is replaced here, so the length has to travel through the default vibrate
    // function.
    MatchServices::Instance().vibrate(75);
    EXPECT_EQ(VibrateManager::VibrateTimes, 75);
}

}  // namespace
