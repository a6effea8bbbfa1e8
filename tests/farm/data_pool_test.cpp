// Farm data and the collection image pool.
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "farm/FarmData.h"
#include "farm/ImgObjManager.h"
#include "tests/support/LogTest.h"

namespace {

using Const::CollectionType;

class FarmDataTest : public engine::testing::LogTest {};

TEST_F(FarmDataTest, ModelsKeyByObjectsThatStayDistinctAfterADestroy) {
    // The plant and seed models are shared instances, so entries live there and not in the test's
    // own objects.
    auto& plants = Model::LandPlantModel::Instance();
    auto* cell = engine::SceneObject::Create("Cell");
    plants.AddPlant(cell, "ONION");
    plants.AddPlant(cell, "TOMATO");  // the first crop stays
    EXPECT_EQ(plants.GetCollectionType(cell), CollectionType::ONION);
    // The plant is deliberately not removed first, so its entry outlives the cell. A new object
    // with the same name must not find it, even if it were to reuse the old one's memory.
    engine::DestroyImmediate(cell);
    Frames(1);
    auto* fresh = engine::SceneObject::Create("Cell");
    // EGG is what the lookup answers for an object without a plant, so it cannot be told from a
    // real EGG entry.
    EXPECT_EQ(plants.GetCollectionType(fresh), CollectionType::EGG);  // no inherited entry
    plants.RemovePlant(fresh);
    EXPECT_TRUE(Logged("landPlantDic is not contains this key"));

    auto& seeds = Model::SeedModel::Instance();
    // The seed model answers NONE for an unknown object, unlike the plant model.
    EXPECT_EQ(seeds.GetSeedType(fresh), Const::SeedType::NONE);
    seeds.AddSeed(fresh, Const::SeedType::CABBAGE);
    seeds.AddSeed(fresh, Const::SeedType::ONION);
    EXPECT_EQ(seeds.GetSeedType(fresh), Const::SeedType::CABBAGE);
    EXPECT_TRUE(Logged("seedDic has contains this key"));
    // A seed's name reads back as the collection kind of the same name.
    EXPECT_EQ(Const::CollectionTypeOf(Const::Name(Const::SeedType::CABBAGE)), CollectionType::CABBAGE);

    Game::Data::PlayerData player;
    player.DoStart();
    EXPECT_EQ(player.AddMoney(-500), -33);
}

class CollectionPoolTest : public engine::testing::LogTest {
protected:
    // The base set-up has to come first, as it resets the runtime in which the objects below are
    // made.
    void SetUp() override {
        LogTest::SetUp();
        auto* canvas = engine::SceneObject::Create("Canvas");
        pool = canvas->AddComponent<ImgObjManager>();
        auto* tpl = engine::SceneObject::Create("Img", canvas->transform());
        pool->imgPrefab = tpl->AddComponent<engine::Image>();
        // The template itself stays hidden, so the pool has to activate what it hands out.
        tpl->SetActive(false);
    }
    // Belongs to the canvas object as its component; the fixture only points to it.
    ImgObjManager* pool = nullptr;
};

TEST_F(CollectionPoolTest, CountsEveryImageHandedOutAndBanksTheirPrices) {
    engine::Image* a = pool->GetItem(CollectionType::CABBAGE);
    engine::Image* b = pool->GetItem(CollectionType::CABBAGE);
    engine::Image* e1 = pool->GetItem(CollectionType::EGG);
    engine::Image* e2 = pool->GetItem(CollectionType::EGG);
    ASSERT_TRUE(a && b && e1 && e2);
    EXPECT_TRUE(a->sceneObject()->activeSelf());
    EXPECT_EQ(pool->GetActiveItemCount(), 4);
    for (auto* img : {a, b}) pool->PushItem(CollectionType::CABBAGE, img);
    for (auto* img : {e1, e2}) pool->PushItem(CollectionType::EGG, img);
    EXPECT_EQ(pool->GetActiveItemCount(), 0);
    EXPECT_FALSE(a->sceneObject()->activeSelf());
    // Reused, and counted again.
    engine::Image* again = pool->GetItem(CollectionType::CABBAGE);
    // Either returned image will do; the test does not depend on which one is reused first.
    EXPECT_TRUE(again == a || again == b);
    pool->PushItem(CollectionType::CABBAGE, again);
    ASSERT_EQ(pool->GetCollectionsNum().size(), 2u);
    // This counts images handed out, not those in use: two and then one more, although all are
    // back.
    EXPECT_EQ(pool->GetCollectionsNum()[0], (std::pair{CollectionType::CABBAGE, 3}));
    pool->FlushCurrentIncome();
    // Three at 10 and two at 5 make 40, and flushing again adds another 40.
    EXPECT_EQ(pool->GetCurrentIncome(), 3 * 10 + 2 * 5);
    pool->FlushCurrentIncome();  // without a reset the same counts bank again
    EXPECT_EQ(pool->GetCurrentIncome(), 80);
    pool->ResetColletionNum();
    // With the counts reset this flush adds nothing, so the income stays at 80.
    pool->FlushCurrentIncome();
    EXPECT_EQ(pool->GetAndResetIncome(), 80);
    EXPECT_EQ(pool->GetCurrentIncome(), 0);
    // Every kind's price comes from the constant that names it; NONE has none.
    EXPECT_EQ(pool->CollectionCosts().at(CollectionType::HONEY), 50);
    EXPECT_EQ(pool->CollectionCosts().at(CollectionType::ONION), 3);
    EXPECT_EQ(pool->CollectionCosts().count(CollectionType::NONE), 0u);
}

TEST_F(CollectionPoolTest, PushingAKindNeverHandedOutIsLoggedAndLeavesTheImage) {
    auto* other = engine::SceneObject::Create("Other")->AddComponent<engine::Image>();
    // No HONEY image was ever fetched, so the pool has no entry to file this one under: it logs
    // and leaves the image active.
    pool->PushItem(CollectionType::HONEY, other);
    EXPECT_TRUE(Logged("_inactiveImg is not contain key"));
    EXPECT_TRUE(other->sceneObject()->activeSelf());
}

}  // namespace
