// The asset manager over a fixture bundle set: catalogue, caches, sources and their order,
// the packaged-load limit, state exit, and routines that await loads.
#include <gtest/gtest.h>

#include "core/AssetManager.h"
#include "core/BaseResourceFactory.h"
#include "core/AssetPathDefine.h"
#include "core/RoutineRunner.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/assets/Texture.h"
#include "tests/core/assets/AssetSystemFixture.h"

using namespace KStore;
using engine::SceneObject;

namespace {

// Gives "none" both for a missing asset and for one that does not convert to a scene object, so a
// callback that received nothing still differs from one that has not run, whose string is empty.
std::string NameOf(const std::shared_ptr<engine::Asset>& a) {
    auto* root = ConvertAsset<SceneObject>(a);
    return root ? root->name() : "none";
}

class AssetManagerTest : public AssetSystemTest {
protected:
    AssetManager& am() { return AssetManager::Instance(); }
    // Runs frames until `done` holds, at most `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 20) {
        // The condition is checked before the first frame, so one that already holds runs none.
        // Reaching the limit is no failure here: the checks after the call have to notice.
        int n = 0;
        while (!done() && n < limit) {
            Frames();
            ++n;
        }
        return n;
    }
};

TEST_F(AssetManagerTest, CatalogueEntriesComeFromTheAssetTable) {
    // An underscore in the dir column stands for a folder step: "a_b", "c", ".d" gives the
    // resource path a/b/c, without the suffix, and the asset path Assets/Res/a/b/c.d.
    AssetTable("7\ta_b\tc\t.d\n8\tUI_Icons\t\t.png\n9\tScenes\tMatch\t.scene\n");
    const AssetInfo* c = AssetInfo::GetAssetInfo(7);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->resourcesPath(), "a/b/c");
    EXPECT_EQ(c->assetPath(), "Assets/Res/a/b/c.d");
    EXPECT_EQ(c->ToString(), "id=7, assetPath=Assets/Res/a/b/c.d");
    // A row without a name names its folder, without a suffix.
    EXPECT_EQ(AssetInfo::GetAssetInfo(8)->resourcesPath(), "UI/Icons");
    EXPECT_EQ(AssetInfo::GetAssetPath(8), "Assets/Res/UI/Icons");
    // Scene look-up goes by the name column whatever its case, so MATCH and match both find row 9.
    ASSERT_TRUE(AssetInfo::GetSceneInfo("MATCH"));
    EXPECT_EQ(AssetInfo::GetSceneInfo("match")->id(), 9);
    EXPECT_EQ(AssetInfo::GetAssetPath(10), "");

    // A reader answering nothing keeps the catalogue.
    AssetInfo::SetGetAssetTable([] { return std::vector<AssetInfo>{}; });
    AssetInfo::Load(true);
    EXPECT_TRUE(AssetInfo::GetAssetInfo(7));
}

TEST_F(AssetManagerTest, CacheRecordsPickTheLeastRecentlyUsed) {
    std::vector<CacheInfo> cache;
    for (int i = 0; i < 5; ++i) cache.emplace_back(nullptr, i);  // equal times: the first goes
    // A frame passes so that the next uses carry a later time than the five records above. Record
    // 0 is then used and 5 added, which leaves 1 to 4 sharing the oldest time; the first of them,
    // 1, is dropped and the list reads 0, 2, 3, 4, 5.
    Frames();
    cache[0].Use();
    cache.emplace_back(nullptr, 5);
    EXPECT_TRUE(CacheInfo::RemoveFreeCache(&cache));
    ASSERT_EQ(cache.size(), 5u);
    EXPECT_EQ(cache[0].assetId(), 0);
    EXPECT_EQ(cache[1].assetId(), 2);
    std::vector<CacheInfo> empty;
    EXPECT_FALSE(CacheInfo::RemoveFreeCache(&empty));
    EXPECT_EQ(CacheInfo::GetFreeCache(nullptr), nullptr);
}

