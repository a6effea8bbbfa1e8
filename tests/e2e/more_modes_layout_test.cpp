// The more-modes list as the player first sees it: below its caption and back button, its
// first card whole at the top, every new-mode badge inside the list's viewport; on each card
// the buttons it shows lie apart and clear of the mode's name.
#include <string>
#include <utility>
#include <vector>

#include "ScreenLook.h"
#include "engine/ui/Selectable.h"
#include "screens/UIMatchMoreMode.h"

namespace e2e {
namespace {

// Each test opens the more-modes screen afresh and works on screen rectangles. The children of the
// list's content are walked in order, and a child counts as a card only if it is active and
// carries a MatchModeObj. The first test measures against the content's parent, the window the
// list is seen through; the second compares the rectangles within one card with each other.
class MoreModesLayoutTest : public ScreenLookTest {
protected:
    // Both sides must be strictly positive, so rectangles that merely share an edge do not count
    // as overlapping.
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
        // First in child order, which the checks after the loop expect to be the topmost card.
        if (!first) first = card;
        if (card->isNewObj && card->isNewObj->activeInHierarchy()) {
            ++badges;
            const engine::Rect badge = OnScreen(*engine::RectTransform::Of(card->isNewObj->transform()));
            const engine::Rect seen = Cut(badge, viewport);
            // The two areas agree only if nothing of the badge is cut off. The tolerance is one
            // square pixel: a 40 by 40 badge with a one-pixel strip hidden loses 40 and fails.
            EXPECT_NEAR(seen.width * seen.height, badge.width * badge.height, 1.0f)
                << o->name() << ": the new-mode badge is cut by the list's mask";
        }
    }
    ASSERT_NE(first, nullptr) << "the screen made no cards";
    EXPECT_EQ(badges, 1) << "the western-food card carries the one new-mode badge";
    const engine::Rect card = OnScreen(*engine::RectTransform::Of(first->transform()));
    // The y axis points up, so yMax is the top edge. With the viewport's top at 1000, this line
    // and the next accept a card top from 960 to 1000.5.
    EXPECT_LE(card.yMax(), viewport.yMax() + 0.5f) << "the first card starts partly scrolled out";
    EXPECT_GE(card.yMax(), viewport.yMax() - 40) << "the list does not start at its first card";
}

TEST_F(MoreModesLayoutTest, EachCardsButtonsLieApartAndClearOfItsName) {
    auto* more = static_cast<UIMatchMoreMode*>(Open("UIMatchMoreMode"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->Content);
    int cards = 0;
    for (int i = 0; i < more->Content->childCount(); ++i) {
        engine::SceneObject* o = more->Content->GetChild(i)->sceneObject();
        auto* card = o->GetComponent<MatchModeObj>();
        if (!card || !o->activeSelf()) continue;
        ++cards;
        std::vector<std::pair<std::string, engine::Rect>> shown;
        // A card need not have all five buttons, so null and hidden ones are left out before
        // comparing.
        for (auto* b : {card->playBtn.get(), card->freePlayBtn.get(), card->UnlockBtn.get(), card->rankingListBtn.get(), card->tipsBtn.get()})
            if (b && b->sceneObject()->activeInHierarchy()) shown.emplace_back(b->sceneObject()->name(), OnScreen(*engine::RectTransform::Of(b->transform())));
        // Starting b at a + 1 takes each pair once and never sets a button against itself.
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(Overlap(shown[a].second, shown[b].second)) << o->name() << ": " << shown[a].first << " and " << shown[b].first << " overlap";
        // The name's lines, centred in its box.
        ASSERT_TRUE(card->title);
        const engine::Rect box = OnScreen(*engine::RectTransform::Of(card->title->transform()));
        // The text may be smaller than its box, and a button may lie over the empty part. In a 300
        // wide box, a 180 wide name counts from 60 to 240.
        const float w = std::min(box.width, card->title->preferredWidth()), h = std::min(box.height, card->title->preferredHeight());
        const engine::Rect name{box.center().x - w / 2, box.center().y - h / 2, w, h};
        for (const auto& [button, r] : shown) EXPECT_FALSE(Overlap(name, r)) << o->name() << ": " << button << " covers the mode's name";
    }
    // Without this a list with no cards would pass, as the loop would check nothing.
    EXPECT_GE(cards, 4);
}

}  // namespace
}  // namespace e2e
