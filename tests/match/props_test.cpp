// The five assist props: the shared use flow (guards, count, video allowance, the duel
// record and booster block), the grant, the pair picking, and the timed effects driven
// through the fixed step.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "MatchFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "match/HighlightEffect.h"
#include "match/PropType.h"
#include "tables/CSVTables.h"

namespace matchtest {
namespace {

using engine::Vector3;

// A HUD that keeps the grant tips' callbacks until the test lets them rise.
struct PropHud : RecordingHud {
    // Callbacks stay in the order their tips were asked for. Nothing runs them but a test, so a
    // grant made through this HUD stays uncounted until the test calls its entry.
    std::vector<std::function<void()>> risen;
    void GetPropTipShow(const std::string&, int, std::function<void()> done) override { risen.push_back(done); }
};

class PropsTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // Replaces the HUD after the base set-up, so this one stays in place. The typed handle
        // shares the object with the services, which lets tests read what the controller did to
        // it.
        propHud = std::make_shared<PropHud>();
        MatchServices::Instance().hud = propHud;
        MatchServices::Instance().openGetProp = [this](int p) { getPropOpened.push_back(p); };
    }
    void TearDown() override {
        // The mode is static and outlives the fixture's controller. A test that ends in a duel
        // would otherwise hand PVPMode to the next test.
        MatchGameController::gameType = GameType::None;
        MatchTest::TearDown();
    }
    // Uses the grant numbering of PropCase, which is also what the refreshed buttons report. Every
    // number other than 1 to 4 lands on henshin.
    void Use(int grant) {
        switch (grant) {
            case 1: game->FrozenPropClick(); break;
            case 2: game->JumpPropClick(); break;
            case 3: game->AutoFlyInPropClick(); break;
            case 4: game->GlowPropClick(); break;
            default: game->HenshinPropClick(); break;
        }
    }

    std::shared_ptr<PropHud> propHud;
    std::vector<int> getPropOpened;
};

// One row per prop. The pointers to members let a single loop body read and write the right
// counters, as in game->*p.count, so the five props are held to the same steps.
struct PropCase {
    const char* name;
    int MatchGameController::*count;
    int MatchGameController::*video;
    // The popup is given this value as an int, while the button refresh carries the grant number
    // below; the two must not be swapped in the expectations.
    PropType type;
    int grant;
    // True when a duel lets the prop be used at a count of 0, which then goes to -1. The freeze is
    // the one row where the duel leaves the count at 0.
    bool pvpExempt;
};

const PropCase kProps[] = {
    {"freeze", &MatchGameController::frozenItemNum,
     &MatchGameController::isAdvGetFrozenProp, PropType::FrozenProp, 1, false},
    {"jump", &MatchGameController::jumpItemNum,
     &MatchGameController::isAdvGetJumpProp, PropType::JumpProp, 2, true},
    {"autofly", &MatchGameController::autoFlyInItemNum,
     &MatchGameController::isAdvGetAutoFlyProp, PropType::AutoFlyInProp, 3, true},
    {"glow", &MatchGameController::glowPropItemNum,
     &MatchGameController::isAdvGetGlowProp, PropType::GlowProp, 4, true},
    {"henshin", &MatchGameController::henshinItemNum,
     &MatchGameController::isAdvGetHenshinProp, PropType::HenshinProp, 5, true},
};