TEST_F(AssetManagerTest, IdLoadsAreCachedAndAnsweredInsideTheCall) {
    Bundle("ui.abk", {{"UI/Panel.tpl", Tpl("Panel")}});
    Finish();
    AssetTable("5\tUI\tPanel\t.tpl\n");

    std::vector<std::pair<std::string, bool>> got;
    auto record = [&](std::shared_ptr<engine::Asset> a, bool isOld) { got.emplace_back(NameOf(a), isOld); };
    // The third argument tells whether the request has gone stale. Its answer arrives as isOld
    // when the load ends on a later frame; the second call below finds the asset cached and
    // reports false although its predicate also says true.
    am().LoadAssetAsync(5, record, [] { return true; });
    EXPECT_TRUE(got.empty());
    FramesUntil([&] { return !got.empty(); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(std::string("Panel"), true));

    am().LoadAssetAsync(5, record, [] { return true; });
    ASSERT_EQ(got.size(), 2u);  // inside the call, and never stale
    EXPECT_EQ(got[1], std::make_pair(std::string("Panel"), false));
    EXPECT_EQ(am().LoadAsset<SceneObject>(5)->name(), "Panel");

    engine::LogCapture log;
    // Id 0 is refused with a log line, yet the callback still runs inside the call with no asset,
    // so a caller waiting on it is not left hanging.
    am().LoadAssetAsync(0, record);
    EXPECT_EQ(got.back(), std::make_pair(std::string("none"), false));
    EXPECT_TRUE(log.Has("资源ID无效 _asset_id=0"));
}

// The path is taken by value because the routine outlives the call expression: a reference would
// point at a temporary string gone by the time the routine resumes. The string behind out must
// live until the routine ends.
engine::Routine AwaitPath(std::string path, std::string* out) {
    SceneObject* root = co_await AssetManager::Instance().LoadAssetAsync<SceneObject>(path);
    *out = root ? root->name() : "none";
}

TEST_F(AssetManagerTest, PathLoadsAwaitBundlesOnlyWhileIdAndSyncLoadsFallBack) {
    Bundle("ui.abk", {{"UI/Panel.tpl", Tpl("Panel")}});
    Finish();
    PackageFile("UI/Loose.tpl", Tpl("Loose"));  // packaged only
    AssetTable("6\tUI\tLoose\t.tpl\n");

    std::string panel, loose;
    RoutineRunner::Run(AwaitPath("UI/Panel", &panel));
    RoutineRunner::Run(AwaitPath("UI/Loose", &loose));
    FramesUntil([&] { return !panel.empty() && !loose.empty(); });
    EXPECT_EQ(panel, "Panel");
    EXPECT_EQ(loose, "none");
    EXPECT_EQ(am().CachedAssetCount(), 0u);  // path loads are not cached

    EXPECT_EQ(am().LoadAsset<SceneObject>("UI/Loose")->name(), "Loose");
    std::string byId;
    am().LoadAssetAsync(6, [&](std::shared_ptr<engine::Asset> a, bool) { byId = NameOf(a); });
    FramesUntil([&] { return !byId.empty(); });
    EXPECT_EQ(byId, "Loose");
    // A type the asset is not answers none.
    EXPECT_FALSE(am().LoadAsset<engine::Texture2D>("UI/Panel"));
}

TEST_F(AssetManagerTest, LoadBytesPrefersTheBundleCopyThenThePackagedResource) {
    PackageFile("setup.xml", "<packaged/>");
    PackageFile("Data/Table/item.bytes", "table");
    struct Case {
        bool inBundle;
        std::string expected;
    } cases[] = {{false, "<packaged/>"}, {true, "<bundled/>"}};
    for (const auto& c : cases) {
        // Each pass starts from an empty bundle folder, manifest and table, since Bundle only adds
        // to them, and from a reset runtime, so nothing loaded in the pass before can answer. The
        // two packaged files lie outside the bundle folder and survive the removal.
        engine::Runtime::Reset();
        std::filesystem::remove_all(BundleDir());
        manifest_ = engine::Json::object();
        table_ = engine::Json::array();
        if (c.inBundle) Bundle("root.abk", {{"setup.xml", "<bundled/>"}});
        Finish();
        auto bytes = am().LoadBytes("setup.xml");
        ASSERT_TRUE(bytes) << c.expected;
        EXPECT_EQ(engine::ToString(*bytes), c.expected);
    }
    EXPECT_EQ(engine::ToString(*am().LoadBytes("Data\\Table\\item.bytes")), "table");
    EXPECT_FALSE(am().LoadBytes(""));
}

TEST_F(AssetManagerTest, TwoLoadsOfOneBundleShareOneOpen) {
    Bundle("ui.abk", {{"UI/A.tpl", Tpl("A")}, {"UI/B.tpl", Tpl("B")}});
    Finish();
    engine::LogCapture log;
    std::string a, b;
    am().LoadAssetAsync<SceneObject>("UI/A", std::function<void(SceneObject*)>([&](SceneObject* o) { a = o ? o->name() : "none"; }));
    am().LoadAssetAsync<SceneObject>("UI/B", std::function<void(SceneObject*)>([&](SceneObject* o) { b = o ? o->name() : "none"; }));
    // Neither load has ended yet, so the second has to join the opening begun by the first.
    // Opening the same bundle a second time would show below as an "already loaded" line.
    EXPECT_TRUE(am().assetBundleManager()->IsInLoadingDic("ui.abk"));
    FramesUntil([&] { return !a.empty() && !b.empty(); });
    EXPECT_EQ(a, "A");
    EXPECT_EQ(b, "B");
    EXPECT_FALSE(am().assetBundleManager()->IsInLoadingDic("ui.abk"));
    EXPECT_FALSE(log.HasSubstring("already loaded"));
    EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(AssetManagerTest, ResidentBundlesSurviveUnloadingAll) {
    Bundle("common.abk", {{"Common/Bg.tpl", Tpl("Bg")}});
    Bundle("ui.abk", {{"UI/Panel.tpl", Tpl("Panel")}}, {"common.abk"});
    Bundle("match.abk", {{"Match/Table.tpl", Tpl("Table")}});
    // The list names bundles without their extension. Only ui is listed; common.abk becomes
    // resident as its dependency, while match.abk is neither and goes when all are unloaded, which
    // leaves two of three.
    Resident(R"(["ui"])");
    Finish();
    AssetBundleManager& bm = *am().assetBundleManager();
    ASSERT_TRUE(bm.GetAssetBundleByBundleName("ui.abk"));
    EXPECT_TRUE(bm.GetAssetBundleByBundleName("ui.abk")->DontDestroyOnLoad);
    EXPECT_TRUE(bm.GetAssetBundleByBundleName("common.abk")->DontDestroyOnLoad);
    ASSERT_TRUE(am().LoadAsset<SceneObject>("Match/Table"));
    EXPECT_FALSE(bm.UnLoadBundle("ui.abk"));

    bm.UnLoadAllAssetBundle(false);
    EXPECT_EQ(bm.GetAllAssetBundles().size(), 2u);
    EXPECT_FALSE(bm.GetAssetBundleByBundleName("match.abk"));
    EXPECT_TRUE(bm.GetAssetBundleByBundleName("ui.abk")->HasBundle());

    // The full clean-up reads everything anew; the resident bundles, still loaded, serve again.
    bm.CleanupCache();
    ASSERT_TRUE(bm.GetAssetBundleByBundleName("ui.abk"));
    EXPECT_TRUE(bm.GetAssetBundleByBundleName("ui.abk")->HasBundle());
    EXPECT_TRUE(bm.GetAssetBundleByBundleName("common.abk")->DontDestroyOnLoad);
    EXPECT_EQ(am().LoadAsset<SceneObject>("UI/Panel")->name(), "Panel");
}

TEST_F(AssetManagerTest, CleanupCacheSeesDownloadedFilesWrittenMeanwhile) {
    Bundle("ui.abk", {{"UI/Panel.tpl", Tpl("Packaged")}});
    Finish();
    AssetBundleManager& bm = *am().assetBundleManager();
    // Asking now, before the download exists, is what makes the manager remember the packaged
    // path. Asked for the first time after the file below is written, it would give the copy in
    // the download folder, which takes precedence.
    std::string packaged = bm.GetAssetsBundleFullPath("ui.abk");
    EXPECT_EQ(packaged, (BundleDir() / "ui.abk").string());

    WriteZip(DownloadDir() / "ui.abk", {{"UI/Panel.tpl", Tpl("Downloaded")}});
    EXPECT_EQ(bm.GetAssetsBundleFullPath("ui.abk"), packaged);  // remembered until the clean-up
    bm.CleanupCache();
    EXPECT_EQ(bm.GetAssetsBundleFullPath("ui.abk"), (DownloadDir() / "ui.abk").string());
    EXPECT_EQ(am().LoadAsset<SceneObject>("UI/Panel")->name(), "Downloaded");
}

TEST_F(AssetManagerTest, AtMostTwoPackagedLoadsRunAtOnce) {
    for (const char* n : {"One", "Two", "Three"}) PackageFile(std::string("Pool/") + n + ".tpl", Tpl(n));
    AssetTable("1\tPool\tOne\t.tpl\n2\tPool\tTwo\t.tpl\n3\tPool\tThree\t.tpl\n");
    Finish();  // an empty bundle set: every id falls back to the packaged copy
    std::vector<std::string> order;
    for (int id : {1, 2, 3})
        am().LoadAssetAsync(id, [&](std::shared_ptr<engine::Asset> a, bool) { order.push_back(NameOf(a)); });
    EXPECT_EQ(am().resourceManager().CurLoadingCount(), 2);
    EXPECT_EQ(am().resourceManager().QueuedCount(), 1u);
    // Waits for exactly two answers: had all three come in one frame, the wait would run to its
    // limit and the order check would fail. Loads 1 and 2 hold both slots from the start; 3 gets
    // the slot that One gives back and so ends on a later frame.
    FramesUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(am().resourceManager().QueuedCount(), 0u);  // the third started as the first reported
    FramesUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order.back(), "Three");
    EXPECT_EQ(am().resourceManager().CurLoadingCount(), 0);
}

TEST_F(AssetManagerTest, StateExitEmptiesCachesAndPoolAndAnswersQueuedLoads) {
    Bundle("ui.abk", {{"UI/Panel.tpl", Tpl("Panel")}});
    Finish();
    for (const char* n : {"One", "Two", "Three"}) PackageFile(std::string("Pool/") + n + ".tpl", Tpl(n));
    engine::Texture2D tex(2, 2);
    PackageFile("Icons/star.png", engine::ToString(tex.EncodeToPng()));
    AssetTable("5\tUI\tPanel\t.tpl\n1\tPool\tOne\t.tpl\n2\tPool\tTwo\t.tpl\n3\tPool\tThree\t.tpl\n");

    // The next lines put one thing into each store that the exit empties: the template in the
    // asset cache by its id, a sprite in the sprite cache and a recycled instance in the pool,
    // filed under the name Panel.
    SceneObject* tpl = am().LoadAsset<SceneObject>(5);
    ASSERT_TRUE(tpl);
    ASSERT_TRUE(am().LoadSprite("Icons/star"));
    am().poolManager().Init();
    am().RecycleSceneObject(am().Instantiate(tpl));
    EXPECT_EQ(am().poolManager().PooledCount("Panel"), 1u);
    EXPECT_EQ(am().CachedAssetCount(), 1u);
    EXPECT_EQ(am().CachedSpriteCount(), 1u);

    std::vector<std::string> got;
    // With two loads at a time, 1 and 2 start and 3 waits in the queue. The exit answers 3 at once
    // with none; 1 and 2 go on and report on later frames, hence the final order none, One, Two.
    // The callbacks hold a reference to got, so it must outlive them.
    for (int id : {1, 2, 3})
        am().LoadAssetAsync(id, [&](std::shared_ptr<engine::Asset> a, bool) { got.push_back(NameOf(a)); });
    am().DoExitScene();
    EXPECT_EQ(got, std::vector<std::string>{"none"});  // the queued load is answered, not dropped
    EXPECT_EQ(am().CachedAssetCount(), 0u);
    EXPECT_EQ(am().CachedSpriteCount(), 0u);
    EXPECT_FALSE(am().poolManager().Root());
    EXPECT_TRUE(am().assetBundleManager()->GetAssetBundleByBundleName("ui.abk"));
    FramesUntil([&] { return got.size() == 3; });
    EXPECT_EQ(got, (std::vector<std::string>{"none", "One", "Two"}));
    EXPECT_EQ(am().resourceManager().CurLoadingCount(), 0);
}

TEST_F(AssetManagerTest, SpritesByNameAndAtlasesWithARepeatedName) {
    engine::Texture2D tex(4, 2);
    PackageFile("Icons/sheet.png", engine::ToString(tex.EncodeToPng()));
    PackageFile("Icons/ok.spriteatlas", R"({"texture":"sheet.png","sprites":[{"name":"a","rect":[0,0,2,2]},{"name":"b","rect":[2,0,2,2]}]})");
    PackageFile("Icons/dup.spriteatlas", R"({"texture":"sheet.png","sprites":[{"name":"a","rect":[0,0,2,2]},{"name":"a","rect":[2,0,2,2]}]})");
    EXPECT_EQ(am().LoadSprite("Icons/ok", "b", ".spriteatlas")->Name(), "b");
    EXPECT_EQ(am().LoadSprite("Icons/ok", "", ".spriteatlas")->Name(), "a");  // the first
    EXPECT_FALSE(am().LoadSprite("Icons/ok", "c", ".spriteatlas"));
    engine::LogCapture log;
    EXPECT_FALSE(am().LoadSprite("Icons/dup", "a", ".spriteatlas"));
    EXPECT_TRUE(log.Has("图集中存在重复的spriteName:a"));
    // One entry after four requests: both sprites found came from one atlas, and neither the
    // unknown name nor the refused atlas added another.
    EXPECT_EQ(am().CachedSpriteCount(), 1u);
}

TEST_F(AssetManagerTest, ResourceFactoriesRememberWhatTheyFoundAndWhatNot) {
    PackageFile("Farm/seed.txt", "seed");
    Factory::BaseResourceFactory<engine::TextAsset> factory;
    EXPECT_EQ(factory.GetSingeResources("Farm/seed")->Text(), "seed");
    engine::LogCapture log;
    EXPECT_FALSE(factory.GetSingeResources("Farm/none"));
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 1u);
    PackageFile("Farm/none.txt", "late");  // not looked for again
    EXPECT_FALSE(factory.GetSingeResources("Farm/none"));
    // The first miss logged one error line; the repeated one, answered from memory, logs two more,
    // 1 + 2 = 3.
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 3u);
}

