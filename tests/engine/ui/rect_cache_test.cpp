// Rects and their world boxes are cached: after any change they depend on, what is read
// (and what a raycast hits) equals what the same tree gives when built with that change
// from the start, before anything was read.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class RectCacheTest : public engine::testing::UiTest {
protected:
    // A panel with a stretched item, and a small image tied to the item's lower left
    // corner; beside them another panel.
    struct Tree {
        RectTransform* panel;
        RectTransform* item;
        RectTransform* leaf;
        RectTransform* other;
    };

    static Tree Build() {
        Canvas* canvas = MakeCanvas("Canvas");
        Tree t;
        t.panel = MakeRect("Panel", canvas, {-100, 200}, {300, 200});
        t.item = MakeRect("Item", t.panel);
        t.item->SetAnchorMin({0, 0});
        t.item->SetAnchorMax({1, 1});
        t.item->SetSizeDelta({-20, -20});
        t.leaf = MakeWidget<Image>("Leaf", t.item)->rectTransform();
        t.leaf->SetAnchorMin({0, 0});
        t.leaf->SetAnchorMax({0, 0});
        t.leaf->SetPivot({0, 0});
        t.leaf->SetSizeDelta({40, 30});
        t.leaf->SetAnchoredPosition({10, 5});
        t.other = MakeRect("Other", canvas, {150, -250}, {120, 120});
        return t;
    }

    struct Seen {
        std::array<Vector3, 4> corners;
        Rect rect;
        std::string hit;  // the topmost object at the leaf's centre
    };

    static Seen Look(const Tree& t) {
        Seen s;
        s.corners = t.leaf->GetWorldCorners();
        s.rect = t.leaf->rect();
        const Vector3 centre = (s.corners[0] + s.corners[2]) * 0.5f;
        auto hits = EventSystem::RaycastAll({centre.x, centre.y});
        s.hit = hits.empty() ? "" : hits.front().gameObject->name();
        return s;
    }

    // Builds the tree, reads it first when `readFirst`, applies `change`, reads it again.
    Seen Run(const std::function<void(Tree&)>& change, bool readFirst) {
        Runtime::Reset();
        Tree t = Build();
        if (readFirst) Look(t);
        change(t);
        Seen s = Look(t);
        Runtime::Reset();
        return s;
    }

    static void ExpectSame(const std::array<Vector3, 4>& a, const std::array<Vector3, 4>& b, const char* what) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(a[i].x, b[i].x) << what << " corner " << i;
            EXPECT_FLOAT_EQ(a[i].y, b[i].y) << what << " corner " << i;
            EXPECT_FLOAT_EQ(a[i].z, b[i].z) << what << " corner " << i;
        }
    }
};

TEST_F(RectCacheTest, EveryChangeTheRectDependsOnReachesWhatIsReadAfterwards) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        bool moves = true;  // the leaf's box changes (otherwise only what the raycast hits)
    };
    const Case cases[] = {
        {"panel position", [](Tree& t) { t.panel->SetLocalPosition({30, -40, 0}); }},
        {"item anchored position", [](Tree& t) { t.item->SetAnchoredPosition({25, 15}); }},
        {"panel size", [](Tree& t) { t.panel->SetSizeDelta({400, 260}); }},
        {"item anchors", [](Tree& t) { t.item->SetAnchorMin({0.3f, 0.2f}); }},
        {"panel pivot", [](Tree& t) { t.panel->SetPivot({0, 0}); }},
        {"panel scale", [](Tree& t) { t.panel->SetLocalScale({1.5f, 0.5f, 1}); }},
        {"panel rotation", [](Tree& t) { t.panel->SetLocalRotation(Quaternion::Euler(0, 0, 30)); }},
        {"item parent", [](Tree& t) { t.item->SetParent(t.other, false); }},
        {"moved while inactive",
         [](Tree& t) {
             t.panel->sceneObject()->SetActive(false);
             t.panel->SetLocalPosition({-60, 80, 0});
             t.panel->sceneObject()->SetActive(true);
         }},
        {"leaf image disabled", [](Tree& t) { t.leaf->GetComponent<Image>()->SetEnabled(false); }, false},
    };
    const Seen unchanged = Run([](Tree&) {}, false);
    ASSERT_EQ(unchanged.hit, "Leaf");
    for (const Case& c : cases) {
        const Seen stale = Run(c.change, true);
        const Seen fresh = Run(c.change, false);
        ExpectSame(stale.corners, fresh.corners, c.what);
        EXPECT_FLOAT_EQ(stale.rect.width, fresh.rect.width) << c.what;
        EXPECT_FLOAT_EQ(stale.rect.height, fresh.rect.height) << c.what;
        EXPECT_EQ(stale.hit, fresh.hit) << c.what;
        if (c.moves) {
            EXPECT_NE(stale.corners[0].x + 1000 * stale.corners[0].y + stale.corners[2].x,
                      unchanged.corners[0].x + 1000 * unchanged.corners[0].y + unchanged.corners[2].x)
                << c.what << ": the change should move the leaf";
        } else {
            EXPECT_NE(stale.hit, unchanged.hit) << c.what;
        }
    }
}

}  // namespace
