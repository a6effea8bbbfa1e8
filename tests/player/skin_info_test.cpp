// The menu scene's dishes name their skin when tapped; skin requests that cannot be sent.
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayerNet.h"
#include "player/SkinInfoBase.h"
#include "player/SkinSystem.h"
#include "tests/support/LogTest.h"

namespace {

class SkinInfoTest : public engine::testing::LogTest {
protected:
    // Image and Button go on before SkinInfoBase, so the button is already there when the
    // component looks for it; no test assigns skinBtn itself. The skin id and vectors are set
    // afterwards and are read at the tap.
    SkinInfoBase* Dish(int skinId) {
        auto* o = engine::SceneObject::Create("Dish");
        engine::EnsureRectTransform(o);
        o->AddComponent<engine::Image>();
        o->AddComponent<engine::Button>();
        auto* dish = o->AddComponent<SkinInfoBase>();
        dish->skinId = skinId;
        dish->deviation = {0, 40, 0};
        dish->rotation = {0, 0, 15};
        return dish;
    }
    // The arguments of one setSkinInfo call, kept so a test can check both their values and how
    // many calls came. pos is borrowed from the scene and not owned.
    struct Shown {
        engine::Transform* pos = nullptr;
        std::string name;
        engine::Vector3 deviation, rotation;
    };
};

TEST_F(SkinInfoTest, ATappedDishNamesItsSkinBesideItself) {
    std::vector<Shown> shown;
    SkinLinks::Get().setSkinInfo = [&](engine::Transform* pos, const std::string& name, engine::Vector3 d,
                                       engine::Vector3 r) { shown.push_back({pos, name, d, r}); };
    SkinInfoBase* dish = Dish(20003);
    // Stops the test here if no button was found, since the next line goes through it.
    ASSERT_TRUE(dish->skinBtn);
    dish->skinBtn->onClick.Invoke();
    ASSERT_EQ(shown.size(), 1u);
    // The label is placed from the dish's own transform; deviation and rotation are passed along
    // unchanged.
    EXPECT_EQ(shown[0].pos, dish->transform());
    EXPECT_EQ(shown[0].name, "红烧狮子头");
    EXPECT_EQ(shown[0].deviation, engine::Vector3(0, 40, 0));
    EXPECT_EQ(shown[0].rotation, engine::Vector3(0, 0, 15));
    EXPECT_TRUE(Logged("皮肤名字为：红烧狮子头"));
    // A skin the table does not have is the table's error, and shows nothing.
    Dish(99999)->skinBtn->onClick.Invoke();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Logged("Skin 表 key 99999 出错了"));
}

TEST_F(SkinInfoTest, WithoutTheMenuConnectedATapSaysSoOnce) {
    SkinInfoBase* dish = Dish(20001);
    // No handler is set in this test, so both taps find the link empty. The skin's name is still
    // logged at each tap, twice in all, but the missing link is reported once.
    dish->skinBtn->onClick.Invoke();
    dish->skinBtn->onClick.Invoke();
    EXPECT_EQ(Count("SkinLinks.setSkinInfo not connected"), 1);
    EXPECT_EQ(Count("皮肤名字为：家常小炒"), 2);
}

TEST_F(SkinInfoTest, TheSceneSetsTheSkinAndTheLabelVectors) {
    std::vector<Shown> shown;
    SkinLinks::Get().setSkinInfo = [&](engine::Transform* pos, const std::string& name, engine::Vector3 d,
                                       engine::Vector3 r) { shown.push_back({pos, name, d, r}); };
    // The same dish built from data: the fields are matched by name and the three-number arrays
    // become vectors. MySkinCtr has no fields here and only has to be created from its type name.
    engine::SceneObject* tmpl = engine::Template::LoadFromText(R"({"name": "Dish", "transform": {"type": "RectTransform"},
        "components": [{"type": "Image"}, {"type": "Button"}, {"type": "MySkinCtr"},
                       {"type": "SkinInfoBase", "fields": {"skinId": 20004, "deviation": [0, 30, 0], "rotation": [10, 0, 0]}}]})",
                                                            "dish");
    ASSERT_NE(tmpl, nullptr);
    engine::SceneObject* o = engine::Instantiate(tmpl);
    auto* dish = o->GetComponent<SkinInfoBase>();
    ASSERT_NE(dish, nullptr);
    EXPECT_NE(o->GetComponent<MySkinCtr>(), nullptr);
    // The button is found on the instance itself, not on the template it was copied from.
    EXPECT_EQ(dish->skinBtn.get(), o->GetComponent<engine::Button>());
    dish->skinBtn->onClick.Invoke();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "北京烤鸭");
    EXPECT_EQ(shown[0].deviation, engine::Vector3(0, 30, 0));
    EXPECT_EQ(shown[0].rotation, engine::Vector3(10, 0, 0));
}

class SkinRequestTest : public engine::testing::LogTest {
protected:
    // postOverride is static and outlives the test, so it is cleared before the base teardown;
    // otherwise later tests would still post through the throwing function.
    void TearDown() override {
        PlayerNet::postOverride = nullptr;
        LogTest::TearDown();
    }
};

TEST_F(SkinRequestTest, ASkinListThatCannotBeSentIsLoggedAndAnsweredAsFailure) {
    SkinSystem::hasSkin20001 = false;  // process-wide; earlier tests may have set it
    // The exception leaves the post call itself, so both senders must catch it. Everything is
    // decided before they return, which is why no frames are pumped.
    PlayerNet::postOverride = [](const PlayerNet::Message&, std::function<void(PlayerNet::Reply)>) {
        throw std::runtime_error("no transport");
    };
    // Collecting the answers in a list checks their number too: exactly one false, neither silence
    // nor a second call.
    std::vector<bool> answers;
    SkinSystem::Instance().SendMessage_SkinList([&](bool ok) { answers.push_back(ok); });
    bool checked = false;
    // This request has no flag to report failure with, so its callback is not run and hasSkin20001
    // keeps its value.
    SkinSystem::Instance().SendMessage_SkinHas20001([&] { checked = true; });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(checked);
    EXPECT_TRUE(Logged("SendMessage_RankInfo: no transport"));
    EXPECT_TRUE(Logged("SendMessage_SkinHas20001: no transport"));
    EXPECT_FALSE(SkinSystem::hasSkin20001);
}

}  // namespace
