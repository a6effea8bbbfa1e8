// The install's publisher identity: its key, the open id it proves, and the bridge's record
// that keeps no credential.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/codec/Signature.h"
#include "platform/Bridge.h"
#include "platform/Device.h"
#include "platform/Identity.h"
#include "platform/Platform.h"
#include "platform/Publisher.h"
#include "tests/support/RuntimeTest.h"

namespace {

namespace fs = std::filesystem;

class IdentityTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        platform::Install();
        root_ = engine::Paths::PersistentDataDir() / "installs";
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        platform::SetInstallFolder({});
        engine::Prefs::DeleteKey("openId");
        RuntimeTest::TearDown();
    }
    fs::path root_;
};

TEST_F(IdentityTest, EachInstallMakesItsOwnOwnerOnlyKeyAndItsOpenIdIsTheKeysDigest) {
    platform::SetInstallFolder(root_ / "a");
    const platform::InstallIdentity* a = platform::Identity();
    ASSERT_NE(a, nullptr);
    const std::string openId = a->openId;
    auto publicKey = engine::Digest::FromHex(a->publicKeyHex);
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(openId, "kt_" + engine::Digest::Sha256Hex(*publicKey).substr(0, 40));
    struct stat st {};
    ASSERT_EQ(stat((root_ / "a" / "publisher" / "identity").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The same folder keeps its identity across a restart; another folder has its own.
    engine::Runtime::Reset();
    platform::Install();
    platform::SetInstallFolder(root_ / "b");
    ASSERT_NE(platform::Identity(), nullptr);
    EXPECT_NE(platform::Identity()->openId, openId);
    platform::SetInstallFolder(root_ / "a");
    ASSERT_NE(platform::Identity(), nullptr);
    EXPECT_EQ(platform::Identity()->openId, openId);
}

// An install that had logged in before it had a key keeps the open id of its account.
TEST_F(IdentityTest, AnInstallThatLoggedInBeforeKeepsItsOpenId) {
    platform::SetInstallFolder(root_ / "old");
    const std::string old =
        "kt_" + engine::Digest::Sha1Hex(engine::AsBytes("publisher:" + platform::Device().deviceId)).substr(0, 20);
    engine::Prefs::SetString("openId", old);
    ASSERT_NE(platform::Identity(), nullptr);
    EXPECT_EQ(platform::Identity()->openId, old);
    engine::Prefs::SetString("openId", "someone-else");
    platform::SetInstallFolder(root_ / "other");
    ASSERT_NE(platform::Identity(), nullptr);
    EXPECT_NE(platform::Identity()->openId, "someone-else");
}

// A damaged identity is never replaced by a new one (that would lose the account): the login
// fails.
TEST_F(IdentityTest, ADamagedIdentityFailsTheLoginAndIsKept) {
    std::string why;
    ASSERT_TRUE(engine::MakeFolderBeneath(root_, "bad/publisher", why)) << why;
    const std::string damaged = "not a key\n";
    ASSERT_TRUE(engine::WriteFile(root_ / "bad" / "publisher" / "identity", damaged, why)) << why;
    platform::SetInstallFolder(root_ / "bad");
    EXPECT_EQ(platform::Identity(), nullptr);
    std::optional<int> failure;
    platform::Publisher::SetLoginHandlers([](const platform::PublisherUser&, platform::PublisherLoginMode) {},
                                          [&](int code, const std::string&, platform::PublisherLoginMode) { failure = code; });
    platform::Publisher::Login();
    Frames(3);
    EXPECT_EQ(failure, -200);
    EXPECT_EQ(engine::ReadFileText(root_ / "bad" / "publisher" / "identity"), damaged);
}

// An identity file others may read is made owner-only again, with a warning, and still
// logs in with the same key; one of the owner alone is left as it is, without a word.
TEST_F(IdentityTest, AnIdentityOthersCanReadIsMadeOwnerOnlyAndStillServes) {
    platform::SetInstallFolder(root_ / "open");
    ASSERT_NE(platform::Identity(), nullptr);
    const std::string openId = platform::Identity()->openId;
    const fs::path file = root_ / "open" / "publisher" / "identity";
    for (mode_t mode : {0644, 0604, 0660, 0600, 0400}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        platform::SetInstallFolder(root_ / "elsewhere");  // the identity is read again below
        ASSERT_NE(platform::Identity(), nullptr);
        engine::LogCapture log;
        platform::SetInstallFolder(root_ / "open");
        const platform::InstallIdentity* id = platform::Identity();
        ASSERT_NE(id, nullptr) << std::oct << mode;
        EXPECT_EQ(id->openId, openId);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode & 0700) << std::oct << mode;
        const bool warned = !log.Lines(engine::LogLevel::Warning).empty();
        EXPECT_EQ(warned, (mode & 077) != 0) << std::oct << mode;
        EXPECT_TRUE(log.HasSubstring("other users could read the install identity") == warned);
    }
}

// The token request names the open id and the key, and the key signs both with the time.
TEST_F(IdentityTest, TheTokenRequestIsSignedByTheInstallsKeyAndEachIsLater) {
    platform::SetInstallFolder(root_ / "signer");
    const platform::InstallIdentity* id = platform::Identity();
    ASSERT_NE(id, nullptr);
    auto first = engine::JsonText::Parse(platform::SignedTokenRequest(*id, id->openId, 5000));
    auto second = engine::JsonText::Parse(platform::SignedTokenRequest(*id, id->openId, 5000));
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)["openId"], id->openId);
    EXPECT_EQ((*first)["publicKey"], id->publicKeyHex);
    EXPECT_EQ((*first)["requestMs"], 5000);
    EXPECT_EQ((*second)["requestMs"], 5001);
    const std::string text = "pairtable-token-request\n" + id->openId + "\n" + id->publicKeyHex + "\n5000";
    auto key = engine::Digest::FromHex(id->publicKeyHex);
    auto signature = engine::Digest::FromHex((*first)["signature"].get<std::string>());
    ASSERT_TRUE(key && signature);
    EXPECT_TRUE(engine::Signature::Verify(*key, engine::AsBytes(text), *signature));
    EXPECT_FALSE(engine::Signature::Verify(*key, engine::AsBytes(text + "1"), *signature));
}

// What the bridge was given is kept for tests, but bounded, and without tokens or mobiles.
TEST_F(IdentityTest, TheBridgeRecordIsBoundedAndHoldsNoCredential) {
    engine::NativeClass bridge("com.kelto.bridge.KTBridgeSDK");
    const std::string mac(64, 'e');
    for (size_t i = 0; i < platform::kMaxRecordedTexts + 50; ++i) {
        const std::string params = R"({"openId":"kt_1","token":"v1.kt_1.1700000000000.)" + mac +
                                   R"(","mobile":"13812345678","nick_name":"n)" + std::to_string(i) + R"("})";
        ASSERT_TRUE(bridge.CallStatic("postClientLoginParame", {engine::NativeValue(params)}).ok);
    }
    const auto& record = platform::BridgeHistory();
    EXPECT_EQ(record.postedLogins.size(), platform::kMaxRecordedTexts);
    EXPECT_EQ(record.sentToGame.size(), platform::kMaxRecordedTexts);
    EXPECT_NE(record.postedLogins.back().find("n" + std::to_string(platform::kMaxRecordedTexts + 49)), std::string::npos);
    for (const auto* texts : {&record.postedLogins, &record.sentToGame})
        for (const std::string& t : *texts) {
            EXPECT_EQ(t.find(mac), std::string::npos) << t;
            EXPECT_EQ(t.find("13812345678"), std::string::npos) << t;
        }
}

}  // namespace
