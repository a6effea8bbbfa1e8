// The PVP entry screen's prop tiles as the player sees them once the screen has read its
// counts: every tile whole, apart from the others of its column, between its column's caption
// and the play buttons, and its picture drawn as a shape rather than a filled square; the
// rules overlay on a panel of its own.
#include <cstdlib>
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/render/Screen.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "pvp/UIMatchPVPPlay.h"

namespace e2e {
namespace {

using engine::Rect;

class PvpEntryLayoutTest : public ScreenLookTest {
protected:

    UIMatchPVPPlay* OpenEntry() {
        UIManager::Instance()->OpenUIAsync<UIMatchPVPPlay>();
        EXPECT_TRUE(FramesUntil([] {
            UIMatchPVPPlay* s = UIMatchPVPPlay::Instance();
            return s && s->loading && !s->loading->sceneObject()->activeInHierarchy();
        }));
        Frames(5);
        return UIMatchPVPPlay::Instance();
    }
};

TEST_F(PvpEntryLayoutTest, EveryTileIsWholeBetweenItsCaptionAndThePlayButtons) {
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_TRUE(entry && entry->Playbtn && entry->teamPlayBtn && entry->leftTipsBtn && entry->rightTipsBtn);
    const Rect screen{0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    const std::vector<std::pair<std::string, Rect>> others = {{"the match button", RectOf(*entry->Playbtn)},
                                                              {"the friend button", RectOf(*entry->teamPlayBtn)},
                                                              {"the left caption", RectOf(*entry->leftTipsBtn)},
                                                              {"the right caption", RectOf(*entry->rightTipsBtn)}};
    std::vector<std::pair<std::string, Rect>> tiles;
    for (const auto& ref : entry->pvpPropList) {
        ASSERT_TRUE(ref && ref->propBGBtn);
        if (!ref->sceneObject()->activeInHierarchy()) continue;
        const std::string name = ref->propName ? ref->propName->text() : ref->sceneObject()->name();
        const Rect r = RectOf(*ref->propBGBtn);
        EXPECT_TRUE(r.xMin() >= screen.xMin() - 1 && r.xMax() <= screen.xMax() + 1 && r.yMin() >= screen.yMin() - 1 &&
                    r.yMax() <= screen.yMax() + 1)
            << name << " leaves the screen";
        for (const auto& [what, o] : others) EXPECT_FALSE(Overlap(r, o)) << name << " lies under " << what;
        for (const auto& [other, o] : tiles) EXPECT_FALSE(Overlap(r, o)) << name << " overlaps " << other;
        tiles.emplace_back(name, r);
    }
    EXPECT_EQ(tiles.size(), 11u);
}

TEST_F(PvpEntryLayoutTest, EachTilePictureIsAShapeOfItsOwn) {
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_TRUE(entry);
    std::vector<engine::Color> middles;
    for (const auto& ref : entry->pvpPropList) {
        ASSERT_TRUE(ref && ref->propImage);
        const auto& sprite = ref->propImage->sprite();
        ASSERT_TRUE(sprite && sprite->GetTexture()) << ref->curIconName << " has no picture";
        const engine::Texture2D& tex = *sprite->GetTexture();
        // A shape on a clear ground: its corners clear, something drawn in its middle region.
        for (auto [x, y] : {std::pair{0, 0}, {tex.Width() - 1, 0}, {0, tex.Height() - 1}, {tex.Width() - 1, tex.Height() - 1}})
            EXPECT_LT(tex.GetPixel(x, y).a, 0.1f) << ref->curIconName << " is a filled square";
        engine::Color drawn{0, 0, 0, 0};
        for (int y = tex.Height() / 4; y < tex.Height() * 3 / 4 && drawn.a < 0.9f; ++y)
            for (int x = tex.Width() / 4; x < tex.Width() * 3 / 4 && drawn.a < 0.9f; ++x) drawn = tex.GetPixel(x, y);
        EXPECT_GE(drawn.a, 0.9f) << ref->curIconName << " draws nothing in its middle";
        for (const engine::Color& c : middles)
            EXPECT_TRUE(Differs(c, drawn)) << ref->curIconName << " has the colour of another tile's picture";
        middles.push_back(drawn);
    }
    EXPECT_EQ(middles.size(), 11u);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The rules overlay ("?") reads on a panel of its own, in the game's 9:16 window and in a wide
// one: every line of the rules and its 返回 lie on the panel behind them, not on the dimmed
// screen, and 返回 stays off the play buttons under the dim. PAIRTABLE_PICTURE_DIR=folder
// keeps its pictures.
TEST_F(PvpEntryLayoutTest, TheRulesOverlayShowsItsLinesOnAPanel) {
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_TRUE(entry && entry->UpTipsBtn && entry->tipsMaskBG && entry->explainContent);
    entry->UpTipsBtn->onClick.Invoke();
    Frames(5);
    ASSERT_TRUE(entry->tipsMaskBG->activeInHierarchy());
    auto* layout = entry->explainContent->GetComponent<engine::VerticalLayoutGroup>();
    EXPECT_TRUE(layout && layout->enabled()) << "the lines' layout is on again after the frame they were set in";
    engine::Transform* panel = entry->tipsMaskBG->transform()->Find("explainPanel");
    engine::Transform* back = entry->tipsMaskBG->transform()->Find("TipsBackBtn");
    ASSERT_NE(panel, nullptr) << "the rules have no panel behind them";
    ASSERT_NE(back, nullptr);
    auto* face = panel->GetComponent<engine::Image>();
    ASSERT_TRUE(face && face->enabled() && face->color().a > 0.9f);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
        engine::Screen::SetResolution(w, h);
        Frames(5);
        const std::string window = std::to_string(w) + "x" + std::to_string(h);
        const Rect onPanel = OnScreen(*engine::RectTransform::Of(panel));
        int lines = 0;
        for (engine::Text* t : entry->explainContent->GetComponentsInChildren<engine::Text>()) {
            if (t->text().empty()) continue;
            ++lines;
            EXPECT_TRUE(Inside(RectOf(*t), onPanel)) << window << ": \"" << t->text() << "\" lies off the panel";
        }
        EXPECT_GT(lines, 0) << window;
        const Rect backAt = OnScreen(*engine::RectTransform::Of(back));
        EXPECT_TRUE(Inside(backAt, onPanel)) << window << ": 返回 lies off the panel";
        for (engine::Button* b : {entry->Playbtn.get(), entry->teamPlayBtn.get()})
            EXPECT_FALSE(b && Overlap(backAt, RectOf(*b))) << window << ": 返回 lies over " << b->sceneObject()->name();
        if (const char* dir = std::getenv("PAIRTABLE_PICTURE_DIR"))
            if (auto taker = engine::gfx::PictureTaker::Create()) {
                taker->Capture();
                taker->Write(std::string(dir) + "/UIMatchPVPPlay-rules-" + window + ".png");
            }
    }
}

}  // namespace
}  // namespace e2e