TEST_F(PropsTest, EveryPropsUseFlowSpendsOnlyWhatItMay) {
    // Glow puts this material on the objects it does not pick, so it has to exist before the loop
    // reaches the glow row.
    game->grayMaterial = std::make_shared<engine::Material>();
    const int limit = CSVGame_config::GetGame_config(1)->adv_getprop_num();
    for (const PropCase& p : kProps) {
        SCOPED_TRACE(p.name);
        MatchGameController::gameType = GameType::Main;
        // The first use of each row must meet a bare table. The refusal shows as no popup, which
        // also relies on getPropOpened being cleared at the end of the row before.
        game->activeObjectsList.clear();
        Use(p.grant);  // an empty table refuses the use
        EXPECT_TRUE(getPropOpened.empty());
        Table(4);
        // Empty count: the get-prop popup while video grants are left, nothing after.
        game->*p.count = 0;
        // One below the limit is the last value that still opens the popup; at the limit itself
        // the next use opens nothing, so the list keeps its single entry.
        game->*p.video = limit - 1;
        Use(p.grant);
        EXPECT_EQ(getPropOpened, std::vector<int>{static_cast<int>(p.type)});
        game->*p.video = limit;
        Use(p.grant);
        EXPECT_EQ(getPropOpened.size(), 1u);
        EXPECT_EQ(game->*p.count, 0);
        // A held prop is spent once; a second use while it runs spends nothing more
        // (the auto fly-in lengthens its window and spends again).
        game->*p.count = 2;
        // Earlier uses in this row may have refreshed buttons too. Clearing here makes the
        // comparison below cover this one use.
        propHud->refreshedButtons.clear();
        Use(p.grant);
        EXPECT_EQ(game->*p.count, 1);
        EXPECT_EQ(propHud->refreshedButtons, std::vector<int>{p.grant});
        Use(p.grant);
        // The count runs 2, 1, 1 for a prop that ignores a use while it is active, and 2, 1, 0 for
        // the auto fly-in, whose second use is paid for as well.
        EXPECT_EQ(game->*p.count, p.type == PropType::AutoFlyInProp ? 0 : 1);
        Seconds(25);  // every effect over
        // In a duel an empty count is used all the same, except the freeze.
        MatchGameController::gameType = GameType::PVPMode;
        game->*p.count = 0;
        Use(p.grant);
        EXPECT_EQ(game->*p.count, p.pvpExempt ? -1 : 0);
        Seconds(25);
        getPropOpened.clear();
        // The pairs are removed and a frame is run before the next row, which starts by checking
        // an empty table and then lays its own four pairs.
        game->DeletePairs();
        Frames(1);
    }
}

TEST_F(PropsTest, DuelRecordAndBoosterBlock) {
    auto& s = MatchServices::Instance();
    // Each entry is what the duel update carried: pairs left, then pairs cleared.
    std::vector<std::pair<int, int>> updates;
    std::vector<int> notices;
    s.pvpSendUpdateAndAction = [&](int left, int cleared, std::function<void(int)>) { updates.emplace_back(left, cleared); };
    s.pvpCaughtPropNotice = [&](int p) { notices.push_back(p); };
    MatchGameController::gameType = GameType::PVPMode;
    Table(6);
    // Pairs left are the generated ones less the score, so 10 and 4 make every update in this test
    // read {6, 4}.
    game->pairGenNumber = 10;
    game->levelScore = 4;
    game->jumpItemNum = game->glowPropItemNum = game->frozenItemNum = 1;
    game->JumpPropClick();
    game->FrozenPropClick();  // never recorded
    game->boosterInvaliding = true;
    game->GlowPropClick();  // caught: recorded and spent, no effect
    // Names are appended in order of use, each closed by a semicolon. The freeze came between
    // these two and left neither a name nor an update.
    EXPECT_EQ(s.pvpUsePropData, "JumpProp;GlowProp;");
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{6, 4}, {6, 4}}));
    // Jump and glow both count as uses, but only jump took effect. The caught glow moves to the
    // intercepted count, and its item is still gone.
    EXPECT_EQ(game->useNum_zhuxiao, 2);
    EXPECT_EQ(game->successUseNum_zhuxiao, 1);
    EXPECT_EQ(game->successfullyInterceptedNum2, 1);
    EXPECT_EQ(game->glowPropItemNum, 0);
    EXPECT_FALSE(game->glowing);
    EXPECT_EQ(propHud->tipTexts.size(), 1u);
    // The opponent's uses count; only the player's block catches them.
    game->Player2UseJumpProp();
    // Set after the opponent's jump, so that one goes through. Of the three uses counted, glow and
    // henshin are caught, and their notices 1009 and 1006 arrive in that order.
    game->boosterInvaliding2 = true;
    game->Player2UseGlowProp();
    game->Player2UseHenshinProp();
    EXPECT_EQ(game->player2UseNum_zhuxiao, 3);
    EXPECT_EQ(game->successfullyInterceptedNum, 2);
    EXPECT_EQ(notices, (std::vector<int>{1009, 1006}));
    // A robot duel records nothing.
    s.pvpUsePropData.clear();
    s.pvpRobotType = 1;
    game->boosterInvaliding = false;
    Seconds(10);
    // No henshin count is given in this test. A duel allows the use at 0, so the empty record is
    // down to the robot type and not to a refusal.
    game->HenshinPropClick();
    EXPECT_EQ(s.pvpUsePropData, "");
    // MatchServices is one shared instance, so the robot type is put back by hand.
    s.pvpRobotType = 0;
}

