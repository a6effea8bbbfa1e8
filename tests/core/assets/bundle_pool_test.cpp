// Bundle loads that meet in flight (overtaken loaders, dependencies shared or requested
// directly), unloading, the object pool and material restore.
#include <gtest/gtest.h>

#include "core/AssetManager.h"
#include "core/MaterialRestore.h"
#include "core/RoutineRunner.h"
#include "engine/assets/Texture.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/render/Renderer.h"
#include "tests/core/assets/AssetSystemFixture.h"

using namespace KStore;
using engine::SceneObject;

namespace {

// Steps the bundle manager and the object pool through small bundle sets, frame by frame. Load
// starts a request whose callback writes a template name, or "none", into a string, and RunFrames
// steps frames until the strings are filled, so an empty string means still pending. The loading
// tests make their overlapping calls before the first frame, because the overlap exists only while
// the opens are pending. The pool tests build templates from text and pass instances out and back
// through the asset manager. The last test awaits sprites and scene bundles and polls for them in
// the same way.
class BundleLoadTest : public AssetSystemTest {
protected:
    // Both panel bundles name shared.abk as a dependency, which makes it the place where two
    // loaders meet. Finish follows the last Bundle call.
    void SetUp() override {
        AssetSystemTest::SetUp();
        Bundle("shared.abk", {{"Shared/Base.tpl", Tpl("Base")}});
        Bundle("a.abk", {{"A/Panel.tpl", Tpl("PanelA")}}, {"shared.abk"});
        Bundle("b.abk", {{"B/Panel.tpl", Tpl("PanelB")}}, {"shared.abk"});
        Finish();
    }
    AssetBundleManager& bm() { return *AssetManager::Instance().assetBundleManager(); }
    // Starts an asynchronous load by key; the slot receives the template's name.
    void Load(const std::string& key, std::string& slot) {
        // The callback holds the slot by reference, so the string must outlive the load. "none"
        // marks a load answered without an asset, which an empty slot could not tell from one
        // still waiting.
        bm().LoadAssetAsync(key, typeid(engine::Asset), false, [&slot](std::shared_ptr<engine::Asset> a) {
            auto* root = ConvertAsset<SceneObject>(a);
            slot = root ? root->name() : "none";
        });
    }
    // Gives up after 20 rounds without failing the test itself: a slot left empty shows up in the
    // caller's own comparison.
    void RunFrames(const std::vector<std::string*>& slots) {
        for (int i = 0; i < 20; ++i) {
            bool all = true;
            for (auto* s : slots) all = all && !s->empty();
            if (all) return;
            Frames();
        }
    }
};

TEST_F(BundleLoadTest, ASecondBundleWaitsForTheDependencyAnotherLoaderOpens) {
    std::string a, b;
    Load("Assets/Res/A/Panel.tpl", a);
    Load("Assets/Res/B/Panel.tpl", b);
    // Only the shared dependency is opening; neither bundle opens before it is there.
    EXPECT_EQ(engine::AsyncOperation::PendingCount(), 1u);
    engine::LogCapture log;
    RunFrames({&a, &b});
    EXPECT_EQ(a, "PanelA");
    EXPECT_EQ(b, "PanelB");
    EXPECT_TRUE(bm().GetAssetBundleByBundleName("shared.abk")->HasBundle());
    EXPECT_FALSE(log.HasSubstring("already loaded"));
}

TEST_F(BundleLoadTest, ARequestForADependencyInFlightGetsItsOwnBundlesAsset) {
    std::string a, base;
    Load("Assets/Res/A/Panel.tpl", a);
    ASSERT_TRUE(bm().IsInLoadingDic("shared.abk"));  // entered under the main bundle's loader
    // shared.abk is entered under the loader of a.abk. The answer must still be "Base" from the
    // bundle asked for, not the "PanelA" that loader was started for.
    Load("Assets/Res/Shared/Base.tpl", base);
    RunFrames({&a, &base});
    EXPECT_EQ(a, "PanelA");
    EXPECT_EQ(base, "Base");
}

TEST_F(BundleLoadTest, JoiningAnOvertakenLoaderGetsTheRealRecord) {
    std::string first, joined;
    Load("Assets/Res/A/Panel.tpl", first);
    // A synchronous load of the same bundle while the loader waits for its dependency.
    ASSERT_TRUE(bm().GetAssetBundleInfo("Assets/Res/A/Panel.tpl"));
    // The synchronous load does not remove the entry but marks its loader as overtaken, so the
    // next Load joins a loader whose bundle came by another way.
    ASSERT_TRUE(bm().GetLoaderFromLoadingDic("a.abk")->IsOverLoad);
    Load("Assets/Res/A/Panel.tpl", joined);
    RunFrames({&first, &joined});
    EXPECT_EQ(first, "PanelA");
    EXPECT_EQ(joined, "PanelA");
    // The overtaken loader still has to clear its entry once it ends, or the bundle would go on
    // looking as if it were loading.
    EXPECT_FALSE(bm().IsInLoadingDic("a.abk"));
}

TEST_F(BundleLoadTest, UnloadingAllWhileOpeningReleasesWhatOpensAndAnswersNothing) {
    std::string keep;
    ASSERT_TRUE(bm().GetAssetBundleInfo("Assets/Res/Shared/Base.tpl"));  // a record to unload
    std::string a;
    Load("Assets/Res/A/Panel.tpl", a);
    // Called before any frame has run, so the load of a.abk is still pending. Its callback must
    // come all the same, with "none", or the caller would wait for good.
    bm().UnLoadAllAssetBundle(false);
    RunFrames({&a});
    EXPECT_EQ(a, "none");
    EXPECT_FALSE(bm().GetAssetBundleByBundleName("a.abk"));
    // A record's own unload: once, and a resident one keeps its bundle.
    auto record = bm().GetAssetBundleInfo("Assets/Res/B/Panel.tpl");
    ASSERT_TRUE(record);
    // The first unload reports true and the second false, so the result tells whether this call
    // did the unloading.
    EXPECT_TRUE(record->UnLoadBundle());
    EXPECT_FALSE(record->UnLoadBundle());
    auto shared = bm().GetAssetBundleByBundleName("shared.abk");
    shared->SetDontDestroyOnLoad();
    // For a resident record true does not mean that the bundle is gone: the call succeeds and
    // HasBundle still holds.
    EXPECT_TRUE(shared->UnLoadBundle());
    EXPECT_TRUE(shared->HasBundle());
}

TEST_F(BundleLoadTest, RecordTasksAndTheDependencyRoutine) {
    engine::LogCapture log;
    // One dependency through its own routine: opened, registered, the loading entry gone.
    auto loader = std::make_shared<AssetBundleLoader>(bm(), "a.abk");
    // The routine runs here without the load that normally surrounds it, so the test makes the
    // loading entry and the count of 1 itself. The routine must take both back, to no entry and 0.
    bm().AddToLoadingDic("shared.abk", loader);
    loader->m_DepLoadingCount = 1;
    RoutineRunner::Run(loader->LoadDepBundleRoutine("a.abk", "shared.abk", 0));
    for (int i = 0; i < 5 && loader->m_DepLoadingCount > 0; ++i) Frames();
    EXPECT_EQ(loader->m_DepLoadingCount, 0);
    EXPECT_FALSE(bm().IsInLoadingDic("shared.abk"));
    auto shared = bm().GetAssetBundleByBundleName("shared.abk");
    ASSERT_TRUE(shared && shared->HasBundle());
    // A missing file says which, once.
    loader->m_DepLoadingCount = 1;
    // The count had to be set to 1 again because the first run left it at 0, and with 0 the loop
    // below would end before running a frame.
    RoutineRunner::Run(loader->LoadDepBundleRoutine("a.abk", "gone.abk", 0));
    for (int i = 0; i < 5 && loader->m_DepLoadingCount > 0; ++i) Frames();
    EXPECT_TRUE(log.HasSubstring("====bundle log:load depend ab error path="));

    // The record's typed task: the asset when it is of the kind, nothing otherwise.
    auto asTemplate = shared->LoadAssetAsync<engine::TemplateAsset>("Shared/Base.tpl");
    // The same path asked for as a texture: the task completes like the other one, but its result
    // is null because the asset is a template.
    auto asTexture = shared->LoadAssetAsync<engine::Texture2D>("Shared/Base.tpl");
    EXPECT_FALSE(asTemplate.IsCompleted());
    // Waits for both tasks, at most five frames; the assertion after it catches a task that did
    // not finish.
    for (int i = 0; i < 5 && !(asTemplate.IsCompleted() && asTexture.IsCompleted()); ++i) Frames();
    ASSERT_TRUE(asTemplate.IsCompleted() && asTexture.IsCompleted());
    ASSERT_TRUE(asTemplate.Result());
    EXPECT_EQ(asTemplate.Result()->Root()->name(), "Base");
    EXPECT_EQ(asTexture.Result(), nullptr);
    shared->UnLoadBundle();
    // The record outlives its bundle. A task asked of it now has nothing to wait for, so it is
    // complete before any frame runs.
    auto afterUnload = shared->LoadAssetAsync<engine::TemplateAsset>("Shared/Base.tpl");
    ASSERT_TRUE(afterUnload.IsCompleted());  // at once, with nothing
    EXPECT_EQ(afterUnload.Result(), nullptr);
}

TEST_F(BundleLoadTest, LookupsAndMissingKeys) {
    EXPECT_EQ(bm().GetBundleByAsset("Assets/Res/A/Panel.tpl"), "a.abk");
    EXPECT_EQ(bm().GetBundleByAsset(""), "");
    // An empty name yields no set at all, which differs from a set without entries, so a caller
    // must test the result before using it.
    EXPECT_FALSE(bm().GetBundleDependencies(""));
    // The set contains the bundle itself: shared.abk depends on nothing and gives one name, a.abk
    // gives two.
    EXPECT_EQ(*bm().GetBundleDependencies("shared.abk"), std::set<std::string>{"shared.abk"});
    EXPECT_EQ(*bm().GetBundleDependencies("a.abk"), (std::set<std::string>{"a.abk", "shared.abk"}));
    engine::LogCapture log;
    std::string missing;
    // No frame runs before the check. A caller of the asynchronous load must therefore be ready
    // for its callback before the call returns.
    Load("Assets/Res/Nope.tpl", missing);
    EXPECT_EQ(missing, "none");  // answered inside the call
    EXPECT_TRUE(log.Has("==bundle log:==BundleTableInfo为空!!! assetID = Assets/Res/Nope.tpl"));
}

// ---- pool and material restore ----

class PoolTest : public AssetSystemTest {
protected:
    AssetManager& am() { return AssetManager::Instance(); }
    // Wraps the template in an asset kept in held_, so the returned raw pointer can be used for
    // the whole test. As a member, held_ is released only when the fixture is destroyed, after
    // TearDown.
    SceneObject* Template(const std::string& name) {
        SceneObject* t = engine::Template::LoadFromText(Tpl(name), name);
        held_.push_back(std::make_shared<engine::TemplateAsset>(name, t));
        return t;
    }
    std::vector<std::shared_ptr<engine::TemplateAsset>> held_;
};

TEST_F(PoolTest, ReturnedObjectsComeBackLastInFirstOutAndHidden) {
    // Init comes first: the next line reads the root that pooled objects need.
    am().poolManager().Init();
    EXPECT_EQ(am().poolManager().Root()->transform()->hierarchyCapacity(), 4096);
    SceneObject* coin = Template("Coin");
    SceneObject* a = am().Instantiate(coin);
    SceneObject* b = am().Instantiate(coin);
    EXPECT_EQ(a->name(), "Coin");  // no clone suffix
    EXPECT_EQ(am().poolManager().GetTemplate(a), coin);
    am().RecycleSceneObject(a);
    am().RecycleSceneObject(b);
    am().RecycleSceneObject(b);  // already there: nothing
    EXPECT_FALSE(a->activeInHierarchy());
    // The pool got a, then b, then b again. Had the repeat been stored, b would come out twice and
    // the Instantiate below would return b instead of a.
    EXPECT_EQ(am().poolManager().GetFromPool("Coin"), b);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(am().Instantiate(coin), a);  // taken from the pool
    EXPECT_EQ(am().poolManager().GetFromPool("Coin"), nullptr);

    // Another template under the same name is refused.
    am().RecycleSceneObject(a);
    // This template has the same name but is another object, while a lies in the pool under
    // "Coin". GetFromPool looks up by name alone, so accepting both would let a caller receive an
    // instance of the wrong template.
    SceneObject* other = am().Instantiate(Template("Coin"), false);
    EXPECT_THROW(am().poolManager().ReturnToPool(other), AssetException);
    engine::LogCapture log;
    am().RecycleSceneObject(am().Instantiate(Template("Coin"), false));  // the asset layer logs it
    EXPECT_TRUE(log.Has("two different templates share the object name Coin"));

    // Without a root (after a state exit) a returned object is destroyed.
    am().DoExitScene();
    EXPECT_EQ(am().poolManager().Root(), nullptr);
    // Tracks b and turns false once the object is destroyed. b is still outside the pool here,
    // whereas a was returned before the exit.
    engine::Ref<SceneObject> kept(b);
    am().RecycleSceneObject(b);
    // The reference is tested after a frame, which gives the destruction time to take effect.
    Frames();
    EXPECT_FALSE(kept);
}

TEST_F(PoolTest, HierarchyPathsSkipUnnamedLevels) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* child = SceneObject::Create("Child", root->transform());
    SceneObject* blank = SceneObject::Create("", child->transform());
    SceneObject* leaf = SceneObject::Create("Leaf", blank->transform());
    // The starting object is left out of the path, so an object's path to itself is empty. For the
    // leaf, the blank level adds neither a name nor a second slash.
    EXPECT_EQ(MaterialRestore::GetTransformHierarchyPath(root->transform(), root->transform()), "");
    EXPECT_EQ(MaterialRestore::GetTransformHierarchyPath(root->transform(), leaf->transform()), "Child/Leaf");
}

