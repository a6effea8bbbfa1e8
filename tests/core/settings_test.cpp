#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/AppInfo.h"
#include "core/FileUtil.h"
#include "core/GameSetting.h"
#include "core/SettingManager.h"
#include "engine/render/Screen.h"
#include "core/XMLTool.h"

#include <pugixml.hpp>
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"

using namespace KStore;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Each test gets its own package and data folders, so no test sees a file (setup.xml,
    // record.txt) that another test of the same process left behind.
    void SetUp() override {
        engine::Runtime::Reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fs::path root = engine::Paths::PersistentDataDir() / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(root);
        package = root / "package";
        fs::create_directories(package);
        fs::remove(package / "setup.xml");  // the data folder is shared by the tests of one run
        engine::Paths::SetPackageDir(package);
        engine::Paths::SetPersistentDataDir(root / "data");
    }
    void TearDown() override {
        engine::Paths::ResetOverrides();
        engine::Runtime::Reset();
    }
    void WriteSetup(const std::string& text) { std::ofstream(package / "setup.xml", std::ios::binary) << text; }
    static std::string ReadRaw(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path package;
};

constexpr const char* kTwoNetworks = R"(<Setup>
  <Publish game_version="105" developMode="false" updateMode="TRUE" encry="False" network_type="1"/>
  <Network type="0"><Server serverURL="http://dev" name="dev" ip="10.0.0.1" port="1"/></Network>
  <Network type="1">
    <Server serverURL="http://127.0.0.1:8080" name="local" ip="127.0.0.1" port="2.5" res_version="7" hot_update_config_id="3"/>
    <Server name="second" ip="127.0.0.2" port=""/>
    <Server name="third"/>
  </Network>
</Setup>)";

}  // namespace

TEST_F(SettingsTest, SetupSelectsTheNetworkByType) {
    WriteSetup(std::string("\xEF\xBB\xBF") + kTwoNetworks);  // a byte-order mark reads the same
    ASSERT_TRUE(SettingManager::Init());
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
    EXPECT_EQ(SettingManager::game_version(), 105);
    EXPECT_FALSE(SettingManager::isDevelop());
    EXPECT_TRUE(SettingManager::isHotUpdate());
    EXPECT_FALSE(SettingManager::isEncrypt());
    EXPECT_EQ(SettingManager::network_type, 1);
    ASSERT_EQ(SettingManager::ServerList().size(), 3u);
    EXPECT_EQ(SettingManager::ServerList()[1].ToString(), "second 127.0.0.2");
    EXPECT_EQ(SettingManager::ServerList()[1].port, 0);
    EXPECT_EQ(SettingManager::ServerList()[2].name, "third");
    EXPECT_EQ(SettingManager::ServerURL(), "http://127.0.0.1:8080");
    EXPECT_EQ(SettingManager::LoginServerIp(), "127.0.0.1");
    EXPECT_EQ(SettingManager::GameServerIp(), "127.0.0.1");
    EXPECT_EQ(SettingManager::LoginServerPort(), 250);  // "2.5" by the lenient integer rule
    EXPECT_EQ(SettingManager::GameServerPort(), 250);
    EXPECT_EQ(SettingManager::res_version(), 7);
    EXPECT_EQ(SettingManager::hot_update_config_id(), 3);
}

TEST_F(SettingsTest, BaseSetupFillsVersionsAndSwitchesFromTheSettings) {
    GameSetting::abEncry = true;
    EXPECT_FALSE(BaseSetup::Setup());  // no settings file: nothing after it runs
    EXPECT_TRUE(GameSetting::abEncry);
    WriteSetup(kTwoNetworks);
    ASSERT_TRUE(BaseSetup::Setup());
    EXPECT_EQ(AppInfo::game_version(), 105);
    EXPECT_EQ(AppInfo::res_version(), 7);
    EXPECT_TRUE(GameSetting::hotUpdateMode);
    EXPECT_FALSE(GameSetting::encrypt);
    EXPECT_FALSE(GameSetting::abEncry);
    EXPECT_EQ(GameSetting::hotUpdateConfigId, 3);
    // Without a SubPackage element every sub-package switch is off; the element sets them.
    EXPECT_FALSE(GameSetting::dwpBuildPackage);
    EXPECT_EQ(GameSetting::dwpVersion, 0);
    std::string withSub = kTwoNetworks;
    withSub.insert(withSub.find("  <Network"), "  <SubPackage build=\"True\" silent=\"True\" version=\"4\"/>\n");
    WriteSetup(withSub);
    ASSERT_TRUE(BaseSetup::Setup());
    EXPECT_TRUE(GameSetting::dwpBuildPackage);
    EXPECT_TRUE(GameSetting::dwpSilentDown);
    EXPECT_FALSE(GameSetting::dwpSupplementUpdate);
    EXPECT_EQ(GameSetting::dwpVersion, 4);
}

