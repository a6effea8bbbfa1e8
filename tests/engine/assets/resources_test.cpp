/*
 * Checks how Resources finds an asset from a path without its suffix and a requested type. The
 * tests write files into the fixture's package folder and then load them by path. A plain load
 * that finds nothing returns an empty pointer, while an asynchronous request is not done until
 * AsyncOperation::UpdateAll has run.
 */
#include <gtest/gtest.h>

#include "AssetFixture.h"
#include "engine/Log.h"
#include "engine/assets/Resources.h"

using namespace engine;

using ResourcesTest = AssetFixture;

TEST_F(ResourcesTest, LoadsByPathWithoutSuffix) {
    WriteFile("setup.xml", "<Publish/>");
    WriteFile("Data/Table/item.bytes", "rows");
    WriteFile("Data/Table/item2.bytes", "other");
    auto setup = Resources::Load<TextAsset>("setup");
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->Text(), "<Publish/>");
    EXPECT_EQ(Resources::Load<TextAsset>("setup"), setup) << "same object while held";
    EXPECT_EQ(Resources::Load<TextAsset>("Data/Table/item")->Text(), "rows");
    EXPECT_EQ(Resources::Load<TextAsset>("data/table/ITEM")->Text(), "rows") << "letter case of the file name";
    EXPECT_EQ(Resources::Load<TextAsset>("Data\\Table\\item")->Text(), "rows");
    EXPECT_FALSE(Resources::Load<TextAsset>("Data/Table/nothing"));
    // The type takes part in the lookup: a file that loads as text does not answer for another
    // asset type.
    EXPECT_FALSE(Resources::Load<DataAsset>("setup"));
    EXPECT_EQ(Resources::LoadAll<TextAsset>("Data").size(), 2u);
    // A path that names a file yields that file alone, not item2, which merely shares its
    // beginning.
    EXPECT_EQ(Resources::LoadAll<TextAsset>("Data/Table/item").size(), 1u);
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("nowhere").empty());
}

TEST_F(ResourcesTest, RefusesPathsOutsideThePackage) {
    WriteFile("inside.txt", "in");
    // The file really exists one level above the package, so the empty results below cannot come
    // from a file that was not found.
    std::ofstream(package_.parent_path() / "outside.txt") << "secret";
    LogCapture log;
    EXPECT_FALSE(Resources::Load<TextAsset>("../outside"));
    EXPECT_FALSE(Resources::Load<TextAsset>((package_.parent_path() / "outside").string()));
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("..").empty());
    EXPECT_EQ(log.Count("Resources: refused path outside the package: ../outside"), 1u);
    EXPECT_TRUE(Resources::Load<TextAsset>("inside"));
}

TEST_F(ResourcesTest, AsynchronousLoadCompletesOnTheNextUpdate) {
    WriteFile("Audio/click.txt", "x");
    auto req = Resources::LoadAsync<TextAsset>("Audio/click");
    auto none = Resources::LoadAsync("Audio/missing");
    EXPECT_FALSE(req->IsDone());
    AsyncOperation::UpdateAll();
    EXPECT_TRUE(req->IsDone());
    EXPECT_EQ(req->Get<TextAsset>()->Text(), "x");
    // A request for a missing asset completes as well, so being done does not mean that there is
    // an asset.
    EXPECT_TRUE(none->IsDone());
    EXPECT_FALSE(none->GetAsset());
}
