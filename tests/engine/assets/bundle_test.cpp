#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "AssetFixture.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLayout.h"

using namespace engine;

using AssetBundleTest = AssetFixture;

TEST_F(AssetBundleTest, LoadsAssetsByNameAndTypeAndSharesThem) {
    auto file = WriteBundle("ui.abk", {{"UI/hello.txt", "hi"}, {"UI/config.asset", R"({"speed":3})"}});
    auto bundle = AssetBundle::LoadFromFile(file);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "ui.abk");
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"UI/config.asset", "UI/hello.txt"}));

    auto text = bundle->LoadAsset<TextAsset>("UI/hello.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "hi");
    EXPECT_EQ(text->Name(), "hello");
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("ui/HELLO.txt"), text) << "same object, name case ignored";
    EXPECT_EQ(bundle->LoadAsset("UI/hello.txt"), text) << "main asset of a text file";

    EXPECT_EQ(bundle->LoadAsset<DataAsset>("UI/config.asset")->Data()["speed"], 3);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("UI/config.asset")->Text(), R"({"speed":3})");
    EXPECT_FALSE(bundle->LoadAsset<DataAsset>("UI/hello.txt")) << "not of that type";
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("UI/missing.txt"));
    EXPECT_EQ(bundle->LoadAllAssets<TextAsset>().size(), 2u);
    EXPECT_EQ(bundle->LoadAllAssets<DataAsset>().size(), 1u);
}

TEST_F(AssetBundleTest, UnloadKeepsOrReleasesLoadedObjects) {
    auto file = WriteBundle("a.abk", {{"a.txt", "A"}});
    auto bundle = AssetBundle::LoadFromFile(file);
    auto kept = bundle->LoadAsset<TextAsset>("a.txt");
    bundle->Unload(false);
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("a.txt"));
    EXPECT_FALSE(kept->IsDestroyed());
    EXPECT_EQ(kept->Text(), "A");

    auto again = AssetBundle::LoadFromFile(file);
    ASSERT_TRUE(again) << "an unloaded bundle opens again";
    auto released = again->LoadAsset<TextAsset>("a.txt");
    EXPECT_NE(released, kept);
    again->Unload(true);
    EXPECT_TRUE(released->IsDestroyed());
    EXPECT_FALSE(Alive(released));
}

TEST_F(AssetBundleTest, OpenFailuresAnswerNone) {
    auto file = WriteBundle("a.abk", {{"a.txt", "A"}});
    auto first = AssetBundle::LoadFromFile(file);
    ASSERT_TRUE(first);
    LogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromFile(file)) << "already loaded";
    EXPECT_TRUE(log.HasSubstring("already loaded"));
    EXPECT_FALSE(AssetBundle::LoadFromFile(package_ / "missing.abk"));
    WriteFile("junk.abk", "not a zip");
    EXPECT_FALSE(AssetBundle::LoadFromFile(package_ / "junk.abk"));
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    first.reset();
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty()) << "a dropped bundle is closed";
}

TEST_F(AssetBundleTest, EntriesClaimingMoreThanTheCapsAreLoggedAndLoadNothing) {
    // A small bundle whose one entry claims `claimed` bytes (in its local and central headers).
    auto claiming = [&](std::uint32_t claimed) {
        auto file = WriteBundle("liar.abk", {{"a.txt", "A"}});
        std::ifstream in(file, std::ios::binary);
        Bytes zip((std::istreambuf_iterator<char>(in)), {});
        for (size_t i = 0; i + 4 <= zip.size(); ++i) {
            if (zip[i] != 0x50 || zip[i + 1] != 0x4B) continue;
            const bool local = zip[i + 2] == 3 && zip[i + 3] == 4, central = zip[i + 2] == 1 && zip[i + 3] == 2;
            if (!local && !central) continue;
            for (int b = 0; b < 4; ++b) zip[i + (local ? 22 : 24) + b] = static_cast<std::uint8_t>(claimed >> (8 * b));
        }
        return zip;
    };
    LogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(claiming(1u << 30)));  // a gigabyte: not even opened
    EXPECT_TRUE(log.HasSubstring("is not a bundle: the entries claim more than 268435456 bytes together"));

    auto bundle = AssetBundle::LoadFromMemory(claiming(100u << 20));  // too large for one entry
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("a.txt"));
    EXPECT_TRUE(log.HasSubstring("a.txt: claims 104857600 bytes, more than the cap of 67108864; nothing loaded"));
}