// A grant has two stages: the request sets getProp and getPropType at once, and the item count
// moves when the tip's callback runs. Reading the count between the two must still give the old
// number.
TEST_F(PropsTest, AGrantCountsWhenItsTipHasRisen) {
    game->GetTargetProp(3, nullptr);
    EXPECT_TRUE(game->getProp);
    EXPECT_EQ(game->getPropType, 3);
    EXPECT_EQ(game->autoFlyInItemNum, 0);
    ASSERT_EQ(propHud->risen.size(), 1u);
    propHud->risen[0]();
    EXPECT_EQ(game->autoFlyInItemNum, 1);
    game->GetTargetProp(7, nullptr);  // no such prop: nothing granted
    EXPECT_EQ(propHud->risen.size(), 1u);
    // An unknown number is still stored as the requested type; what it does not get is a tip, and
    // so it never reaches a count.
    EXPECT_EQ(game->getPropType, 7);
}

TEST_F(PropsTest, PairPickingSkipsDoorSlotsAndAlwaysEnds) {
    struct Case {
        int pairs;
        // Indexes into the table, where the two objects of a pair stand next to each other: 0 and
        // 1 are the first pair, 2 and 3 the second. Holding one object is enough to make its pair
        // unpickable.
        std::vector<size_t> selected;  // objects sitting in door slots
        int margin, wanted;
    };
    // The last row holds half of the first pair and the whole third pair (4 and 5), so three of
    // its five pairs are free while nine are wanted. The picker has to stop short instead of
    // searching on.
    const Case cases[] = {
        {6, {}, 2, 3},
        {2, {0, 2}, 2, 5},   // both slots hold two different models: nothing else can pair for ever
        {1, {0}, 1, 5},      // the tornado's margin with the only pair held by the door
        {5, {1, 4, 5}, 1, 9},
    };
    for (const Case& c : cases) {
        game->DeletePairs();
        Frames(1);
        Table(c.pairs);
        for (size_t i : c.selected) At(i)->isSelected = true;
        // The pick is random, so each table is tried many times. A picker that could not end would
        // hang here and not fail an expectation.
        for (int round = 0; round < 20; ++round) {
            std::vector<MatchGameController::ObjRef> items;
            int remaining = c.wanted;
            // Both items and remaining are changed by the call: objects are appended two by two
            // and remaining drops by one per pair. Wanting 3 and getting 4 objects leaves 1.
            game->PickPairs(items, remaining, c.margin);
            // Must be an assertion, because the loop below reads items[i + 1] and would run past
            // the end of an odd list.
            ASSERT_EQ(items.size() % 2, 0u);
            EXPECT_EQ(remaining, c.wanted - static_cast<int>(items.size() / 2));
            for (size_t i = 0; i < items.size(); i += 2) {
                auto* a = items[i]->GetComponent<SelectObject>();
                auto* b = items[i + 1]->GetComponent<SelectObject>();
                EXPECT_EQ(a->objectId, b->objectId);
                EXPECT_FALSE(a->isSelected || b->isSelected);
            }
        }
    }
}

