// The main menu's top bar as the player sees it: gold, trophy score and diamonds, each its
// count beside its own picture, in a row of their own, clear of the title, the portrait, the
// date lines and the side buttons.
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "screens/UIMatchMain.h"

namespace e2e {
namespace {

using engine::Rect;

// Puts known amounts into the player's data, lets the menu run a few frames, and then measures
// where each count ended up on the screen. Each count is checked for its text, its visibility and
// its room, then against the counts before it, the menu's other elements and its own picture. The
// collected boxes are compared last, to show that the three stand in one row.
class MenuTopBarTest : public ScreenLookTest {};

TEST_F(MenuTopBarTest, EachCurrencyShowsItsCountBesideItsPictureClearOfTheRestOfTheMenu) {
    PlayeData& p = PlayeData::Instance();
    // Three different amounts, so a count wired to the wrong label fails the text check.
    p.gold = 1234;
    p.pvpScore = 560;
    p.diamond = 78;
    // Nothing here asks the menu to refresh; it has to pick up the new amounts by itself within
    // these frames.
    Frames(5);
    UIMatchMain* menu = UIMatchMain::Instance();
    ASSERT_TRUE(menu && menu->Root());
    struct Currency {
        const char* what;
        engine::Text* text;
        const char* shows;
    };
    const std::vector<Currency> currencies = {
        {"gold", menu->MoneyText.get(), "1234"}, {"trophies", menu->ScoreText.get(), "560"}, {"diamonds", menu->DiamondText.get(), "78"}};
    using Named = std::pair<const char*, engine::Transform*>;
    // Turns references to different widget types into plain transforms. An unset one becomes null
    // and is passed over in the overlap check, whereas an unset currency text fails the test.
    auto at = [](const auto& ref) -> engine::Transform* { return ref ? ref->transform() : nullptr; };
    const std::vector<Named> others = {Named{"title picture", at(menu->Title)},
                                       Named{"portrait", at(menu->HeadPhoto)},
                                       Named{"date", at(menu->TitleTime)},
                                       Named{"reset countdown", at(menu->ResetCountdown)},
                                       Named{"title line", at(menu->TitleText)},
                                       Named{"settings button", at(menu->SettingBtn)},
                                       Named{"ranking button", at(menu->RankBtn)}};
    // Cutting the safe area to the screen keeps the limits on the screen even if the reported area
    // is larger.
    const Rect safe = Cut(engine::Screen::safeArea(),
                          {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});

    std::vector<Rect> boxes;
    for (const Currency& c : currencies) {
        ASSERT_TRUE(c.text) << c.what;
        EXPECT_EQ(c.text->text(), c.shows) << c.what;
        // Shown only answers whether the text is visible; the measurements below use its full box.
        const auto shown = Shown(*c.text);
        ASSERT_TRUE(shown) << c.what << " is not shown";
        const Rect r = RectOf(*c.text);
        EXPECT_TRUE(r.xMin() >= safe.xMin() - 1 && r.xMax() <= safe.xMax() + 1 && r.yMin() >= safe.yMin() - 1 &&
                    r.yMax() <= safe.yMax() + 1)
            << c.what << " leaves the safe area";
        // The box must be as wide as the text wants, less one pixel: text that wants 80 passes in
        // 79 and fails in 78.
        EXPECT_GE(r.width + 1, c.text->preferredWidth()) << c.what << " is cut";
        for (const Rect& b : boxes) EXPECT_FALSE(Overlap(r, b)) << c.what << " overlaps another currency";
        for (auto [name, o] : others) {
            // Elements that are hidden at the moment cannot be covered, so only active ones count.
            if (o && o->sceneObject()->activeInHierarchy()) {
                EXPECT_FALSE(Overlap(r, OnScreen(*engine::RectTransform::Of(o)))) << c.what << " lies over the " << name;
            }
        }
        // Added after the overlap loop, or the box would be compared with itself; this way each
        // pair is compared once.
        boxes.push_back(r);

        // Its picture: a shown image with a picture beside it in its box, left of the count.
        engine::Image* icon = nullptr;
        // The search starts at the count's parent, whose own image is the box's background and not
        // the icon, so it is skipped. If several images remain, the last one is taken.
        for (engine::Image* i : c.text->sceneObject()->parent()->GetComponentsInChildren<engine::Image>())
            if (i->sprite() && i->sceneObject() != c.text->sceneObject()->parent()) icon = i;
        ASSERT_TRUE(icon) << c.what << " has no picture beside it";
        ASSERT_TRUE(Shown(*icon)) << c.what << "'s picture is not shown";
        const Rect ir = RectOf(*icon);
        EXPECT_FALSE(Overlap(ir, r)) << c.what << "'s picture lies under its count";
        EXPECT_LT(ir.center().x, r.center().x) << c.what << "'s picture is not before its count";
        // The picture's centre only has to fall within the count's height: for a count from 100 to
        // 140, a centre at 125 passes and one at 145 fails.
        EXPECT_TRUE(ir.center().y > r.yMin() && ir.center().y < r.yMax()) << c.what << "'s picture is not on its row";
    }
    // One row: the three at one height.
    for (const Rect& b : boxes) EXPECT_NEAR(b.center().y, boxes[0].center().y, 1.0f);
}

}  // namespace
}  // namespace e2e
