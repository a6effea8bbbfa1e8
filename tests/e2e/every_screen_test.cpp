// Every screen of the client's screen table, opened by name on the booted client through its
// own composition (the menu's screens in the menu, the match's popups over a running match)
// and looked at as a player would see it:
// - every interactive widget and every text it shows lies inside the safe area and the screen;
// - drawn offscreen, every text it shows stands out from what is drawn behind it: the same
//   frame is drawn twice, with the texts and with them made clear, so the pixels a text
//   changes are its own and the second picture holds what lies behind them;
// - no two of its texts run into one another, no picture slot is left an empty white box or
//   drawn as a plain coloured square, and the parts of a popup lie apart and clear of the
//   bottom bar.
// A screen the game fills as soon as it opens it (a dish's detail, a segment's gifts) is
// filled here the same way, with representative data.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Contrast.h"
#include "ScreenChecks.h"
#include "ScreenLook.h"
#include "app/MatchDriver.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "match/MatchPopups.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPPlay.h"
#include "pvp/UIMatchPVPResults.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#include "screens/BottomBar.h"
#include "screens/UIMatchSkinGift.h"
#include "screens/UIMatchSkinInfo.h"
#include "sdk/AdScreens.h"
#include "ui/UIBindEffect.h"

namespace e2e {
namespace {

using engine::Rect;

// The screens that belong to a running match, opened over one; the result screens among them,
// which read what they show from the match that ends.
const std::set<std::string> kInMatch = {"UIMatchGame",   "UIMatchPause", "UIMatchResurrection", "UIMatchResurrectionTip",
                                        "UIMatchGetProp", "UIMatchGift", "UIMatchVictory",      "UIMatchFailure"};

// The dish the screens that show one are filled with.
constexpr int kDish = 20003;

// The screens the game opens only to fill them at once, filled as their openers fill them.
const std::map<std::string, std::function<void(UIBase&)>> kFill = {
    {"UIMatchSkinInfo",
     [](UIBase& s) { dynamic_cast<UIMatchSkinInfo&>(s).SetData(kDish, SkinItem::SkinState::Normal, 0); }},
    {"UIMatchCookBook",
     [](UIBase& s) {
         auto& book = dynamic_cast<UIMatchCookBook&>(s);
         book.skinId = kDish;
         book.SetCookBookImageSize("UI/Texture/Match/CookBook/ms_cookbook_20003");
     }},
    {"UIMatchGetSkin", [](UIBase& s) { dynamic_cast<UIMatchGetSkin&>(s).Show(kDish); }},
    {"UIMatchAscendingSegment",
     [](UIBase& s) {
         engine::OrderedMap<int, int> gifts;
         gifts.Set(10001, 50);
         gifts.Set(10002, 5);
         dynamic_cast<UIMatchAscendingSegment&>(s).ShowInfo(2, gifts);
     }},
    {"UIMatchPlayADV", [](UIBase& s) { dynamic_cast<UIMatchPlayADV&>(s).SetData(1); }},
    {"UIMatchPoorNetwork", [](UIBase& s) { dynamic_cast<UIMatchPoorNetwork&>(s).ShowPoorNerworkTip(); }},
    {"UIMatchGetProp", [](UIBase& s) { dynamic_cast<UIMatchGetProp&>(s).RefreshInterface(0); }},
    {"UIMatchGift", [](UIBase& s) { dynamic_cast<UIMatchGift&>(s).Refresh(1); }},
};

using checks::Seen;

class EveryScreenTest : public ScreenLookTest {
protected:
    // The texts a screen shows (with something to read) and its interactive widgets.
    static std::vector<Seen> Texts(UIBase& screen) { return checks::Texts(screen.Root()); }
    static std::vector<Seen> Widgets(UIBase& screen) {
        std::vector<Seen> seen = Texts(screen);
        for (engine::Selectable* s : screen.Root()->GetComponentsInChildren<engine::Selectable>()) {
            if (!s->enabled()) continue;
            if (auto r = Shown(*s)) seen.push_back({s, *r});
        }
        return seen;
    }

    static std::string PathOf(engine::Component& c, UIBase& screen) { return checks::PathOf(c, screen.Root()); }