TEST_F(AssetManagerTest, PackagedIndexIgnoresCaseSeparatorsAndCarriageReturns) {
    // None of the listed files exists in this test, so the answers below can come only from the
    // text of the index. Its lines end in a carriage return and line feed; a carriage return left
    // on a name would make the match fail.
    WriteText(package_ / "StreamingAssets" / "index", "AssetBundles/ui.abk\r\nData/Data.zip\r\n");
    StreamingAssets::SetUsesIndex(true);
    StreamingAssets::Initialize();
    EXPECT_TRUE(StreamingAssets::Exists("data\\DATA.zip"));
    EXPECT_TRUE(StreamingAssets::Exists("AssetBundles/UI.abk"));
    EXPECT_FALSE(StreamingAssets::Exists("AssetBundles/other.abk"));
}

}  // namespace

namespace {

// The package the build made: tables in the data bundle, the catalogue from the asset
// table, setup.xml as a packaged resource, the resident UI bundle.
TEST(BuiltPackage, ServesTablesSetupAndTheCatalogue) {
    engine::Runtime::Reset();
    engine::LogCapture log;
    AssetManagerSetup::Setup();
    EXPECT_EQ(AssetInfo::GetAssetPath(101), "Assets/Res/UI/Prefab/UIRoot.tpl");
    EXPECT_EQ(AssetInfo::GetAssetPath(100050), "Assets/Res/UI/Prefab/UI_MatchGame.tpl");
    auto* bm = AssetManager::Instance().assetBundleManager();
    ASSERT_TRUE(bm && bm->HasManifest());
    EXPECT_TRUE(bm->GetAssetBundleByBundleName("data.abk"));  // the asset table came from it
    ASSERT_TRUE(bm->GetAssetBundleByBundleName("ui.abk"));
    EXPECT_TRUE(bm->GetAssetBundleByBundleName("ui.abk")->DontDestroyOnLoad);
    auto setup = AssetManager::Instance().LoadBytes("setup.xml");
    ASSERT_TRUE(setup);
    EXPECT_NE(engine::ToString(*setup).find("<Publish"), std::string::npos);
    // LoadBytes tries the bundles before the packaged copy, and setup.xml has no row in the bundle
    // table, so that one message is expected; another error line in the log fails the test.
    for (const auto& line : log.Lines(engine::LogLevel::Error))
        EXPECT_EQ(line, "==bundle log:==BundleTableInfo为空!!! assetID = Assets/Res/setup.xml");
    engine::Runtime::Reset();
}

}  // namespace
