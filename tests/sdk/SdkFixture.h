#pragma once
// A start scene for the SDK tests: "Main" with the receiver (made by the variant's
// Init) and "KeltoPentaro" with the adapter; links that record the music, quits and
// result buttons; helpers to read what the SDK side sent to the game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Object.h"
#include "platform/Bridge.h"
#include "platform/Platform.h"
#include "platform/Publisher.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKProtocol.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"
#include "tests/support/RuntimeTest.h"

namespace sdktest {

constexpr const char* kSecret = "sdk-test-secret";

class SdkTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        setenv("PAIRTABLE_PUBLISHER_SECRET", kSecret, 1);
        platform::Install();
        engine::DateTime::SetFixedNow(*engine::DateTime::Make(2026, 3, 10, 9, 0, 0, 0, engine::DateTimeKind::Utc));
        resultButtonResets = 0;
        quits.clear();
        SDKLinks& links = SDKLinks::Get();
        links.resetResultButtons = [this] { ++resultButtonResets; };
        links.quitApplication = [this](int code) { quits.push_back(code); };
        engine::SceneObject* go = engine::SceneObject::Create("KeltoPentaro");
        adapter = go->AddComponent<KeltoPentaroChina>();
        adapter->PENTARO_CHANNEL = "android";
        adapter->PENTARO_APPID = "test-app";
        adapter->PENTARO_REWARDID = "test-reward-unit";
    }
    void TearDown() override {
        unsetenv("PAIRTABLE_PUBLISHER_SECRET");
        RuntimeTest::TearDown();
    }

    // Advances the wall clock with the frames, so the ad guards see time pass.
    static void Seconds(float seconds) {
        int frames = static_cast<int>(seconds / 0.02f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            auto now = engine::DateTime::UtcNow().AddMilliseconds(20);
            engine::DateTime::SetFixedNow(*now);
        }
    }

    // Runs frames until `done` holds or `seconds` of wall time passed (for answers that come
    // from another thread, such as a loopback server's).
    static bool Until(const std::function<bool()>& done, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames(1);
            std::this_thread::yield();
        }
        return true;
    }

    // The SDK initialised against the stand-in (both init replies delivered).
    void InitSdk() {
        SDKManager::Instance().Init_Awake();
        Frames(4);
        ASSERT_TRUE(SDKManager::IsSDKInitSuccess());
    }

    static std::vector<SDKMsg::Object> SentOfType(const std::string& type) {
        std::vector<SDKMsg::Object> out;
        for (auto& text : platform::BridgeHistory().sentToGame) {
            auto m = SDKMsg::Parse(text);
            if (m && SDKMsg::Text(*m, "type") == type) out.push_back(*m);
        }
        return out;
    }
    static std::vector<std::string> StatusesOf(const std::string& type) {
        std::vector<std::string> out;
        for (auto& m : SentOfType(type)) out.push_back(SDKMsg::Text(m, "status"));
        return out;
    }
    static void Deliver(const std::string& json) {
        KeltoSDK* receiver = KeltoSDK::Find();
        ASSERT_NE(receiver, nullptr);
        receiver->KeltoSDKtoGameMessage(json);
    }

    KeltoPentaroChina* adapter = nullptr;
    int resultButtonResets = 0;
    std::vector<int> quits;
};

}  // namespace sdktest
