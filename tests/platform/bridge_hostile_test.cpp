// Damaged texts through the platform layer's readers: the bridge's login parameters and the
// log redaction every bridge message passes. Nothing thrown or read out of bounds (ASan,
// UBSan in ci); a login it cannot read is answered as failed; redaction never lets a
// marked secret through whatever the shape of the text.
#include <gtest/gtest.h>

#include <cctype>

#include "engine/NativeBridge.h"
#include "platform/Bridge.h"
#include "platform/Platform.h"
#include "platform/Redact.h"
#include "tests/support/Hostile.h"
#include "tests/support/RuntimeTest.h"

namespace {

// Whether `secret` stands in `text` on its own: not inside a longer word or number.
bool Intact(const std::string& text, const std::string& secret) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; };
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1)) {
        const size_t end = at + secret.size();
        if ((at == 0 || !word(text[at - 1])) && (end == text.size() || !word(text[end]))) return true;
    }
    return false;
}

class BridgeHostile : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        platform::Install();
    }
};

TEST_F(BridgeHostile, DamagedLoginParametersAreAnsweredOnce) {
    const std::string sound = R"({"openId":"kt_0123456789abcdef","token":"v1.kt_0123.1766900000000.00ff","nick_name":"名字"})";
    engine::NativeClass bridge("com.kelto.bridge.KTBridgeSDK");
    auto mutants = hostile::JsonMutants(sound);
    auto bytes = hostile::ByteMutants(sound, 51);
    mutants.insert(mutants.end(), bytes.begin(), bytes.end());
    hostile::Feed(mutants, [&](const std::string& text) {
        const size_t before = platform::BridgeHistory().sentToGame.size();
        EXPECT_TRUE(bridge.CallStatic("postClientLoginParame", {engine::NativeValue(std::string(text))}).ok);
        EXPECT_EQ(platform::BridgeHistory().sentToGame.size(), before + 1);
        return hostile::Outcome::Accepted;
    });
}

TEST_F(BridgeHostile, RedactionHidesMarkedSecretsInAnyShapeOfText) {
    const std::string sound = R"({"type":"9007","token":"v1.u1.123.abcdef","result":"{\"mobile\":\"13800000000\",)"
                              R"(\"sdkLoginKey\":\"k\",\"list\":[{\"appSecret\":\"s\"}]}","note":"call 13912345678"})";
    auto mutants = hostile::JsonMutants(sound);
    auto bytes = hostile::ByteMutants(sound, 52);
    mutants.insert(mutants.end(), bytes.begin(), bytes.end());
    hostile::Feed(mutants, [&](const std::string& text) {
        const std::string shown = platform::RedactJsonText(text);
        // Each secret whose shape survived the damage never shows.
        for (const char* secret : {"v1.u1.123.abcdef", "13800000000", "13912345678"}) {
            if (!Intact(text, secret)) continue;
            const std::string tail = std::string(secret).substr(std::string(secret).size() - 6);
            EXPECT_EQ(shown.find(tail), std::string::npos) << secret << " in " << shown.substr(0, 200);
        }
        (void)platform::RedactText(text);
        return hostile::Outcome::Accepted;
    });
}

}  // namespace
