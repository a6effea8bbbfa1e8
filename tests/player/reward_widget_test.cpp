// The reward widget's two layouts.
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "player/RewardObj.h"
#include "tables/CSVTables.h"
#include "tests/support/RuntimeTest.h"

namespace {

// Builds the widget's object tree in code and assigns the parts that SetReward writes to.
class RewardWidgetTest : public engine::testing::RuntimeTest {
protected:
    engine::SceneObject* Child(const std::string& name, engine::Transform* parent) {
        auto* o = engine::SceneObject::Create(name, parent);
        engine::EnsureRectTransform(o);
        return o;
    }
    RewardObj* Make() {
        auto* root = Child("Reward", nullptr);
        root->AddComponent<engine::Image>();
        auto* widget = root->AddComponent<RewardObj>();
        widget->icon = Child("icon", root->transform())->AddComponent<engine::Image>();
        widget->kuang = Child("kuang", root->transform())->AddComponent<engine::Image>();
        widget->numText = Child("num", root->transform())->AddComponent<engine::Text>();
        widget->infoText = Child("info", root->transform())->AddComponent<engine::Text>();
        auto* box = Child("box", root->transform());
        // The box and the frame start hidden, so finding them active later proves that SetReward
        // switched them on.
        box->SetActive(false);
        widget->infoText2 = Child("info2", box->transform())->AddComponent<engine::Text>();
        widget->kuang->sceneObject()->SetActive(false);
        return widget;
    }
};

TEST_F(RewardWidgetTest, PopupAndTrackLayouts) {
    auto gold = CSVItem::GetItem(10001);
    ASSERT_TRUE(gold);
    // One row per combination of count and textType. With textType 2 the second info text shows
    // the name for a single item and the number otherwise, as "5" for 5. With textType 1 that text
    // stays empty and numText shows the number, but only above one: 3 gives "3", 1 hides it.
    struct Case {
        int num, textType;
        std::string info2, num_text;
        bool numShown, popupLayout;
    };
    for (const Case& c : {Case{1, 2, "<size=30>金币</size>", "", false, true}, Case{5, 2, "5", "", false, true},
                          Case{1, 1, "", "", false, false}, Case{3, 1, "", "3", true, false}}) {
        // A new widget for each row, because SetReward changes active states and sizes that would
        // carry over.
        auto* w = Make();
        w->SetReward(*gold, c.num, "金币", c.textType, nullptr);
        EXPECT_EQ(w->infoText2->text(), c.info2) << c.num << "/" << c.textType;
        EXPECT_EQ(w->numText->text(), c.num_text);
        EXPECT_EQ(w->numText->sceneObject()->activeSelf(), c.numShown);
        EXPECT_EQ(w->kuang->sceneObject()->activeSelf(), c.popupLayout);
        // The popup layout switches the parent box, not the text object itself, so the check goes
        // to the parent.
        EXPECT_EQ(w->infoText2->sceneObject()->parent()->activeSelf(), c.popupLayout);
        if (c.popupLayout) {
            EXPECT_EQ(engine::RectTransform::Of(w->icon->transform())->sizeDelta().x, 154);
            // The popup layout also turns off the image on the widget's root object.
            EXPECT_FALSE(w->GetComponent<engine::Image>()->enabled());
        }
        EXPECT_EQ(w->rewardID, 10001);
    }
    auto diamond = CSVItem::GetItem(10002);
    ASSERT_TRUE(diamond);
    auto* w = Make();
    // Hidden beforehand, so the check below shows that SetReward turns it back on.
    w->infoText->sceneObject()->SetActive(false);
    w->SetReward(*diamond, 3, "", 1, nullptr);
    EXPECT_TRUE(w->infoText->sceneObject()->activeSelf());
    // The icon is 54 wide here, against 154 in the popup layout above.
    EXPECT_EQ(engine::RectTransform::Of(w->icon->transform())->sizeDelta().x, 54);
    Frames(5);  // let the icon loads finish
}

}  // namespace