    // What lies outside the safe area or the screen, one line each.
    static std::vector<std::string> OutsideSafeArea(UIBase& screen) {
        const Rect safe = Cut(engine::Screen::safeArea(),
                              {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
        std::vector<std::string> out;
        for (const Seen& s : Widgets(screen)) {
            const Rect& r = s.rect;
            if (r.xMin() >= safe.xMin() - 1 && r.yMin() >= safe.yMin() - 1 && r.xMax() <= safe.xMax() + 1 &&
                r.yMax() <= safe.yMax() + 1)
                continue;
            std::ostringstream line;
            line << screen.ClassName() << PathOf(*s.widget, screen) << " at (" << r.xMin() << ", " << r.yMin() << ") - ("
                 << r.xMax() << ", " << r.yMax() << ")";
            out.push_back(line.str());
        }
        return out;
    }

    template <typename Pick, typename Covers>
    static std::vector<std::pair<engine::Image*, Rect>> UncoveredBareImages(UIBase& screen, Pick pick, Covers covers) {
        return checks::UncoveredBareImages(screen.Root(), pick, covers);
    }
    static std::vector<std::string> PlainSquares(UIBase& screen) { return checks::PlainSquares(screen.Root(), screen.ClassName()); }
    static std::vector<std::string> CrossingTexts(UIBase& screen) { return checks::CrossingTexts(screen.Root(), screen.ClassName()); }

    // The white boxes a screen shows with nothing in them: an image without a picture, drawn
    // white, that nothing drawn after it lies on (a picture slot left unfilled; a blank text
    // covers nothing).
    static std::vector<std::string> EmptyBoxes(UIBase& screen) {
        std::vector<std::string> empty;
        const auto pick = [](engine::Image& image, const Rect& r) {
            const engine::Color c = image.color();
            return std::min({c.r, c.g, c.b}) >= 0.97f && c.a * image.canvasRendererAlpha() >= 0.9f && r.width >= 24 &&
                   r.height >= 24;
        };
        const auto covers = [](engine::Graphic& g) {
            auto* t = dynamic_cast<engine::Text*>(&g);
            return !t || t->text().find_first_not_of(" \t\r\n") != std::string::npos;
        };
        for (const auto& [image, r] : UncoveredBareImages(screen, pick, covers)) {
            std::ostringstream line;
            line << screen.ClassName() << PathOf(*image, screen) << " at (" << r.xMin() << ", " << r.yMin() << ") - ("
                 << r.xMax() << ", " << r.yMax() << ")";
            empty.push_back(line.str());
        }
        return empty;
    }

    // Each text of the screen against what is drawn behind it; the texts below the least
    // contrast, one line each.
    std::vector<std::string> FaintTexts(UIBase& screen) {
        // A text a list has scrolled half out of its viewport is left out: its glyphs are cut.
        // So is one fading in or out (an effect's label; a text made translucent on purpose is
        // the template check's).
        // So is a text that an opaque picture drawn after it covers whole: there is nothing
        // of it to read (the "+" badge over an empty count).
        std::vector<Seen> texts = Texts(screen);
        const std::vector<engine::Graphic*> drawn = screen.Root()->GetComponentsInChildren<engine::Graphic>();
        std::erase_if(texts, [&](const Seen& s) {
            if (static_cast<engine::Text*>(s.widget)->color().a < 0.95f) return true;
            const Rect whole = OnScreen(*engine::RectTransform::Of(s.widget->transform()));
            if (s.rect.width < whole.width - 1 || s.rect.height < whole.height - 1) return true;
            const Rect ink = InkBox(*static_cast<engine::Text*>(s.widget), s.rect);
            auto after = std::find(drawn.begin(), drawn.end(), static_cast<engine::Graphic*>(static_cast<engine::Text*>(s.widget)));
            for (auto it = after == drawn.end() ? after : after + 1; it != drawn.end(); ++it) {
                engine::Graphic* g = *it;
                if (dynamic_cast<engine::Text*>(g) || !g->enabled() || g->color().a * g->canvasRendererAlpha() < 0.9f) continue;
                const auto r = Shown(*g);
                if (r && r->xMin() <= ink.xMin() + 1 && r->yMin() <= ink.yMin() + 1 && r->xMax() >= ink.xMax() - 1 &&
                    r->yMax() >= ink.yMax() - 1)
                    return true;
            }
            return false;
        });
        taker->Capture();
        const auto with = taker->Picture();
        // PAIRTABLE_PICTURE_DIR=folder keeps each screen as drawn, to look at.
        if (const char* dir = std::getenv("PAIRTABLE_PICTURE_DIR")) taker->Write(std::string(dir) + "/" + screen.ClassName() + ".png");
        std::vector<engine::Color> colours;
        for (const Seen& s : texts) {
            auto* t = static_cast<engine::Text*>(s.widget);
            colours.push_back(t->color());
            engine::Color clear = t->color();
            clear.a = 0;
            t->SetColor(clear);
        }
        taker->Capture();
        const auto without = taker->Picture();
        for (size_t i = 0; i < texts.size(); ++i) static_cast<engine::Text*>(texts[i].widget)->SetColor(colours[i]);
        std::vector<std::string> faint;
        if (!with || !without) {
            faint.push_back(screen.ClassName() + ": not drawn");
            return faint;
        }
        for (const Seen& s : texts) {
            const double ratio = DrawnContrast(*with, *without, s.rect);
            if (ratio >= kLeastContrast) continue;
            std::ostringstream line;
            line << screen.ClassName() << PathOf(*s.widget, screen) << " \"" << static_cast<engine::Text*>(s.widget)->text()
                 << "\": " << ratio;
            faint.push_back(line.str());
        }
        return faint;
    }

    static Rect InkBox(const engine::Text& text, const Rect& onScreen) { return checks::InkBox(text, onScreen); }

    // The contrast of the text's own pixels (those it changes) against the same pixels
    // without it: the ratio most of its ink reaches (its ninth decile, so anti-aliased edges
    // do not count against it). A text that changes almost nothing has ratio 1.
    static double DrawnContrast(const engine::Texture2D& with, const engine::Texture2D& without, const Rect& r) {
        const int x0 = std::max(0, static_cast<int>(r.xMin())), y0 = std::max(0, static_cast<int>(r.yMin()));
        const int x1 = std::min(with.Width(), static_cast<int>(r.xMax() + 1)),
                  y1 = std::min(with.Height(), static_cast<int>(r.yMax() + 1));
        std::vector<double> ratios;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const engine::Color a = with.GetPixel(x, y), b = without.GetPixel(x, y);
                if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= 8.0f / 255) continue;
                ratios.push_back(ContrastRatio(Luminance(a.r, a.g, a.b), Luminance(b.r, b.g, b.b)));
            }
        if (ratios.size() < 12) return 1;
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() * 9 / 10];
    }

