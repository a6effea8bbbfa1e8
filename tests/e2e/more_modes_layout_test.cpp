// The more-modes list as the player first sees it: below its caption and back button, its
// first card whole at the top, every new-mode badge inside the list's viewport.
#include "ScreenLook.h"
#include "screens/UIMatchMoreMode.h"

namespace e2e {
namespace {

class MoreModesLayoutTest : public ScreenLookTest {
protected:
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) { return Cut(a, b).width > 0 && Cut(a, b).height > 0; }
};

TEST_F(MoreModesLayoutTest, TheListStartsAtItsFirstCardBelowTheCaptionWithItsBadgesWhole) {
    auto* more = static_cast<UIMatchMoreMode*>(Open("UIMatchMoreMode"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->Content && more->Content->parent() && more->Root());
    auto* viewportRect = engine::RectTransform::Of(more->Content->parent());
    ASSERT_NE(viewportRect, nullptr);
    const engine::Rect viewport = OnScreen(*viewportRect);

    for (const char* name : {"Caption", "Backbtn"}) {
        engine::Transform* t = more->Root()->transform()->Find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(Overlap(viewport, OnScreen(*engine::RectTransform::Of(t)))) << "the list reaches over " << name;
    }

    engine::Transform* content = more->Content.get();
    MatchModeObj* first = nullptr;
    int badges = 0;
    for (int i = 0; i < content->childCount(); ++i) {
        engine::SceneObject* o = content->GetChild(i)->sceneObject();
        auto* card = o->GetComponent<MatchModeObj>();
        if (!card || !o->activeSelf()) continue;
        if (!first) first = card;
        if (card->isNewObj && card->isNewObj->activeInHierarchy()) {
            ++badges;
            const engine::Rect badge = OnScreen(*engine::RectTransform::Of(card->isNewObj->transform()));
            const engine::Rect seen = Cut(badge, viewport);
            EXPECT_NEAR(seen.width * seen.height, badge.width * badge.height, 1.0f)
                << o->name() << ": the new-mode badge is cut by the list's mask";
        }
    }
    ASSERT_NE(first, nullptr) << "the screen made no cards";
    EXPECT_EQ(badges, 1) << "the western-food card carries the one new-mode badge";
    const engine::Rect card = OnScreen(*engine::RectTransform::Of(first->transform()));
    EXPECT_LE(card.yMax(), viewport.yMax() + 0.5f) << "the first card starts partly scrolled out";
    EXPECT_GE(card.yMax(), viewport.yMax() - 40) << "the list does not start at its first card";
}

}  // namespace
}  // namespace e2e
