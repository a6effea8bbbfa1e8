// The player's card over the package's template: the statistics formats, the segment of the
// trophy score on the ladder with its progress and scroll, and the portrait kept only once
// it has loaded.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "player/PlayeData.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchPersonalData.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

// Opens the player's card on values written into PlayeData and checks the formatted texts, the
// ladder and the portrait. Each change of data is followed by Open, which closes the old card and
// builds the view again. The portrait test also looks at mtSprite, the picture the card leaves in
// PlayeData for the next opening.
class PersonalDataTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
    }
    // The frame between close and open separates the two cards, and the two frames after it let
    // the new one settle before it is read. The result may be null.
    static UIMatchPersonalData* Open() {
        UIManager::Instance()->CloseUI(EUIType::UIMatchPersonalData);
        Frames(1);
        UIMatchPersonalData* s = UIManager::Instance()->OpenUI<UIMatchPersonalData>();
        Frames(2);
        return s;
    }
};

TEST_F(PersonalDataTest, TheStatisticsFormats) {
    PlayeData& p = PlayeData::Instance();
    p.nickName = "小厨";
    // The best score is stored in tenths, so 1234 reads 123.4. Seven wins of nine is 77.78, shown
    // as 77.8%. The speed 2.25 is an exact tie and must round up to 2.3, where rounding ties to
    // even would give 2.2.
    p.passCountCommon = 12, p.passCountWFood = 3, p.unlimitedTimeMaxScore = 1234;
    p.pvpNumAllPlay = 9, p.pvpNumAllWin = 7, p.pvpAbilitySpeed = 2.25f, p.pvpScore = 321;
    UIMatchPersonalData* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->playerName->text(), "小厨");
    EXPECT_EQ(s->passCountCommon->text(), "12次");
    EXPECT_EQ(s->passCounWFood->text(), "3次");
    EXPECT_EQ(s->unlimitedTimeMaxScore->text(), "123.4分");
    EXPECT_EQ(s->pvpNumAllWin->text(), "77.8%");
    EXPECT_EQ(s->pvpAbilitySpeed->text(), "2.3秒/对");
    EXPECT_EQ(s->jiangBeiNum->text(), "321");
    // Without any match played the rate is 0.0% and not the result of a division by zero.
    EXPECT_EQ(UIMatchPersonalData::WinRate(0, 0), "0.0%");
}

TEST_F(PersonalDataTest, TheLadderShowsTheSegmentOfTheScoreAndScrollsByIt) {
    // score, segment, ladder scroll, first progress bar's fill
    for (auto [score, segment, scroll, fill0] : std::vector<std::tuple<int, int, float, float>>{
             {0, 1, 0.0f, 0.0f}, {50, 1, 0.0f, 0.5f}, {100, 2, 0.0f, 1.0f}, {1000, 5, 0.585f, 1.0f},
             {2100, 7, 0.585f, 1.0f}, {2800, 8, 1.0f, 1.0f}, {5000, 10, 1.0f, 1.0f}}) {
        // A score of 50 is half of the first step, so bar 0 is at 0.5; at 100 the bar is full and
        // the segment becomes 2. Segments 5 and 7 share the scroll 0.585, and from 8 the ladder is
        // at its end.
        PlayeData::Instance().pvpScore = score;
        UIMatchPersonalData* s = Open();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->myTrophyRank, segment) << score;
        EXPECT_FLOAT_EQ(UIMatchPersonalData::LadderScroll(s->myTrophyRank), scroll) << score;
        const auto& bars = s->trophyProgressCtrl->trophyProgress;
        // Nine bars join ten badges, and segments count from 1, so the current badge is at segment
        // - 1.
        ASSERT_EQ(bars.size(), 9u);
        EXPECT_FLOAT_EQ(bars[0]->fillAmount(), fill0) << score;
        const auto& badges = s->Layout->pvpRankObjs;
        ASSERT_EQ(badges.size(), 10u);
        EXPECT_FLOAT_EQ(badges[segment - 1]->pvpRankIcon->transform()->localScale().x, 0.28f) << score;
        EXPECT_EQ(badges[0]->trophyNum->text(), "0");
        EXPECT_EQ(badges[9]->trophyNum->text(), "5000");
        if (score == 5000) {
            for (const auto& bar : bars) EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
        }
    }
}

TEST_F(PersonalDataTest, ThePortraitIsKeptOnlyOnceItHasLoaded) {
    PlayeData& p = PlayeData::Instance();
    for (auto [source, kept] : std::vector<std::tuple<std::string, bool>>{{"9", false}, {"", false}, {"3", true}}) {
        // Cleared in each pass, so a picture found afterwards was stored by this opening.
        p.mtSprite = nullptr;
        p.showIconUrl = source;
        UIMatchPersonalData* s = Open();
        ASSERT_NE(s, nullptr);
        // The portrait is given a few frames to load before mtSprite is judged.
        Frames(5);
        EXPECT_EQ(p.mtSprite != nullptr, kept) << "source '" << source << "'";
        if (kept) {
            EXPECT_EQ(s->playerIcon->sprite(), p.mtSprite);
        }
    }
    // A kept picture is reused as it is while the portrait stays; another portrait shows its own.
    auto kept = p.mtSprite;
    // showIconUrl is still "3" from the last pass, so the kept sprite must be there without
    // waiting for a load.
    UIMatchPersonalData* s = Open();
    EXPECT_EQ(s->playerIcon->sprite(), kept);
    p.showIconUrl = "5";
    s = Open();
    Frames(5);
    ASSERT_NE(s->playerIcon->sprite(), nullptr);
    EXPECT_NE(s->playerIcon->sprite(), kept);
    EXPECT_EQ(p.mtSprite, s->playerIcon->sprite());
}

}  // namespace