    // Opens the screen as the game does: one it fills at once filled, a popup over the screen
    // it belongs to (which then stays open below it, in `beneath`), the prop popup from a
    // tile of the PVP entry screen.
    UIBase* OpenAsTheGameDoes(const std::string& name, UIBase*& beneath) {
        beneath = nullptr;
        if (name == "UIMatchGetPVPProp") {
            beneath = Open("UIMatchPVPPlay");
            UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
            if (!beneath || !entry) return nullptr;
            // A tile the player owns none of offers its prop for a video.
            for (const auto& tile : entry->pvpPropList)
                if (tile && tile->propCount <= 0 && !tile->isZengsong) {
                    tile->OnPropBGBtnClick();
                    break;
                }
            FramesUntil([] { return UIMatchGetPVPProp::Instance() && UIMatchGetPVPProp::Instance()->curPvpPropUIObj; }, 20);
            Frames(30);
            return UIMatchGetPVPProp::Instance() && UIMatchGetPVPProp::Instance()->curPvpPropUIObj ? UIMatchGetPVPProp::Instance()
                                                                                                    : nullptr;
        }
        // The skin collection's popups open over it.
        if (name == "UIMatchSkinInfo" || name == "UIMatchCookBook" || name == "UIMatchGetSkin") {
            beneath = Open("UIMatchSkin");
            if (!beneath) return nullptr;
        }
        UIBase* screen = Open(name);
        if (auto fill = kFill.find(name); screen && fill != kFill.end()) {
            fill->second(*screen);
            Frames(30);
        }
        return screen;
    }

