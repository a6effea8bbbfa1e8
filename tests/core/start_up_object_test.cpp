// The start-up object's helpers: client version, channel, review switch, skin lookup, the
// clipboard check and a second start-up object.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/AppManager.h"
#include "core/Utils.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "platform/Device.h"
#include "platform/Platform.h"
#include "tests/support/LogTest.h"

namespace {

using StartUpObjectTest = engine::testing::LogTest;

TEST_F(StartUpObjectTest, ClientVersionWeighsThePartsByPowersOfTen) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"1.4.2", 142}, {"1.10.2", 202}, {"1.0.5", 105}, {"7", 7}, {"1.a.0", 0}, {"1..2", 0},
                 {"99999999999.1", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(KStore::Utils::GetVersionInt(c.text), c.value) << c.text;
    EXPECT_TRUE(Logged("erro vesion: 1.a.0"));
}

TEST_F(StartUpObjectTest, ChannelTextsParseByNameOrNumber) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"android", 1}, {"qvbn", 2}, {"ios", -1}, {"17", 17}, {"-1", -1},
                 {"Android", std::nullopt}, {"", std::nullopt}, {"18", std::nullopt}, {"x1", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseChannel(c.text), c.value) << c.text;
}

TEST_F(StartUpObjectTest, TheReviewSwitchTakesVersionAndFlagAndIgnoresWhatDoesNotParse) {
    AppManager::clientVersion = 105;
    EXPECT_TRUE(AppManager::SetPingShenInfo("105_True"));
    EXPECT_TRUE(AppManager::IsVersionInPingShen());
    EXPECT_TRUE(AppManager::SetPingShenInfo("105"));  // one part: nothing changes
    EXPECT_TRUE(AppManager::isPingShen);
    EXPECT_TRUE(AppManager::SetPingShenInfo("106_false"));
    EXPECT_FALSE(AppManager::IsVersionInPingShen());
    for (const char* bad : {"abc_True", "105_maybe", "_True", "12345678901_True"}) {
        EXPECT_FALSE(AppManager::SetPingShenInfo(bad)) << bad;
        EXPECT_EQ(AppManager::pingShenVersion, 106) << bad;
    }
}

TEST_F(StartUpObjectTest, AMissingSkinGivesZeroAndALog) {
    EXPECT_EQ(AppManager::GetSkinCSV(987654), 0);
    EXPECT_TRUE(Logged("987654"));
}

TEST_F(StartUpObjectTest, TheClipboardTextIsKeptButNeverLoggedInTheClear) {
    platform::Install();
    engine::SceneObject* go = engine::SceneObject::Create("App");
    auto* app = go->AddComponent<AppManager>();
    platform::Device().clipboard = "INVITE-secret-4711";
    app->KTGetTextFromClipboard();
    EXPECT_EQ(app->ClipboardText, "INVITE-secret-4711");
    EXPECT_TRUE(Logged("【邀请码】"));
    EXPECT_FALSE(Logged("secret-4711"));
}

TEST_F(StartUpObjectTest, ASecondStartUpObjectRemovesItself) {
    engine::SceneObject* a = engine::SceneObject::Create("A");
    auto* first = a->AddComponent<AppManager>();
    engine::SceneObject* b = engine::SceneObject::Create("B");
    b->AddComponent<AppManager>();
    Frames(1);
    EXPECT_EQ(AppManager::Instance(), first);
    EXPECT_EQ(engine::SceneObject::Find("B"), nullptr);
}

}  // namespace