TEST_F(PropsTest, TimedEffectsEndOneSecondAfterTheirTimeLaterByHeldSeconds) {
    Table(8);
    // A duration of 5 ends at 6 s: the checks stand at 5.9 s, still frozen, and at 6.1 s, over.
    game->freezingDuration = 5;
    game->frozenItemNum = 2;
    game->FrozenPropClick();
    Seconds(5.9f);
    EXPECT_TRUE(game->freezing);
    Seconds(0.2f);
    EXPECT_FALSE(game->freezing);
    EXPECT_EQ(propHud->clips.back(), "FX_bing:bing_end");
    // A 3 s hold during the freeze lengthens it by 3 s.
    game->FrozenPropClick();
    Seconds(2);
    // Release must name the same hold. By the clock the checks fall at 2 + 3 + 3.9 = 8.9 s and 9.1
    // s after the use, on either side of the 6 s end moved back by the 3 s held.
    game->HoldMatch("pause");
    Seconds(3);
    game->ReleaseMatch("pause");
    Seconds(3.9f);
    EXPECT_TRUE(game->freezing);
    Seconds(0.2f);
    EXPECT_FALSE(game->freezing);

    // A second auto fly-in with 8 s left closes 19 s after it.
    game->autoFlyInTime = 10;
    game->autoFlyInItemNum = 2;
    game->AutoFlyInPropClick();
    Seconds(2);
    // The second use adds the full 10 s to these 8, which makes 18, and the closing second makes
    // 19. The checks at 18.9 s and 19.1 s bracket that end.
    EXPECT_FLOAT_EQ(game->remainingAutoFlyInTime, 8);
    game->AutoFlyInPropClick();
    Seconds(18.9f);
    EXPECT_TRUE(game->autoFlyIning);
    Seconds(0.2f);
    EXPECT_FALSE(game->autoFlyIning);
}