    // Runs `look` on every screen of the table that opens: first the menu's, then, over a
    // main match, the match's. The names of the screens that did not open come back.
    std::vector<std::string> ForEveryScreen(const std::function<void(UIBase&)>& look) {
        std::vector<std::string> closed;
        const std::vector<std::string> names = ScreenOpeners::Names();
        EXPECT_GT(names.size(), 30u);
        for (const std::string& name : names) {
            if (kInMatch.count(name)) continue;
            UIBase* beneath = nullptr;
            UIBase* screen = OpenAsTheGameDoes(name, beneath);
            if (!screen) {
                closed.push_back(name);
                if (beneath) Close(*beneath);
                continue;
            }
            look(*screen);
            Close(*screen);
            if (beneath) Close(*beneath);
        }
        app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
        EXPECT_TRUE(FramesUntil([&] {
            driver.Observe();
            const auto t = driver.playingFor();
            return t && *t >= 3;
        }));
        for (const std::string& name : names) {
            if (!kInMatch.count(name)) continue;
            UIBase* beneath = nullptr;
            UIBase* screen =
                name == "UIMatchGame" ? UIManager::Instance()->GetUIByType(EUIType::UIMatchGame) : OpenAsTheGameDoes(name, beneath);
            if (!screen) {
                closed.push_back(name);
                continue;
            }
            look(*screen);
            if (name != "UIMatchGame") Close(*screen);
        }
        return closed;
    }

    // Looks at every screen that opens and expects no finding. The matchmaking screen is the
    // one screen that does not stay: with nobody to pair with, it says so and closes.
    void ExpectOnEveryScreen(const std::string& what, const std::function<std::vector<std::string>(UIBase&)>& find) {
        std::vector<std::string> found;
        int looked = 0;
        const std::vector<std::string> closed = ForEveryScreen([&](UIBase& screen) {
            ++looked;
            for (auto& line : find(screen)) found.push_back(line);
        });
        std::string list;
        for (const auto& l : found) list += "\n  " + l;
        EXPECT_TRUE(found.empty()) << found.size() << " " << what << ":" << list;
        EXPECT_EQ(closed, std::vector<std::string>{"UIMatchPVPMarry"});
        EXPECT_GT(looked, 30);
    }

    std::unique_ptr<engine::gfx::PictureTaker> taker;
};

TEST_F(EveryScreenTest, EveryWidgetAndTextOfEveryScreenLiesInsideTheSafeArea) {
    ExpectOnEveryScreen("widgets outside the safe area", [](UIBase& screen) { return OutsideSafeArea(screen); });
}

// Popups whose parts each stand on their own: every named part shown, apart from the others,
// and clear of the bottom bar drawn over the menu's screens.
TEST_F(EveryScreenTest, ThePartsOfAPopupLieApartAndClearOfTheBottomBar) {
    struct Popup {
        std::string name;
        std::vector<std::string> parts;
    };
    auto check = [this](const Popup& popup) {
        UIBase* beneath = nullptr;
        UIBase* screen = OpenAsTheGameDoes(popup.name, beneath);
        ASSERT_TRUE(screen) << popup.name;
        // The bar's parts, when it is drawn over the popup.
        std::vector<Rect> barParts;
        BottomMenu* bar = engine::FindObjectOfType<BottomMenu>();
        ASSERT_TRUE(bar && bar->canvas);
        if (bar->canvas->sortingOrder() > 0)
            for (engine::Graphic* g : bar->sceneObject()->GetComponentsInChildren<engine::Graphic>())
                if (auto r = g->enabled() ? Shown(*g) : std::nullopt) barParts.push_back(*r);
        std::vector<std::pair<std::string, Rect>> seen;
        for (const std::string& part : popup.parts) {
            engine::RectTransform* rt = nullptr;
            for (engine::RectTransform* t : screen->Root()->GetComponentsInChildren<engine::RectTransform>())
                if (t->sceneObject()->name() == part) rt = t;
            ASSERT_TRUE(rt) << popup.name << " has no " << part;
            const auto r = Shown(*rt);
            ASSERT_TRUE(r) << popup.name << "/" << part << " is not shown";
            for (const auto& [other, o] : seen) EXPECT_FALSE(Overlap(*r, o)) << popup.name << ": " << part << " overlaps " << other;
            for (const Rect& b : barParts) EXPECT_FALSE(Overlap(*r, b)) << popup.name << ": " << part << " lies under the bottom bar";
            seen.emplace_back(part, *r);
        }
        Close(*screen);
        if (beneath) Close(*beneath);
    };
    for (const Popup& popup : std::vector<Popup>{
             {"UIMatchCookBook", {"CookBookImage", "PreservationBtn", "CloseBtn"}},
             {"UIMatchSkinInfo", {"MenuBtn", "CloseBtn", "SkinIcon", "SkinName", "SkinInfo", "SkinBtn"}},
             {"UIMatchGetSkin", {"SkinName", "SkinIcon", "GetBtn"}},
             {"UIMatchAscendingSegment", {"SegmentIcon", "gift1Icon", "gift2Icon", "gift1Num", "gift2Num", "confirmBtn"}},
             {"UIMatchPlayADV", {"Title", "middleTips", "propImage", "advBtn", "CloseBtn"}},
             {"UIMatchPoorNetwork", {"Title", "PoorNetworkImage", "Tips"}},
         })
        check(popup);
    // The match's popups, over a running match.
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        const auto t = driver.playingFor();
        return t && *t >= 3;
    }));
    for (const Popup& popup : std::vector<Popup>{
             {"UIMatchResurrectionTip", {"Title", "Description", "Icon", "normalImage", "GiveUpBtn", "TryAgainBtn", "CloseBtn"}},
             {"UIMatchResurrection", {"Title", "Description", "Tips", "Icon", "AdvBtn", "CancelBtn", "CloseBtn"}},
             {"UIMatchGift", {"PropName", "DescriptionOfProp", "GiftImage", "AdvText", "Tips", "AdvBtn", "CancelBtn", "CloseBtn"}},
             {"UIMatchGetProp",
              {"PropName", "DescriptionOfProp", "FoodIcon", "PropIcon", "AdvText", "Tips", "downTips", "AdvBtn", "CancelBtn", "CloseBtn"}},
         })
        check(popup);
}