TEST_F(SettingsTest, NoNetworkTypeUsesTypeZeroOrUntyped) {
    WriteSetup(R"(<R><Publish game_version="1" developMode="True" updateMode="False" encry="True"/>
        <Network type="2"><Server ip="a"/></Network><Network><Server ip="b"/></Network></R>)");
    ASSERT_TRUE(SettingManager::LoadSetup());
    EXPECT_EQ(SettingManager::LoginServerIp(), "b");
    EXPECT_TRUE(SettingManager::isDevelop());
}

TEST_F(SettingsTest, MissingOrUnusableSetupKeepsEmptySettings) {
    engine::LogCapture log;
    EXPECT_FALSE(SettingManager::Init());
    EXPECT_TRUE(log.Has("请检查setup.xml是否存在"));

    for (const char* bad : {
             "<R><Network><Server ip='x'/></Network></R>",
             "<R><Publish game_version='1.5' developMode='True' updateMode='False' encry='True'/></R>",
             "<R><Publish game_version='1' developMode='yes' updateMode='False' encry='True'/></R>",
             "<R><Publish game_version='1' developMode='True' updateMode='False' encry='True'/><Network type='3'/></R>",
             "<R><Publish game_version='1' developMode='True' updateMode='False' encry='True'/><Network/></R>",
             "<R><Publish",
         }) {
        WriteSetup(bad);
        log.Clear();
        EXPECT_FALSE(SettingManager::LoadSetup()) << bad;
        EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 1u) << bad;
        EXPECT_EQ(SettingManager::game_version(), 0);
        EXPECT_TRUE(SettingManager::ServerList().empty());
    }

    // Elements nested 6000 deep are refused before anything walks them.
    std::string deep = R"(<R><Publish game_version="1" developMode="True" updateMode="False" encry="True"/>)";
    for (int i = 0; i < 6000; ++i) deep += "<Network>";
    for (int i = 0; i < 6000; ++i) deep += "</Network>";
    WriteSetup(deep + "</R>");
    log.Clear();
    EXPECT_FALSE(SettingManager::LoadSetup());
    EXPECT_TRUE(log.Has("setup.xml cannot be used: elements nested deeper than 256 levels"));
}

TEST(XMLToolTest, AttributeRules) {
    XMLParser parser;
    ASSERT_TRUE(parser.Parse(R"(<r a="12" e="" f="1.15" neg="-2.5" s="300" b="tRue" x="abc"><c/><d/><c/></r>)"));
    auto r = parser.root;
    EXPECT_EQ(XMLTool::GetIntAttribute(r, "a", 9), 12);
    EXPECT_EQ(XMLTool::GetIntAttribute(r, "e", 9), 9);
    EXPECT_EQ(XMLTool::GetIntAttribute(r, "missing", 9), 9);
    EXPECT_EQ(XMLTool::GetIntAttribute(r, "f", 9), 115);
    EXPECT_EQ(XMLTool::GetIntAttribute(r, "neg", 9), -250);
    EXPECT_EQ(XMLTool::GetIntAttribute(r, "x", 9), 9);
    EXPECT_EQ(XMLTool::GetIntAttribute(nullptr, "a", 9), 9);
    EXPECT_EQ(XMLTool::GetByteAttribute(r, "s", 4), 4);  // out of a byte's range
    EXPECT_EQ(XMLTool::GetShortAttribute(r, "s", 4), 300);
    EXPECT_TRUE(XMLTool::GetBoolAttribute(r, "b", false));
    EXPECT_FLOAT_EQ(XMLTool::GetFloatAttribute(r, "f", 0), 1.15f);
    EXPECT_EQ(XMLTool::Attribute(r, "e"), "");
    EXPECT_EQ(XMLTool::Attribute(r, "missing"), std::nullopt);
    EXPECT_FALSE(XMLTool::HasAttribute(r, "e"));
    EXPECT_EQ(XMLTool::GetStringAttribute(r, "e", "def"), "def");
    EXPECT_EQ(XMLTool::ParseObjInt(std::nullopt, 3), 3);

    EXPECT_EQ(XMLTool::GetNodeList(r, "c")->size(), 2u);
    EXPECT_TRUE(XMLTool::GetNodeList(r, "z")->empty());
    EXPECT_EQ(XMLTool::GetNodeList(XMLTool::SelectSingleNode(r, "d"), "c"), std::nullopt);
    EXPECT_TRUE(XMLTool::ContainsKey(r, "d"));
    EXPECT_TRUE(XMLTool::ContainsKey(r, "a"));
    EXPECT_FALSE(XMLTool::ContainsKey(r, "q"));
}

