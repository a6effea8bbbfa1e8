// The result screen's clips on the package's template: the current cell pulses, the gold
// icon beats as each coin lands, the panel buttons grow in when they are offered.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "player/PlayeData.h"
#include "screens/GoldPayoutPanel.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchResults.h"
#include "sdk/SDKManager.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

class ResultClipsTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
    }
    // The largest x scale of `t` over `frames` frames, and the last.
    static std::pair<float, float> Peak(engine::Transform* t, int frames) {
        float peak = t->localScale().x;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            peak = std::max(peak, t->localScale().x);
        }
        return {peak, t->localScale().x};
    }
};

TEST_F(ResultClipsTest, TheCellPulsesTheGoldIconBeatsAndTheButtonsGrowIn) {
    SDKManager::Instance().adVideoClickTime = 0;
    MatchGameController::gameType = GameType::Main;
    MatchServices::Instance().hud->localGoldNum = 40;
    PlayeData::Instance().gold = 100;
    UIMatchVictory* v = UIManager::Instance()->OpenUI<UIMatchVictory>();
    ASSERT_NE(v, nullptr);
    GoldPayoutPanel& panel = v->panel;
    ASSERT_EQ(panel.numList.size(), 7u);

    panel.jiantouCacheValue = 0.5f;  // the middle cell
    panel.Update();
    engine::Transform* cell = panel.numList[3]->transform();
    ASSERT_TRUE(panel.numAniList[3]->IsPlaying("textAni2"));
    auto [cellPeak, cellEnd] = Peak(cell, 30);
    EXPECT_GT(cellPeak, 1.4f);
    EXPECT_FLOAT_EQ(cellEnd, 1);
    EXPECT_FLOAT_EQ(panel.numList[2]->transform()->localScale().x, 1);  // the others stand

    panel.oneMultipleBtn->onClick.Invoke();
    engine::Transform* icon = panel.GoldBg->transform()->GetChild(0);
    engine::Transform* back = panel.normalReturnBtn->transform();
    float iconPeak = 1, backStart = -1;
    for (int i = 0; i < 175; ++i) {  // 3.5 s: the coins land, the return button is offered
        Frames(1);
        iconPeak = std::max(iconPeak, icon->localScale().x);
        if (backStart < 0 && panel.normalReturnBtn->sceneObject()->activeSelf()) backStart = back->localScale().x;
    }
    EXPECT_GT(iconPeak, 1.2f);
    EXPECT_NEAR(icon->localScale().x, 1, 1e-3f);
    EXPECT_LT(backStart, 0.2f);
    EXPECT_GE(backStart, 0.0f);
    EXPECT_FLOAT_EQ(back->localScale().x, 1);
    EXPECT_TRUE(panel.normalReturnBtn->IsInteractable());
}

}  // namespace