TEST_F(PoolTest, ReturnedInstancesGetTheTemplatesMaterialsBack) {
    am().poolManager().Init();
    SceneObject* tpl = engine::Template::LoadFromText(
        R"({"name":"Gem","components":[{"type":"KStore.MaterialRestore"}],
            "children":[{"name":"Body","components":[{"type":"MeshRenderer"}]},
                        {"name":"Glow","components":[{"type":"MeshRenderer"}]}]})",
        "Gem");
    ASSERT_TRUE(tpl);
    held_.push_back(std::make_shared<engine::TemplateAsset>("Gem", tpl));
    auto shared = std::make_shared<engine::Material>("Standard", "gem");
    shared->SetColor(engine::Color::red());
    // The materials go onto the template before it is instantiated, since they are what a returned
    // instance is set back to.
    for (const char* part : {"Body", "Glow"})
        tpl->transform()->Find(part)->sceneObject()->GetComponent<engine::Renderer>()->SetSharedMaterial(shared);

    SceneObject* gem = am().Instantiate(tpl);
    auto* restore = gem->GetComponent<MaterialRestore>();
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->inited());
    auto* body = gem->transform()->Find("Body")->sceneObject()->GetComponent<engine::Renderer>();
    auto* glow = gem->transform()->Find("Glow")->sceneObject()->GetComponent<engine::Renderer>();
    // Colour and shader name are both changed, so a restore that covers only one of them fails
    // below. Glow is the opposite case, with nothing to restore.
    body->material()->SetColor(engine::Color::blue());
    body->material()->SetShaderName("Unlit");
    glow->SetSharedMaterial(shared);  // the template's own material: left alone

    am().RecycleSceneObject(gem);
    EXPECT_EQ(body->sharedMaterial()->color(), engine::Color::red());
    EXPECT_EQ(body->sharedMaterial()->shaderName(), "Standard");
    // Compares the pointer, so replacing the material by an equal copy would fail. The body is
    // checked by its values only.
    EXPECT_EQ(glow->sharedMaterial(), shared);
    EXPECT_EQ(MaterialRestore::CachedTemplateCount(), 1u);

    // Destroyed at once, without a frame, so that no instance uses the cached template data when
    // the unload runs and the count can fall from 1 to 0.
    engine::DestroyImmediate(gem);
    MaterialRestore::UnloadUnusedTemplateData();
    EXPECT_EQ(MaterialRestore::CachedTemplateCount(), 0u);
}

}  // namespace

