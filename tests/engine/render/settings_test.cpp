/*
 * Checks engine-wide settings: the table of layer names and the masks built from it, a renderer's
 * list of materials, and values that a runtime reset must put back. The layer lookups are tested
 * in both directions and with names and numbers that do not exist. The last test changes
 * process-wide state and resets the runtime in its own body, so it can compare the values before
 * and after.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/LayerMask.h"
#include "engine/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "tests/support/RuntimeTest.h"

using engine::LayerMask;

class EngineSettingsTest : public engine::testing::RuntimeTest {};

TEST_F(EngineSettingsTest, LayerNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("UI_Depth_MainFront"), LayerMask::kUILayer);
    EXPECT_EQ(LayerMask::LayerToName(13), "UI_Depth_MainFront");
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Effect"), 15);
    for (int unnamed : {3, 21, 31}) EXPECT_EQ(LayerMask::LayerToName(unnamed), "");
    // Numbers on either side of the valid range give an empty name, the same answer as a layer
    // that has none.
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // An unknown name adds no bit instead of spoiling the mask: bits 5 and 13 give 32 + 8192 =
    // 8224.
    EXPECT_EQ(LayerMask::GetMask({"UI", "UI_Depth_MainFront", "Nope"}), (1 << 5) | (1 << 13));
    // Going from number to name and back must end at the same number, so two layers sharing a name
    // would fail here. Unnamed layers are passed over, as they have no name to look up.
    for (int i = 0; i < LayerMask::kLayerCount; ++i) {
        std::string name = LayerMask::LayerToName(i);
        if (!name.empty()) {
            EXPECT_EQ(LayerMask::NameToLayer(name), i) << name;
        }
    }
}

TEST_F(EngineSettingsTest, SharedMaterialListKeepsTheFirstAsSharedMaterial) {
    auto* r = engine::SceneObject::Create("R")->AddComponent<engine::MeshRenderer>();
    EXPECT_TRUE(r->sharedMaterials().empty());
    auto a = std::make_shared<engine::Material>("Standard", "A");
    auto b = std::make_shared<engine::Material>("Standard", "B");
    r->SetSharedMaterials({a, b});
    ASSERT_EQ(r->sharedMaterials().size(), 2u);
    EXPECT_EQ(r->sharedMaterial(), a);
    EXPECT_EQ(r->sharedMaterials()[1], b);
    // Called for its side effect; the returned material is not needed.
    r->material();  // the own instance replaces the first slot only
    EXPECT_NE(r->sharedMaterials()[0], a);
    EXPECT_EQ(r->sharedMaterials()[1], b);
    r->SetSharedMaterials({});
    // Emptying the list leaves no first material, and the getter answers with null.
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_TRUE(r->sharedMaterials().empty());
}

TEST_F(EngineSettingsTest, SleepTimeoutAndVersionResetWithTheRuntime) {
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SystemSetting);
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
    // The version is read and kept instead of written out, so the test holds whatever version is
    // built in.
    std::string built = engine::Application::version();
    EXPECT_FALSE(built.empty());
    engine::Application::SetVersion("2.3.4");
    EXPECT_EQ(engine::Application::version(), "2.3.4");
    engine::Runtime::Reset();
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SystemSetting);
    EXPECT_EQ(engine::Application::version(), built);
}
