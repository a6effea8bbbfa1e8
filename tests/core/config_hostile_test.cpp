// Damaged boot configuration fed to its real readers: setup.xml (SettingManager) and the
// version record (AppInfo). Nothing thrown or read out of bounds (ASan, UBSan in ci); a
// setup.xml that cannot be used says why.
#include <gtest/gtest.h>

#include <fstream>

#include "core/AppInfo.h"
#include "core/SettingManager.h"
#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "tests/support/Hostile.h"
#include "tests/support/RuntimeTest.h"

using namespace KStore;

namespace {

std::string SourceSetup() {
    return engine::ReadFileText(std::filesystem::path(PAIRTABLE_SOURCE_DIR) / "content" / "setup.xml").value_or("");
}

class BootConfigHostile : public engine::testing::RuntimeTest {
protected:
    void TearDown() override {
        SettingManager::loadBytes = nullptr;
        RuntimeTest::TearDown();
    }
    hostile::Outcome LoadSetup(const std::string& text) {
        SettingManager::loadBytes = [text](const std::string&) { return std::optional<std::string>(text); };
        return hostile::RefusedIf(!SettingManager::LoadSetup());
    }
};

TEST_F(BootConfigHostile, DamagedSetupIsRefusedWithItsReason) {
    const std::string sound = SourceSetup();
    ASSERT_EQ(LoadSetup(sound), hostile::Outcome::Accepted);
    auto tally = hostile::Feed(hostile::ByteMutants(sound, 3), [&](const std::string& t) { return LoadSetup(t); });
    EXPECT_GE(tally.refused, 40);

    // Structure and numbers a package never carries.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = sound;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const struct {
        const char* what;
        std::string text;
        bool usable;
    } cases[] = {
        {"elements nested 100000 deep", "<Setup>" + hostile::Nested(100000, "<a>", "</a>") + "</Setup>", false},
        {"game_version past int", with("game_version=\"100\"", "game_version=\"2147483648\""), false},
        {"game_version negative", with("game_version=\"100\"", "game_version=\"-1\""), true},
        {"port past int", with("port=\"18080\"", "port=\"99999999999999999999\""), true},
        // An optional number that does not parse reads as its default, as the game does.
        {"network_type past int", with("network_type=\"0\"", "network_type=\"-99999999999999999999\""), true},
        {"flags not True or False", with("developMode=\"True\"", "developMode=\"1\""), false},
        {"no Publish", with("<Publish", "<Publisher"), false},
        {"entity declarations", "<!DOCTYPE Setup [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>" +
                                    with("name=\"local\"", "name=\"&b;&b;&b;&b;\""), true},
        {"text is not UTF-8", with("name=\"local\"", "name=\"\xFF\xFE\xC3\x28\""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        EXPECT_EQ(LoadSetup(c.text), c.usable ? hostile::Outcome::Accepted : hostile::Outcome::Refused);
        if (!c.usable) {
            EXPECT_TRUE(log.HasSubstring("setup.xml cannot be used"));
        }
    }
}

// The version record is the game's own file in the data folder; a damaged one reads as
// no record (versions 0) and never as a number out of its range.
TEST_F(BootConfigHostile, DamagedVersionRecordReadsAsNoRecord) {
    AppInfo::SaveAll(100, 7);
    const std::string sound = engine::ReadFileText(AppInfo::filePath()).value_or("");
    ASSERT_FALSE(sound.empty());
    auto mutants = hostile::ByteMutants(sound, 5);
    auto typed = hostile::JsonMutants(sound);
    mutants.insert(mutants.end(), typed.begin(), typed.end());
    hostile::Feed(mutants, [&](const std::string& text) {
        std::ofstream(AppInfo::filePath(), std::ios::binary | std::ios::trunc) << text;
        AppInfo::Init();
        return hostile::Outcome::Accepted;
    });
    std::ofstream(AppInfo::filePath(), std::ios::binary | std::ios::trunc) << R"({"app_version":"99999999999","res_version":[1]})";
    AppInfo::Init();
    EXPECT_EQ(AppInfo::appVersion(), 0);
    EXPECT_EQ(AppInfo::resVersion(), 0);
}

}  // namespace