namespace {

// The path is taken by value because the routine goes on after the caller's full expression has
// ended; a reference to the temporary string would dangle. The string behind out must live until
// the routine writes to it.
engine::Routine AwaitSprite(std::string path, std::string* out) {
    auto sprite = co_await AssetManager::Instance().LoadSpriteAsync(path);
    *out = sprite ? sprite->Name() : "none";
}

TEST_F(AssetSystemTest, AtlasSpritesAndSceneBundlesLoadAsynchronously) {
    engine::Texture2D tex(4, 2);
    Bundle("ui.abk", {{"UI/Atlas/icons.png", engine::ToString(tex.EncodeToPng())},
                      {"UI/Icons/plain.png", engine::ToString(tex.EncodeToPng())},
                      {"UI/Atlas/icons.spriteatlas",
                       R"({"texture":"icons.png","sprites":[{"name":"star","rect":[0,0,2,2]},{"name":"moon","rect":[2,0,2,2]}]})"}});
    // Neither moon.png nor sun.png is a file in the bundle; both rows lead to the atlas, where the
    // sprite is found by name. The 4 by 2 texture holds "star" at x 0 and "moon" at x 2, but no
    // "sun".
    TableRow("Assets/Res/UI/Icons/moon.png", "ui.abk", "UI/Atlas/icons.spriteatlas");
    TableRow("Assets/Res/UI/Icons/sun.png", "ui.abk", "UI/Atlas/icons.spriteatlas");
    Bundle("scenes.abk", {{"scenes/Match.scene", R"({"objects":[]})"}});
    TableRow("Match", "scenes.abk", "scenes/Match.scene");
    Finish();

    std::string moon, sun, plain;
    // Sprites are asked for without the "Assets/Res/" prefix and the extension, although the table
    // rows carry both.
    KStore::RoutineRunner::Run(AwaitSprite("UI/Icons/plain", &plain));
    KStore::RoutineRunner::Run(AwaitSprite("UI/Icons/moon", &moon));
    KStore::RoutineRunner::Run(AwaitSprite("UI/Icons/sun", &sun));
    // Empty until the callback runs, so a scene not yet answered differs from one answered with
    // false.
    std::optional<bool> scene;
    AssetManager::Instance().LoadSceneBundleAsync("Match", [&](bool ok) { scene = ok; });
    auto sceneBundle = AssetManager::Instance().assetBundleManager()->LoadSceneBundleAsync("Match");
    auto sceneReady = AssetManager::Instance().LoadSceneBundleAsync("Match");
    auto noScene = AssetManager::Instance().LoadSceneBundleAsync("Nowhere");
    // noScene is not among the conditions, so its request must be complete by the time the others
    // are.
    for (int i = 0; i < 10 && (plain.empty() || moon.empty() || sun.empty() || !scene || !sceneBundle.IsCompleted() ||
                               !sceneReady.IsCompleted());
         ++i)
        Frames();
    EXPECT_EQ(plain, "plain");  // a picture's own sprite
    EXPECT_EQ(moon, "moon");
    EXPECT_EQ(sun, "none");  // the atlas has no such sprite
    EXPECT_EQ(scene, std::optional<bool>(true));
    // The bundle manager's awaitable yields the scene's bundle object itself; the asset
    // manager's tells whether it came.
    ASSERT_TRUE(sceneBundle.IsCompleted());
    ASSERT_TRUE(sceneBundle.Result());
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::AssetBundle>(sceneBundle.Result()));
    ASSERT_TRUE(sceneReady.IsCompleted());
    EXPECT_TRUE(sceneReady.Result());
    ASSERT_TRUE(noScene.IsCompleted());
    EXPECT_FALSE(noScene.Result());
}

}  // namespace