TEST_F(AssetBundleTest, AsynchronousOpenAndLoadCompleteOnTheNextUpdate) {
    auto file = WriteBundle("a.abk", {{"a.txt", "A"}, {"b.txt", "B"}});
    std::ifstream in(file, std::ios::binary);
    Bytes raw((std::istreambuf_iterator<char>(in)), {});

    auto open = AssetBundle::LoadFromMemoryAsync(raw);
    std::vector<std::string> order;
    open->OnCompleted([&](AsyncOperation&) { order.push_back("opened"); });
    EXPECT_FALSE(open->IsDone());
    AsyncOperation::UpdateAll();
    ASSERT_TRUE(open->IsDone());
    auto bundle = open->Get<AssetBundle>();
    ASSERT_TRUE(bundle);

    auto one = bundle->LoadAssetAsync<TextAsset>("b.txt");
    auto all = bundle->LoadAllAssetsAsync<TextAsset>();
    one->OnCompleted([&](AsyncOperation&) { order.push_back("one"); });
    AsyncOperation::UpdateAll();
    EXPECT_EQ(one->Get<TextAsset>()->Text(), "B");
    EXPECT_EQ(all->AllAssets().size(), 2u);
    bool late = false;
    one->OnCompleted([&](AsyncOperation&) { late = true; });
    EXPECT_TRUE(late) << "a callback added after completion runs at once";
    EXPECT_EQ(order, (std::vector<std::string>{"opened", "one"}));

    auto orphan = bundle->LoadAssetAsync<TextAsset>("a.txt");
    bundle->Unload(false);
    AsyncOperation::UpdateAll();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_FALSE(orphan->GetAsset()) << "bundle unloaded before the load ran";

    auto bad = AssetBundle::LoadFromFileAsync(package_ / "missing.abk");
    AsyncOperation::UpdateAll();
    EXPECT_TRUE(bad->IsDone());
    EXPECT_FALSE(bad->GetAsset());
}

TEST_F(AssetBundleTest, ManifestAnswersDependenciesHashesAndVariants) {
    AssetBundleManifest::BundleInfo ui{{"common.abk", "fonts.abk"}, "0123456789abcdef0123456789abcdef", 42};
    AssetBundleManifest::BundleInfo common{{"base.abk"}, "aa", 1};
    AssetBundleManifest::BundleInfo fonts{{"base.abk"}, "bb", 2};
    AssetBundleManifest::BundleInfo base{{"ui.abk"}, "cc", 3};  // a cycle back to ui
    AssetBundleManifest::BundleInfo hd{{}, "dd", 4};
    AssetBundleManifest built("AssetBundleManifest", {{"ui.abk", ui}, {"common.abk", common}, {"fonts.abk", fonts},
                                                      {"base.abk", base}, {"ui.abk.hd", hd}});
    auto file = WriteBundle("AssetBundles", {{"AssetBundleManifest", JsonText::Write(built.ToJson())}});
    auto bundle = AssetBundle::LoadFromFile(file);
    auto m = bundle->LoadAsset<AssetBundleManifest>(AssetLayout::kManifestAsset);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::dynamic_pointer_cast<AssetBundleManifest>(bundle->LoadAsset(AssetLayout::kManifestAsset)), m);

    EXPECT_EQ(m->GetAllDependencies("ui.abk"), (std::vector<std::string>{"base.abk", "common.abk", "fonts.abk"}));
    EXPECT_EQ(m->GetAllDependencies("common.abk"), (std::vector<std::string>{"fonts.abk", "ui.abk", "base.abk"}));
    EXPECT_TRUE(m->GetAllDependencies("ui.abk.hd").empty());
    EXPECT_TRUE(m->GetAllDependencies("unknown.abk").empty());
    EXPECT_TRUE(m->Contains("fonts.abk"));
    EXPECT_FALSE(m->Contains("unknown.abk"));
    EXPECT_EQ(m->GetAssetBundleHash("ui.abk"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(m->GetAssetBundleHash("unknown.abk"), "");
    EXPECT_EQ(m->GetAssetBundleCrc("ui.abk"), 42u);
    EXPECT_EQ(m->GetAllAssetBundlesWithVariant(), (std::vector<std::string>{"ui.abk.hd"}));
    EXPECT_EQ(AssetBundleManifest::VariantOf("ui.abk.hd"), "hd");
}
