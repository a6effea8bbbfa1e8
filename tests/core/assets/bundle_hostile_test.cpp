// Damaged bundle files, bundle index, manifest and resident list fed to the bundle manager's
// own loads: nothing thrown, nothing read out of bounds (ASan and UBSan in the ci build); an
// asset that cannot be had is answered with none and the reason is logged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/AssetManager.h"
#include "engine/Object.h"
#include "tests/core/assets/AssetSystemFixture.h"
#include "tests/support/Hostile.h"

using namespace KStore;

namespace {

class BundleHostileTest : public AssetSystemTest {
protected:
    void SetUp() override {
        AssetSystemTest::SetUp();
        Bundle("shared.abk", {{"Shared/Base.tpl", Tpl("Base")}});
        Bundle("a.abk", {{"A/Panel.tpl", Tpl("PanelA")}}, {"shared.abk"});
        Finish();
        Resident(R"(["shared"])");
    }
    AssetBundleManager& bm() { return *AssetManager::Instance().assetBundleManager(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(BundleDir() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes `bytes` as the named file, starts the bundle system again and loads both templates.
    hostile::Outcome LoadWith(const std::string& name, const std::string& bytes) {
        WriteText(BundleDir() / name, bytes);
        bm().CleanupCache();
        auto named = [&](const char* key, const char* name) {
            auto* root = ConvertAsset<engine::SceneObject>(bm().LoadAsset(key, typeid(engine::Asset)));
            return root && root->name() == name;
        };
        const bool panel = named("Assets/Res/A/Panel.tpl", "PanelA");
        const bool base = named("Assets/Res/Shared/Base.tpl", "Base");
        return hostile::RefusedIf(!panel || !base);
    }
    // The JSON text of the one entry of a bundle.
    static std::string Zipped(const std::string& entry, const std::string& text, const std::filesystem::path& at) {
        WriteZip(at, {{entry, text}});
        std::ifstream in(at, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(BundleHostileTest, TheSoundSetLoadsThePanel) {
    EXPECT_EQ(LoadWith("ResidentBundles.json", R"(["shared"])"), hostile::Outcome::Accepted);
}

// Byte damage of each zip file and of the resident list.
TEST_F(BundleHostileTest, DamagedFilesAreAnsweredWithNoneAndLogged) {
    for (const char* name : {"AssetBundles", "bundletable", "a.abk", "shared.abk", "ResidentBundles.json"}) {
        SCOPED_TRACE(name);
        const std::string sound = Read(name);
        ASSERT_FALSE(sound.empty());
        // Each mutant restarts the bundle system: the shortest cuts and every second of the rest.
        auto tally = hostile::Feed(hostile::Sampled(hostile::ByteMutants(sound, 11), 17, 2),
                                   [&](const std::string& b) { return LoadWith(name, b); });
        // The resident list only preloads; the panel loads without it.
        if (std::string(name) != "ResidentBundles.json") {
            EXPECT_GE(tally.refused, 30);
        }
        WriteText(BundleDir() / name, sound);
    }
}

// Type and range damage of the JSON inside the manifest and the bundle index, and of the
// resident list.
TEST_F(BundleHostileTest, WrongTypesInTheIndexManifestAndResidentListAreAnsweredWithNone) {
    const auto scratch = root_ / "scratch.zip";
    struct Target {
        const char* file;
        const char* entry;  // nullptr: the file is the JSON text
        std::string json;
    };
    const Target targets[] = {
        {"AssetBundles", "AssetBundleManifest", engine::JsonText::Write(engine::Json{{"bundles", manifest_}})},
        {"bundletable", "BundleTable.asset", engine::JsonText::Write(engine::Json{{"listBundleTable", table_}})},
        {"ResidentBundles.json", nullptr, R"(["shared","a"])"},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.file);
        const std::string sound = Read(t.file);
        auto tally = hostile::Feed(hostile::JsonMutants(t.json, 40), [&](const std::string& text) {
            return LoadWith(t.file, t.entry ? Zipped(t.entry, text, scratch) : text);
        });
        if (t.entry) {
            EXPECT_GE(tally.refused, 10);
        }
        WriteText(BundleDir() / t.file, sound);
    }
}

}  // namespace
