/*
 * Builds small content folders with contentpack::Build and reads the resulting package back
 * through the engine's own loaders, so the packer and the runtime are checked against each other.
 * The fixture writes a base content set; a test then overwrites or adds files, builds, and looks
 * either at the loaded assets or at the error list. Content and package live in a folder named
 * after the running test. The last test stands apart: it builds nothing and walks the game's real
 * templates and scenes, checking their animation clips.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLayout.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/render/AnimationClip.h"
#include "tools/contentpack/ContentPack.h"

using namespace engine;
namespace fs = std::filesystem;

// Gives a test its own content and package folders and a content set that builds as it stands. The
// set is made so that the bundles depend on each other in a chain: ui needs common for a picture
// and a template, and common needs base for a font.
class ContentPackTest : public ::testing::Test {
protected:
    // The package dir is set before anything is loaded, because Resources::Load and the bundle
    // paths used here must both lead to the package that Build fills.
    void SetUp() override {
        root_ = Paths::PersistentDataDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        content_ = root_ / "content";
        package_ = root_ / "package";
        Paths::SetPackageDir(package_);
        Write("res/Common/bg.png", ToString(Texture2D(4, 2).EncodeToPng()));
        Write("res/Base/main.font", R"({"narrowAdvance":0.5})");
        // Panel's font is the sole link from common to base. Without it, the ui bundle would have
        // no indirect dependency to test.
        Write("templates/Common/Panel.json", R"({"name":"Panel","components":[{"type":"Text","font":"Base/main"}]})");
        // The star sprite has no file under res, so the build must make a placeholder for it,
        // while Common/bg.png exists and must be used as it is. The two references also cover
        // paths with and without a suffix.
        Write("templates/UI/Main.json", R"({"name":"Main","children":[
            {"components":[{"type":"Image","sprite":"UI/Icons/star"}]},
            {"components":[{"type":"Image","bgSprite":"Common/bg.png"}]},
            {"components":[{"type":"Holder","panelTemplate":"Common/Panel"}]}]})");
        Write("scenes/Match.json", R"({"objects":[]})");
        Write("sprites.json", R"({"UI/Code/coin":{"size":[32,16],"color":"#FF0000FF"}})");
    }
    // Resets the runtime and the path overrides, both of which are global, so that the next test
    // does not start with this one's package dir.
    void TearDown() override {
        Runtime::Reset();
        Paths::ResetOverrides();
    }
    // Replaces the whole file, so a test that writes sprites.json drops the coin entry from SetUp.
    // The stream is a temporary that closes at the end of the statement, which puts the text on
    // disk before a following Build. Binary mode keeps PNG bytes unchanged.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((content_ / rel).parent_path());
        std::ofstream(content_ / rel, std::ios::binary) << text;
    }
    fs::path BundleFile(const std::string& name) {
        return package_ / AssetLayout::kStreamingAssetsFolder / AssetLayout::kBundleFolder / name;
    }

    fs::path root_, content_, package_;
};

TEST_F(ContentPackTest, PacksBundlesByFolderWithDependenciesTableAndIndex) {
    auto r = contentpack::Build(content_, package_);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    // Bundles follow the top folder name in lower case, with res and templates merged:
    // Common/bg.png and Common/Panel both land in common.abk. The bundle table comes last, out of
    // alphabetical order.
    EXPECT_EQ(r.bundles, (std::vector<std::string>{"base.abk", "common.abk", "scenes.abk", "ui.abk", "bundletable"}));
    // The coin is listed because sprites.json declares it, though no template uses it; the star is
    // listed because a template uses it, though sprites.json lacks it.
    EXPECT_EQ(r.placeholders, (std::vector<std::string>{"UI/Code/coin", "UI/Icons/star"}));

    // Placeholders are named, sized and coloured; every asset is also a packaged resource.
    auto coin = Resources::Load<Sprite>("UI/Code/coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->Name(), "coin");
    EXPECT_EQ(coin->GetRect(), Rect(0, 0, 32, 16));
    EXPECT_EQ(coin->GetTexture()->GetPixel(16, 8), Color::red());
    // The star has no size in sprites.json, so this is the default width.
    EXPECT_EQ(Resources::Load<Texture2D>("UI/Icons/star")->Width(), 64);
    EXPECT_TRUE(Resources::Load<TextAsset>("UI/Main"));
    EXPECT_TRUE(fs::exists(package_ / "scenes" / "Match.scene"));

    auto manifestBundle = AssetBundle::LoadFromFile(BundleFile(AssetLayout::kManifestBundle));
    auto manifest = manifestBundle->LoadAsset<AssetBundleManifest>(AssetLayout::kManifestAsset);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetDirectDependencies("ui.abk"), (std::vector<std::string>{"common.abk"}));
    // The full list adds base.abk, reached through common.abk, and puts it first because
    // common.abk needs it.
    EXPECT_EQ(manifest->GetAllDependencies("ui.abk"), (std::vector<std::string>{"base.abk", "common.abk"}));
    EXPECT_EQ(manifest->GetAssetBundleHash("ui.abk").size(), 32u);
    EXPECT_NE(manifest->GetAssetBundleHash("ui.abk"), manifest->GetAssetBundleHash("common.abk"));

    // Opening in manifest order brings every dependency before the bundle that needs it.
    std::vector<std::string> opened;
    // Keeps the opened bundles alive until the checks below have loaded from them; positions match
    // the order list, so 0 is base and 2 is ui.
    std::vector<std::shared_ptr<AssetBundle>> held;
    auto order = manifest->GetAllDependencies("ui.abk");
    order.push_back("ui.abk");
    for (const auto& name : order) {
        held.push_back(AssetBundle::LoadFromFile(BundleFile(name)));
        ASSERT_TRUE(held.back()) << name;
        opened.push_back(held.back()->Name());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"base.abk", "common.abk", "ui.abk"}));
    EXPECT_TRUE(held[0]->LoadAsset<Font>("Base/main.font"));
    EXPECT_TRUE(held[2]->LoadAsset<Sprite>("UI/Icons/star.png"));

    auto table = AssetBundle::LoadFromFile(BundleFile(AssetLayout::kBundleTableBundle))
                     ->LoadAsset<DataAsset>(AssetLayout::kBundleTableAsset);
    ASSERT_TRUE(table);
    const Json& list = table->Data()["listBundleTable"];
    // All three fields must match within one record, so an id paired with another asset's path is
    // not accepted. Templates are listed under the suffix .tpl instead of .json, and a scene's id
    // is its bare name.
    auto has = [&](const std::string& id, const std::string& abn, const std::string& path) {
        for (const auto& rec : list)
            if (rec["id"] == id && rec["abn"] == abn && rec["path"] == path) return true;
        return false;
    };
    EXPECT_TRUE(has("Assets/Res/UI/Main.tpl", "ui.abk", "UI/Main.tpl"));
    EXPECT_TRUE(has("Assets/Res/UI/Icons/star.png", "ui.abk", "UI/Icons/star.png"));
    EXPECT_TRUE(has("Match", "scenes.abk", "scenes/Match.scene"));

    std::ifstream in(package_ / AssetLayout::kStreamingAssetsFolder / AssetLayout::kIndexFile);
    std::string index((std::istreambuf_iterator<char>(in)), {});
    // Finding bundletable directly after base.abk shows that the index is sorted by name, unlike
    // r.bundles, where the table comes last. Lines end in a bare newline.
    EXPECT_NE(index.find("AssetBundles/base.abk\nAssetBundles/bundletable\n"), std::string::npos);
    EXPECT_NE(index.find("AssetBundles/AssetBundles"), std::string::npos);
    EXPECT_EQ(index.find('\r'), std::string::npos);

    // A rebuild without a source removes what it made.
    held.clear();
    manifestBundle.reset();
    // Match is the only scene, so removing it must take away both the loose .scene file and the
    // whole scenes bundle.
    fs::remove(content_ / "scenes" / "Match.json");
    ASSERT_TRUE(contentpack::Build(content_, package_).ok);
    EXPECT_FALSE(fs::exists(package_ / "scenes" / "Match.scene"));
    EXPECT_FALSE(fs::exists(BundleFile("scenes.abk")));
}

// A placeholder is stored under the suffix the code loads it by; its bytes stay a PNG.
TEST_F(ContentPackTest, APlaceholderTakesTheSuffixItIsLoadedBy) {
    Write("sprites.json", R"({"UI/Head/face_1":{"size":[8,8],"suffix":".jpg"}})");
    auto r = contentpack::Build(content_, package_);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    auto ui = AssetBundle::LoadFromFile(BundleFile("ui.abk"));
    ASSERT_TRUE(ui);
    auto face = ui->LoadAsset<Sprite>("UI/Head/face_1.jpg");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->GetRect(), Rect(0, 0, 8, 8));
    // The asset is stored under the one suffix given, with no second entry under .png.
    EXPECT_FALSE(ui->LoadAsset<Sprite>("UI/Head/face_1.png"));

    // A suffix that is not accepted for a picture fails the build instead of being stored.
    Write("sprites.json", R"({"UI/Head/face_1":{"suffix":".exe"}})");
    EXPECT_FALSE(contentpack::Build(content_, package_).ok);
}

TEST_F(ContentPackTest, AShapeIsFilledOnItsGroundOrOnClear) {
    // Points are fractions of the picture size: at 16 by 16 the corners lie at (8,0), (16,8),
    // (8,16) and (0,8). Pixel (0,0) is therefore outside the diamond and (8,8) is its middle.
    const std::string diamond = R"("shape":[[0.5,0],[1,0.5],[0.5,1],[0,0.5]])";
    Write("sprites.json", R"({"UI/Pic/clear":{"size":[16,16],"color":"#FF0000FF",)" + diamond +
                              R"(},"UI/Pic/ground":{"size":[16,16],"color":"#FF0000FF","ground":"#0000FFFF",)" + diamond + "}}");
    auto r = contentpack::Build(content_, package_);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    auto ui = AssetBundle::LoadFromFile(BundleFile("ui.abk"));
    ASSERT_TRUE(ui);
    struct Case {
        const char* path;
        Color corner;
    };
    // Without a ground the corner must have zero alpha, and with one it must be opaque blue. Only
    // alpha and blue are compared there, since those two tell the cases apart.
    for (const Case& c : {Case{"UI/Pic/clear.png", Color(1, 0, 0, 0)}, Case{"UI/Pic/ground.png", Color(0, 0, 1, 1)}}) {
        auto pic = ui->LoadAsset<Sprite>(c.path);
        ASSERT_TRUE(pic && pic->GetTexture()) << c.path;
        const Texture2D& tex = *pic->GetTexture();
        EXPECT_NEAR(tex.GetPixel(0, 0).a, c.corner.a, 0.02f) << c.path;
        EXPECT_NEAR(tex.GetPixel(0, 0).b, c.corner.b, 0.02f) << c.path;
        const Color middle = tex.GetPixel(8, 8);
        EXPECT_NEAR(middle.r, 1, 0.02f) << c.path;
        EXPECT_NEAR(middle.a, 1, 0.02f) << c.path;
    }

    // A ground must be written in hex like the other colours; a colour word fails the build.
    Write("sprites.json", R"({"UI/Pic/ground":{"ground":"blue",)" + diamond + "}}");
    EXPECT_FALSE(contentpack::Build(content_, package_).ok);
}

// Layers paint over the ground in order: a disc with a stroke across it and a line of text
// give a picture of several colours where each was put; a layer out of range fails the
// build with the sprite's name.
TEST_F(ContentPackTest, LayersPaintShapesStrokesAndTextInOrder) {
    // Positions and sizes are fractions of the 64 pixel side. The stroke runs at 0.3 * 64 = 19.2
    // and is 0.06 * 64 = 3.84 pixels wide, covering about rows 17 to 21, so pixel (32,19) lies
    // well within it.
    Write("sprites.json", R"({"UI/Pic/face":{"size":[64,64],"ground":"#2040A0FF","layers":[
        {"ellipse":[0.5,0.5,0.4,0.4],"color":"#F0C090FF"},
        {"rect":[0.05,0.05,0.3,0.2],"round":0.05,"color":"#00FF00FF"},
        {"stroke":[[0.3,0.3],[0.7,0.3]],"width":0.06,"color":"#800000FF"},
        {"text":"VS","at":[0.5,0.75],"height":0.3,"bold":true,"color":"#FFFFFFFF"}]}})");
    auto r = contentpack::Build(content_, package_);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    auto ui = AssetBundle::LoadFromFile(BundleFile("ui.abk"));
    ASSERT_TRUE(ui);
    auto pic = ui->LoadAsset<Sprite>("UI/Pic/face.png");
    ASSERT_TRUE(pic && pic->GetTexture());
    const Texture2D& tex = *pic->GetTexture();
    // Adds up the differences of red, green and blue and allows about 15 steps of 255 in total;
    // alpha is not compared.
    auto near = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.06f; };
    EXPECT_TRUE(near(tex.GetPixel(62, 62), Color::FromBytes(0x20, 0x40, 0xA0, 255))) << "the ground in a corner";
    EXPECT_TRUE(near(tex.GetPixel(20, 30), Color::FromBytes(0xF0, 0xC0, 0x90, 255))) << "the disc";
    EXPECT_TRUE(near(tex.GetPixel(10, 8), Color::green())) << "the rectangle";
    EXPECT_TRUE(near(tex.GetPixel(32, 19), Color::FromBytes(0x80, 0, 0, 255))) << "the stroke over the disc";
    // The text is centred on row 0.75 * 64 = 48 and is about 19 pixels high. White pixels are
    // counted over that area, because the exact pixels a letter covers depend on the glyph shapes.
    int white = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 12; x < 52; ++x) white += near(tex.GetPixel(x, y), Color::white());
    EXPECT_GT(white, 20) << "the lettering";

    // In turn: an ellipse value above 1, a layer without a colour, an unknown kind of layer, and
    // an empty text.
    for (const char* bad : {R"([{"ellipse":[0.5,0.5,1.4,0.4],"color":"#FFFFFFFF"}])", R"([{"rect":[0,0,1,1]}])",
                            R"([{"blob":[0,0],"color":"#FFFFFFFF"}])", R"([{"text":"","at":[0.5,0.5],"height":0.2,"color":"#FFFFFFFF"}])"}) {
        Write("sprites.json", std::string(R"({"UI/Pic/bad":{"layers":)") + bad + "}}");
        auto failed = contentpack::Build(content_, package_);
        EXPECT_FALSE(failed.ok) << bad;
        EXPECT_TRUE(!failed.errors.empty() && failed.errors.front().find("UI/Pic/bad") != std::string::npos) << bad;
    }
}

TEST_F(ContentPackTest, MissingReferencedAssetFailsWithItsName) {
    // A missing material is an error, whereas a missing sprite gets a placeholder.
    Write("templates/UI/Shop.json", R"({"components":[{"type":"Renderer","material":"Materials/Gold"}]})");
    Write("templates/UI/Broken.json", R"({"unclosed": )");
    auto r = contentpack::Build(content_, package_);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(std::find(r.errors.begin(), r.errors.end(),
                        "contentpack: missing asset \"Materials/Gold\" referenced by templates/UI/Shop.json"),
              r.errors.end());
    // Both faults must be reported by the same build, so it has to go on after the first one. The
    // message may come with or without the tool's prefix.
    EXPECT_NE(std::find_if(r.errors.begin(), r.errors.end(),
                           [](const std::string& e) { return e.find("templates/UI/Broken.json is not JSON") == 0 ||
                                                             e.find("contentpack: templates/UI/Broken.json is not JSON") == 0; }),
              r.errors.end());
    EXPECT_FALSE(fs::exists(BundleFile("ui.abk"))) << "nothing is packed on failure";
}

TEST_F(ContentPackTest, ClipsArePackedBesideTheTemplatesAndEveryTrackMustFindItsTarget) {
    // The first track has no path and so moves the object that holds the Animation; the others
    // look for a child named Icon. The last key is at 0.5, which gives the clip its length.
    Write("templates/UI/Anim/pulse.anim", R"({"tracks": [
        {"property": "localScale", "keys": [[0, [1, 1, 1]], [0.5, [2, 2, 1]]]},
        {"path": "Icon", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
        {"path": "Icon", "property": "sprite", "keys": [[0, "UI/Icons/glow"]]}]})");
    // The percent sign marks where the Icon child's components go; withIcon replaces it in a copy,
    // so the pattern can be used again.
    const std::string panel = R"({"name": "Panel", "components": [{"type": "Animation", "fields": {"clips": ["UI/Anim/pulse"]}}],
        "children": [{"name": "Icon", "transform": {"type": "RectTransform"}, "components": [%]}]})";
    auto withIcon = [&](const std::string& components) {
        std::string t = panel;
        return t.replace(t.find('%'), 1, components);
    };
    Write("templates/UI/Pulse.json", withIcon(R"({"type": "Image"})"));
    auto r = contentpack::Build(content_, package_);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    // The clip loads as the template's component names it; its sprites get their placeholders.
    auto clip = Resources::Load<AnimationClip>("UI/Anim/pulse");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "pulse");
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_TRUE(Resources::Load<Sprite>("UI/Icons/glow"));

    // The cases are a child without the animated property, a missing child, and a clip name with
    // no file. The first two name the clip, the object's path and the track, so an author can find
    // the fault.
    const std::pair<std::string, std::string> broken[] = {
        {withIcon(R"({"type": "Button"})"),
         "contentpack: clip \"UI/Anim/pulse\" on templates/UI/Pulse.json /Panel: track \"Icon\" alpha: \"Icon\" has no alpha"},
        {R"({"name": "Panel", "components": [{"type": "Animation", "fields": {"clips": ["UI/Anim/pulse"]}}]})",
         "contentpack: clip \"UI/Anim/pulse\" on templates/UI/Pulse.json /Panel: track \"Icon\" alpha: no child \"Icon\""},
        {R"({"name": "Panel", "components": [{"type": "Animator", "fields": {"clips": ["UI/Anim/none"]}}]})",
         "contentpack: templates/UI/Pulse.json: /Panel: no clip \"UI/Anim/none\""},
    };
    for (const auto& [text, error] : broken) {
        Write("templates/UI/Pulse.json", text);
        auto failed = contentpack::Build(content_, package_);
        EXPECT_FALSE(failed.ok);
        // The expected message may stand anywhere in the list, as one broken template can raise
        // several errors.
        EXPECT_NE(std::find(failed.errors.begin(), failed.errors.end(), error), failed.errors.end())
            << (failed.errors.empty() ? "" : failed.errors.front());
    }
    // The good template is put back so that the clip file is the only fault and its message comes
    // first.
    Write("templates/UI/Pulse.json", withIcon(R"({"type": "Image"})"));
    Write("templates/UI/Anim/pulse.anim", R"({"tracks": [{"property": "width", "keys": [[0, 1]]}]})");
    auto bad = contentpack::Build(content_, package_);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.errors.front(), "contentpack: clip templates/UI/Anim/pulse.anim: tracks[0].property: unknown property \"width\"");
}

// Every state and clip of the game's animation components that lasts has keyframes: a clip
// named by a template or scene moves something when it plays (a 0 s rest state may stay empty).
TEST(GameContent, EveryClipLongerThanNothingHasKeys) {
    const fs::path content = fs::path(PAIRTABLE_SOURCE_DIR) / "content";
    // A file that cannot be read or parsed becomes a null Json, which walk passes over without a
    // failure.
    auto read = [](const fs::path& file) { return JsonText::Parse(ReadFileText(file).value_or("")).value_or(Json()); };
    int checked = 0;
    // A std::function, because the lambda has to call itself. It visits arrays and objects at any
    // depth, so components of nested children are found too.
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& node, const std::string& where) {
        if (node.is_array()) {
            for (const auto& n : node) walk(n, where);
            return;
        }
        if (!node.is_object()) return;
        // The default is a Json and not a string, so a "type" that holds something other than a
        // string compares unequal instead of throwing.
        if (node.value("type", Json()) == "Animation" || node.value("type", Json()) == "Animator") {
            const Json fields = node.value("fields", Json::object());
            std::map<std::string, size_t> tracks;  // keyframed clips by name
            for (const auto& path : fields.value("clips", Json::array())) {
                std::string error;
                const std::string p = path.get<std::string>();
                auto clip = AnimationClip::FromJson(StemOf(p), read(content / "templates" / (p + ".anim")), error);
                // A failed ASSERT returns from this call of walk only; the remaining nodes and
                // files are still checked.
                ASSERT_TRUE(clip) << where << ": " << p << ": " << error;
                tracks[clip->Name()] = clip->tracks().size();
            }
            for (const char* list : {"stateNames", "clipNames"}) {
                const std::string lengths = std::string(list) == "stateNames" ? "stateLengths" : "clipLengths";
                const Json names = fields.value(list, Json::array()), lens = fields.value(lengths, Json::array());
                for (size_t i = 0; i < names.size(); ++i) {
                    // Names and lengths are paired by position. A name without a length counts as
                    // 0 s and is skipped.
                    const float length = i < lens.size() ? lens[i].get<float>() : 0;
                    if (length <= 0) continue;
                    ++checked;
                    // Looking up an unknown name in the map yields 0, so a lasting state fails
                    // both when its clip has no tracks and when no listed clip bears its name.
                    EXPECT_GT(tracks[names[i].get<std::string>()], 0u) << where << ": " << names[i] << " has no keys";
                }
            }
        }
        for (const auto& [key, value] : node.items()) walk(value, where);
    };
    for (const char* folder : {"templates", "scenes"})
        for (const auto& f : fs::recursive_directory_iterator(content / folder))
            if (f.path().extension() == ".json")
                walk(read(f.path()), fs::relative(f.path(), content).string());
    // Guards against passing on nothing, for example if the files could not be parsed or the field
    // names changed.
    EXPECT_GE(checked, 30);
}
