// Damaged messages from the native side fed to the game's receiver of the SDK bridge
// ("KeltoSDKtoGameMessage"), from samples the publisher stand-in itself sent and the reply
// kinds the receiver reads. Nothing thrown or read out of bounds (ASan, UBSan in ci); a
// message that is no JSON object is logged and dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "sdk/SDKSettings.h"
#include "tests/sdk/SdkFixture.h"
#include "tests/support/Hostile.h"

namespace {

class SdkMessagesHostile : public sdktest::SdkTest {};

TEST_F(SdkMessagesHostile, DamagedBridgeMessagesAreReadInRangeOrDropped) {
    InitSdk();
    std::vector<std::string> samples = platform::BridgeHistory().sentToGame;
    ASSERT_FALSE(samples.empty());
    // The kinds the stand-in sends later in a session.
    samples.push_back(R"({"type":"1001","status":"0","userId":"u1","token":"v1.u1.123.abcdef","username":"名字"})");
    samples.push_back(R"({"type":"1001","status":"-1","errorCode":-4002,"errorMsg":"login parameters incomplete"})");
    samples.push_back(R"({"type":"5505","status":"0","isReady":"True","isLoading":"False"})");
    samples.push_back(R"({"type":"5402","status":"0","isReward":"True","isClose":"True","isShow":"True"})");
    samples.push_back(R"({"type":"9007","status":"0","get":"queryAccountInfo","result":"{\"mobile\":\"13800000000\",\"isVisitor\":false}"})");
    samples.push_back(R"({"type":"7400","status":"0","isAdult":"True"})");
    std::vector<hostile::Mutant> mutants;
    for (size_t i = 0; i < samples.size(); ++i) {
        auto typed = hostile::JsonMutants(samples[i], 40);
        auto bytes = hostile::ByteMutants(samples[i], 40 + static_cast<uint32_t>(i));
        mutants.insert(mutants.end(), typed.begin(), typed.end());
        mutants.insert(mutants.end(), bytes.begin(), bytes.end());
    }
    auto tally = hostile::Feed(mutants, [&](const std::string& text) {
        Deliver(text);
        Frames(1);
        auto parsed = SDKMsg::Parse(text);
        return hostile::RefusedIf(!parsed || parsed->empty());
    });
    EXPECT_GT(tally.refused, 0);
    EXPECT_GT(tally.accepted, 0);
}

}  // namespace

namespace {

// The deployment's SDK settings, damaged: the settings read are the file's where it holds a
// value of the right type and range, the defaults elsewhere.
TEST(SdkSettingsHostile, DamagedSettingsFileKeepsDefaultsWhereItCannotBeRead) {
    engine::Runtime::Reset();
    const auto source = std::filesystem::path(PAIRTABLE_SOURCE_DIR) / "content" / "deploy" / "sdk.json";
    const std::string sound = engine::ReadFileText(source).value_or("");
    ASSERT_FALSE(sound.empty());
    const auto package = engine::Paths::PersistentDataDir() / "sdk-settings-hostile";
    std::filesystem::create_directories(package / "deploy");
    engine::Paths::SetPackageDir(package);
    const SDKSettings defaults;
    auto mutants = hostile::JsonMutants(sound);
    auto bytes = hostile::ByteMutants(sound, 61);
    mutants.insert(mutants.end(), bytes.begin(), bytes.end());
    hostile::Feed(mutants, [&](const std::string& text) {
        std::ofstream(package / "deploy" / "sdk.json", std::ios::binary | std::ios::trunc) << text;
        engine::Runtime::Reset();
        engine::Paths::SetPackageDir(package);
        const SDKSettings& s = SDKSettings::Get();
        auto j = nlohmann::json::parse(text, nullptr, false);
        const bool readable = j.is_object();
        if (!readable) {
            EXPECT_EQ(s.sdkGameId, defaults.sdkGameId);
            EXPECT_EQ(s.packageName, defaults.packageName);
        }
        return hostile::RefusedIf(!readable);
    });
    engine::Paths::ResetOverrides();
    engine::Runtime::Reset();
}

}  // namespace