TEST_F(SettingsTest, VersionRecordReadWriteAndDelete) {
    engine::LogCapture log;
    AppInfo::Init();
    EXPECT_FALSE(AppInfo::IsRecord());
    EXPECT_EQ(AppInfo::appVersion(), 0);

    AppInfo::SaveAll(5, 12);
    EXPECT_EQ(ReadRaw(AppInfo::filePath()), "\xEF\xBB\xBF{\"app_version\":\"5\",\"res_version\":\"12\"}");
    AppInfo::SaveAll(0, 0);
    AppInfo::Init();
    EXPECT_EQ(AppInfo::appVersion(), 0);

    struct Case {
        const char* text;
        int app;
        std::int64_t res;
    };
    for (const Case& c : {Case{"{\"app_version\":\"7\"}", 7, 0}, Case{"\xEF\xBB\xBF{\"app_version\":8,\"res_version\":9000000000}", 8, 9000000000},
                          Case{"{\"app_version\":\"x\",\"res_version\":\"3\"}", 0, 3}, Case{"", 0, 0},
                          Case{"[1,2]", 0, 0}, Case{"not json", 0, 0}}) {
        std::ofstream(AppInfo::filePath(), std::ios::binary | std::ios::trunc) << c.text;
        AppInfo::Init();
        EXPECT_EQ(AppInfo::appVersion(), c.app) << c.text;
        EXPECT_EQ(AppInfo::resVersion(), c.res) << c.text;
    }
    EXPECT_TRUE(log.HasSubstring("record.txt is not JSON; treated as no record"));

    EXPECT_TRUE(AppInfo::IsRecord());
    AppInfo::DelRecord();
    EXPECT_FALSE(AppInfo::IsRecord());
    AppInfo::DelRecord();
    AppInfo::Setup(3, 44);
    EXPECT_EQ(AppInfo::game_version(), 3);
    EXPECT_EQ(AppInfo::res_version(), 44);
}

TEST(XMLToolTest, VectorsAndColours) {
    XMLParser parser;
    ASSERT_TRUE(parser.Parse(R"(<r v2="1,2" v2bad="1,2,3" v3="1,x,3" vi="4,5" vi3="1,2" c="0.5,1,0,1"/>)"));
    auto r = parser.root;
    EXPECT_EQ(XMLTool::GetVector2Attribute(r, "v2", {}), engine::Vector2(1, 2));
    EXPECT_EQ(XMLTool::GetVector2Attribute(r, "v2bad", {9, 9}), engine::Vector2(9, 9));
    EXPECT_EQ(XMLTool::GetVector3Attribute(r, "v3"), engine::Vector3(1, 0, 3));
    EXPECT_EQ(XMLTool::GetVector3Attribute(r, "missing"), engine::Vector3::zero());
    EXPECT_EQ(XMLTool::GetVInt2Attribute(r, "vi", {}), (VInt2{4, 5}));
    EXPECT_EQ(XMLTool::GetVInt3Attribute(r, "vi3", {7, 7, 7}), (VInt3{7, 7, 7}));
    EXPECT_EQ(XMLTool::GetColorAttribute(r, "c", {}), engine::Color(0.5f, 1, 0, 1));

    pugi::xml_document doc;
    auto e = doc.append_child("e");
    XMLTool::SetAttributeVector3(e, "p", {1.5f, 0, -2});
    XMLTool::SetAttributeColor(e, "c", {1, 0.25f, 0, 1});
    XMLTool::SetAttributeVector2(e, "", {1, 1});
    XMLTool::SetAttributeVector2(pugi::xml_node(), "q", {1, 1});
    EXPECT_STREQ(e.attribute("p").value(), "1.5,0,-2");
    EXPECT_STREQ(e.attribute("c").value(), "1,0.25,0,1");
    EXPECT_FALSE(e.attribute("q"));
}