TEST_F(PropsTest, AutoFlyInNoticeShowsThreeTimesAPlayer) {
    Table(4);
    auto& s = MatchServices::Instance();
    int stored = 0;
    // The stored number is answered at once through the callback, and the save below writes it
    // back. Together they play a player's saved data that lasts from one use to the next.
    s.fetchAutoFlyInTipNum = [&](std::function<void(int)> cb) { cb(stored); };
    s.savePlayerData = [&](const std::string& k, const std::string& v) {
        if (k == "autoFlyInTipNum") stored = std::stoi(v);
    };
    int shown = 0;
    for (int use = 0; use < 5; ++use) {
        // Hidden by hand before each use, so a notice left over from the use before cannot be
        // counted again.
        propHud->widgets["autoFlyInTip"] = false;
        game->autoFlyInItemNum = 1;
        game->AutoFlyInPropClick();
        // Adds 1 when the notice is up right after the use, otherwise 0. Five uses give 1, 1, 1,
        // 0, 0.
        shown += propHud->WidgetShown("autoFlyInTip");
        Seconds(8);
        EXPECT_FALSE(propHud->WidgetShown("autoFlyInTip"));
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(stored, 3);
}

TEST_F(PropsTest, JumpDrawsFromItsHalfOpenRange) {
    Table(15);
    auto config = CSVGame_config::GetGame_config(1);
    // The set is ordered, so its first and last elements are the smallest and largest draw. Both
    // ends of the range must turn up, which is why there are thirty draws.
    std::set<int> drawn;
    for (int i = 0; i < 30; ++i) {
        game->jumpItemNum = 1;
        game->JumpPropClick();
        drawn.insert(game->jumpPropNum);
        // A use while jumping is still set would be ignored and draw no new number, so the flag is
        // dropped before the next round.
        game->jumping = false;  // only the draw is under test here
    }
    EXPECT_EQ(*drawn.begin(), config->prop_jump_num_min());
    EXPECT_EQ(*drawn.rbegin(), config->prop_jump_num_max() - 1);
}

TEST_F(PropsTest, JumpLeapsPairsOneSecondApartAndFlashesThem) {
    Table(10);
    game->jumpItemNum = 1;
    game->JumpPropClick();
    // A copy, because the objects are still needed after the jump is over, whatever the controller
    // does with its own list.
    const auto picked = game->jumpItems;
    ASSERT_EQ(picked.size(), static_cast<size_t>(2 * game->jumpPropNum));
    // The landing point is an offset from the generator area. The first object is expected within
    // half a unit of it just before its second is up.
    const Vector3 leftPoint = game->generatorArea->position() + game->left;
    Seconds(0.98f);
    EXPECT_LT((picked[0]->transform()->position() - leftPoint).magnitude(), 0.5f);
    // With the 0.98 s already run this stands at jumpPropNum - 0.1 s, and the next step at + 0.1
    // s. For three pairs that is 2.9 s and 3.1 s around an end at 3 s.
    Seconds(static_cast<float>(game->jumpPropNum) - 1.08f);
    EXPECT_TRUE(game->jumping);
    Seconds(0.2f);
    EXPECT_FALSE(game->jumping);
    auto* headless = engine::HeadlessBackend::Current();
    ASSERT_NE(headless, nullptr);
    // The draw list is read further down, so recording has to be on before the frames that show
    // the flash.
    headless->SetRecording(true);
    Seconds(0.6f);
    auto* h = picked.back()->GetComponent<HighlightableObject>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->flashing);
    // The frame draws its outline, red to yellow, while it flashes.
    auto* renderer = picked.back()->GetComponentInChildren<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const engine::OutlineDraw* outline = headless->lastDrawList().OutlineOf(renderer);
    ASSERT_NE(outline, nullptr);
    // From red to yellow, red stays full and blue stays at zero while green moves. Checking those
    // two holds at whatever point of the flash the frame falls.
    EXPECT_FLOAT_EQ(outline->color.r, 1.0f);
    EXPECT_LT(outline->color.b, 0.01f);
    Seconds(1);
    EXPECT_FALSE(h->flashing);
    EXPECT_EQ(headless->lastDrawList().OutlineOf(renderer), nullptr);
    // Shows that frames were still being recorded, so the missing outline above does not come from
    // an empty draw list.
    EXPECT_FALSE(headless->lastDrawList().views.empty());
}

TEST_F(PropsTest, AFlashingPairIsDrawnRingedInItsOutline) {
    Table(10);
    game->jumpItemNum = 1;
    game->JumpPropClick();
    const auto picked = game->jumpItems;
    ASSERT_FALSE(picked.empty());
    Seconds(static_cast<float>(game->jumpPropNum) + 0.8f);  // every pair has landed; the last one flashes
    auto* h = picked.back()->GetComponent<HighlightableObject>();
    ASSERT_TRUE(h && h->flashing);
    std::string why;
    engine::gfx::OffscreenBackend* gl = DrawOffscreen(why);
    // A machine without OpenGL skips the test. Further down the same call is asserted, since a
    // context has already been created once by then.
    if (!gl) GTEST_SKIP() << "no OpenGL context can be created here: " << why;
    // Pixels of the outline's colours (red to yellow) around the object on screen.
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(picked.back()->transform()->position());
    // Counts the outline-coloured pixels in an 80 x 80 window around the object, leaving green out
    // because it changes during the flash. The window can reach past the picture, so points
    // outside are passed over. A missing picture counts as 0.
    auto ringPixels = [&](const std::string& name) {
        auto picture = Shot(gl, name);
        if (!picture) return 0;
        int n = 0;
        for (int y = static_cast<int>(at.y) - 40; y < static_cast<int>(at.y) + 40; ++y)
            for (int x = static_cast<int>(at.x) - 40; x < static_cast<int>(at.x) + 40; ++x) {
                if (x < 0 || y < 0 || x >= kShotWidth || y >= kShotHeight) continue;
                engine::Color c = picture->GetPixel(x, y);
                n += c.r > 0.95f && c.b < 0.05f ? 1 : 0;
            }
        return n;
    };
    const int flashing = ringPixels("match_flash_outline");
    // The offscreen backend is dropped while the flash runs out and is asked for again before the
    // second shot.
    engine::Rendering::SetBackend(nullptr);
    Seconds(1);
    ASSERT_FALSE(h->flashing);
    gl = DrawOffscreen(why);
    ASSERT_NE(gl, nullptr) << why;
    const int after = ringPixels("match_flash_over");
    // The two shots are compared with each other, not with a fixed number, because the object
    // itself may have red or yellow pixels inside the window.
    EXPECT_GT(flashing, after + 40) << flashing << " against " << after;
}