TEST_F(EveryScreenTest, NoTwoTextsOfAScreenRunIntoOneAnother) {
    ExpectOnEveryScreen("texts running into one another", [](UIBase& screen) { return CrossingTexts(screen); });
}

TEST_F(EveryScreenTest, NoScreenDrawsAnIconAsAPlainSquare) {
    ExpectOnEveryScreen("icons drawn as plain squares", [](UIBase& screen) { return PlainSquares(screen); });
}

TEST_F(EveryScreenTest, NoScreenShowsAnEmptyWhiteBox) {
    ExpectOnEveryScreen("empty white boxes", [](UIBase& screen) { return EmptyBoxes(screen); });
}

// The skin reward popup shows its bound effect from the effect pool over the skin's picture,
// drawn just above the popup's canvas.
TEST_F(EveryScreenTest, TheSkinRewardShowsItsBoundEffectAboveItsCanvas) {
    UIBase* beneath = nullptr;
    UIBase* popup = OpenAsTheGameDoes("UIMatchGetSkin", beneath);
    ASSERT_NE(popup, nullptr);
    Frames(5);
    engine::Transform* icon = popup->Root()->transform()->Find("Window/SkinIcon");
    ASSERT_NE(icon, nullptr);
    auto* bound = icon->GetComponent<UIBindEffect>();
    ASSERT_NE(bound, nullptr);
    engine::SceneObject* effect = bound->EffectObject();
    ASSERT_NE(effect, nullptr) << "the effect pool placed nothing";
    EXPECT_TRUE(effect->activeInHierarchy());
    EXPECT_EQ(effect->transform()->parent(), icon);
    const int canvasOrder = popup->canvas()->sortingOrder();
    const auto renderers = effect->GetComponentsInChildren<engine::Renderer>(true);
    ASSERT_FALSE(renderers.empty());
    for (engine::Renderer* r : renderers) EXPECT_EQ(r->sortingOrder(), canvasOrder + 1) << r->sceneObject()->name();
}

TEST_F(EveryScreenTest, EveryTextOfEveryScreenStandsOutFromWhatIsDrawnBehindIt) {
    taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    ExpectOnEveryScreen("texts hard to read", [this](UIBase& screen) { return FaintTexts(screen); });
}

}  // namespace
}  // namespace e2e