TEST_F(PropsTest, GlowGreysEverythingElseAndRestoresTheMaterials) {
    Table(8);
    game->grayMaterial = std::make_shared<engine::Material>("Standard", "gray");
    std::map<engine::SceneObject*, std::shared_ptr<engine::Material>> own;
    // Taken before the use, since afterwards the unpicked objects all show the gray material. The
    // raw pointers serve as keys for the same objects at the end.
    for (auto& o : game->activeObjectsList) own[o.get()] = o->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    game->glowPropItemNum = 1;
    game->GlowPropClick();
    ASSERT_FALSE(game->glowItems.empty());
    for (auto& o : game->activeObjectsList) {
        const bool picked = std::any_of(game->glowItems.begin(), game->glowItems.end(),
                                        [&](const auto& r) { return r.get() == o.get(); });
        // Works in both directions: an unpicked object must be gray, and a picked one must not be.
        EXPECT_EQ(o->GetComponent<engine::MeshRenderer>()->sharedMaterial() == game->grayMaterial, !picked);
    }
    const int g = static_cast<int>(CSVGame_config::GetGame_config(1)->prop_glow_time());
    // The glow ends one second after its configured time g, so it is looked at g + 0.9 s and g +
    // 1.1 s after the use.
    Seconds(static_cast<float>(g) + 0.9f);
    EXPECT_TRUE(game->glowing);
    Seconds(0.2f);
    EXPECT_FALSE(game->glowing);
    for (auto& o : game->activeObjectsList)
        EXPECT_EQ(o->GetComponent<engine::MeshRenderer>()->sharedMaterial(), own[o.get()]);
}

TEST_F(PropsTest, HenshinTurnsPickedPairsIntoOneModel) {
    Table(8);
    std::multiset<int> before;
    for (auto& o : game->activeObjectsList) before.insert(o->GetComponent<SelectObject>()->objectId);
    game->henshinItemNum = 1;
    game->HenshinPropClick();
    EXPECT_TRUE(game->henshining);
    Seconds(1.6f);
    EXPECT_FALSE(game->henshining);
    const int n = CSVGame_config::GetGame_config(1)->prop_henshin_num();
    std::map<int, int> after;
    for (auto& o : game->activeObjectsList) ++after[o->GetComponent<SelectObject>()->objectId];
    EXPECT_EQ(game->activeObjectsList.size(), 16u);
    // Every model still stands on an even number of objects; the target on the n pairs.
    int most = 0;
    for (auto& [id, count] : after) {
        EXPECT_EQ(count % 2, 0) << id;
        most = std::max(most, count);
    }
    // With n pairs turned into one model, that model stands on at least 2n objects, 6 for n = 3.
    // It can be more when another pair on the table already had the target model.
    EXPECT_GE(most, 2 * n);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 23), 2 * n);
}

}  // namespace
}  // namespace matchtest
