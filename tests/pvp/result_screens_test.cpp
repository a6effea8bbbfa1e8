// The PVP result screens over the package's templates: the prop-use summary's bonus coins
// and count-up, the claim's coin flight and counters, the trophy flight, what closing or a
// runtime reset does to flights still running, and the cards a screen opened outside a duel
// shows. Also the duel cards' portraits and the HUD's rising combo numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "player/AvatarManager.h"
#include "player/PlayeData.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPResults.h"
#include "screens/ScreenOpeners.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/SDKManager.h"
#include "tests/pvp/ScriptedAvatars.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

class ResultScreens : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
        engine::Application::UseFixedStep(0.02f);
        MatchGameController::gameType = GameType::PVPMode;
        PVPSystem& s = PVPSystem::Instance();
        s.isTeam = false;
        s.robotType = 1;
        s.myPVPData.selectProp1Id = 1003;
        s.myPVPData.selectProp2Id = 1008;
        PlayeData::Instance().gold = 100;
    }
    UIMatchPVPVictory* OpenVictory(int matchGold) {
        SDKManager::Instance().adVideoClickTime = 0;
        UIMatchPVPVictory* v = UIManager::Instance()->OpenUI<UIMatchPVPVictory>();
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        v->curCoin = matchGold;
        v->GetGoldNum->SetText("+" + std::to_string(matchGold));
        return v;
    }
    static int Flying(const UIMatchPVPVictory::FlyList& list) {
        int n = 0;
        for (const auto& e : list) n += e && e->obj && e->obj->activeSelf();
        return n;
    }
    static int Gold() { return PlayeData::Instance().gold; }
};

// An interference count of 3: its card pops 1 s after the start, 12 coins leave it 0.1 s
// apart and the reward counts up by 30 in 1.2 s; then the claim buttons open. The plain
// claim pays once, flies ten coins (taking landed ones again) and counts the gold up.
TEST_F(ResultScreens, TheSummaryPaysItsBonusWithCoinsAndTheClaimFliesTheGoldHome) {
    UIMatchPVPVictory* v = OpenVictory(40);
    ASSERT_TRUE(v && v->coinObj && v->coinVfxRoot && v->GetBtn);
    engine::Routines::Start(v->ShowPropUseInfo(0, 0, 3, 0));
    Frames(49);
    EXPECT_TRUE(v->shownCards.empty());
    Frames(2);
    ASSERT_EQ(v->shownCards.size(), 1u);
    EXPECT_NE(v->shownCards[0].find("<color=#fbde51>3</color>"), std::string::npos) << v->shownCards[0];
    Frames(27);  // the card has popped: its coins are on their way
    EXPECT_EQ(v->coinList.size(), 12u);
    EXPECT_GT(Flying(v->coinList), 0);
    Frames(30);  // 0.6 s into the 1.2 s count-up
    const int midway = std::stoi(v->GetGoldNum->text().substr(1));
    EXPECT_GT(midway, 40);
    EXPECT_LT(midway, 70);
    EXPECT_FALSE(v->claimsOpen);
    v->GetBtn->onClick.Invoke();
    EXPECT_EQ(Gold(), 100) << "the claim waits for the summary";
    Frames(30);  // 2.8 s: the last coins have just left
    EXPECT_FALSE(v->claimsOpen);
    int more = 0;
    while (!v->claimsOpen && more < 30) {
        Frames(1);
        ++more;
    }
    ASSERT_TRUE(v->claimsOpen);
    EXPECT_TRUE(v->GetBtn->IsInteractable());
    EXPECT_EQ(v->GetGoldNum->text(), "+70");

    v->GetBtn->onClick.Invoke();
    v->GetBtn->onClick.Invoke();
    v->TripledReward();
    EXPECT_EQ(Gold(), 170);
    Frames(1);
    EXPECT_EQ(v->coinList.size(), 10u);
    EXPECT_EQ(v->coinMovelist.size(), 12u) << "landed coins fly again";
    Frames(40);
    EXPECT_GT(Flying(v->coinList), 0);
    const int counted = std::stoi(v->GoldCoinsNum->text());
    EXPECT_GT(counted, 100);
    EXPECT_LT(counted, 170);
    Frames(60);
    EXPECT_EQ(Flying(v->coinList), 0);
    EXPECT_EQ(v->GoldCoinsNum->text(), "170");
    EXPECT_FALSE(v->GetBtnPanel->activeSelf());
    EXPECT_TRUE(v->OnceAgainBtn->IsInteractable());
    EXPECT_TRUE(v->ReturnBtn->IsInteractable());
}

// A friend-room victory centres its gold part, the trophy texts hidden: 获得, the coin and its
// amount side by side, before and after the tripled claim's rise and return of the coin.
TEST_F(ResultScreens, AFriendRoomVictoryShowsItsGoldPartCentred) {
    PVPSystem::Instance().isTeam = true;
    UIMatchPVPVictory* v = OpenVictory(40);
    ASSERT_TRUE(v && v->GetText && v->middleCoinImage && v->GetGoldNum && v->trophyChangeNum);
    v->SetMyData();
    const auto row = [&](const char* when) {
        const float label = v->GetText->transform()->localPosition().x, coin = v->middleCoinImage->transform()->localPosition().x,
                    amount = v->GetGoldNum->transform()->localPosition().x;
        EXPECT_LT(label, coin) << when;
        EXPECT_LT(coin, amount) << when;
        EXPECT_LT(amount - coin, 120) << when << ": the amount stands apart from its coin";
        EXPECT_LT(std::abs(label + amount), 60) << when << ": the row is not centred";
    };
    row("at the fill-in");
    EXPECT_FALSE(v->trophyChangeNum->transform()->parent()->sceneObject()->activeSelf());
    v->claimsOpen = true;
    v->TripledReward();
    Frames(100);
    EXPECT_EQ(v->GetGoldNum->text(), "+120");
    row("after the tripled claim");
}

// Outside friend rooms ten trophies fly half a second after the fill-in while the score
// counts from the start score to the new one; the new score is stored at once.
TEST_F(ResultScreens, TheTrophyGainFliesTenTrophiesAndCountsTheScore) {
    PVPSystem& s = PVPSystem::Instance();
    s.myPVPData.pvpStartScore = 100;
    UIMatchPVPVictory* v = OpenVictory(0);
    ASSERT_TRUE(v && v->trophyObj && v->myTrophyNum);
    v->SetMyData();
    const int score = PVPSystem::ClampScore(100 + s.SetScoreOnWin());
    ASSERT_NE(score, 100);
    EXPECT_EQ(PlayeData::Instance().pvpScore, score);
    EXPECT_EQ(v->myTrophyNum->text(), "100");
    Frames(24);
    EXPECT_TRUE(v->trophyList.empty());
    Frames(2);
    EXPECT_EQ(v->trophyList.size(), 10u);
    Frames(30);
    EXPECT_NE(v->myTrophyNum->text(), "100");
    Frames(60);
    EXPECT_EQ(v->myTrophyNum->text(), std::to_string(score));
    EXPECT_EQ(Flying(v->trophyList), 0);
}

// A won duel against a person: the change is the client's own gain unless this duel's
// report reply carried the room's end score, which then decides; the new score is kept
// within 0 .. 5000 and the counter counts up to it. A friend room shows the gain and keeps
// the score.
TEST_F(ResultScreens, AWinOverAPersonShowsTheGainAndStoresTheNewScore) {
    PVPSystem& s = PVPSystem::Instance();
    s.robotType = 0;
    s.robotScoreBooked.reset();
    s.myPVPData.abilitySpeed = 4;
    s.player2PVPData.abilitySpeed = 3;
    const int gain = s.SetScoreOnWin();
    ASSERT_GT(gain, 0);
    struct Case {
        int start;
        bool fromReply;
        int end;
        bool team;
        int shown;
        int stored;
    };
    const Case cases[] = {
        {100, false, 0, false, gain, 100 + gain},
        {4999, false, 0, false, gain, 5000},
        {100, true, 130, false, 30, 130},
        {100, true, 90, false, -10, 90},
        {100, false, 0, true, gain, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.fromReply ? " from the reply" : "") << (c.team ? " team" : ""));
        s.isTeam = c.team;
        s.myPVPData.pvpStartScore = c.start;
        s.myPVPData.pvpEndScore = c.end;
        s.pvpEndScoreFromReply = c.fromReply;
        PlayeData::Instance().pvpScore = 7;
        UIMatchPVPVictory* v = OpenVictory(0);
        ASSERT_TRUE(v && v->trophyChangeNum && v->myTrophyNum);
        v->SetMyData();
        EXPECT_EQ(v->trophyChangeNum->text(), (c.shown >= 0 ? "+" : "") + std::to_string(c.shown));
        EXPECT_EQ(PlayeData::Instance().pvpScore, c.stored);
        if (!c.team) {
            Frames(150);
            EXPECT_EQ(v->myTrophyNum->text(), std::to_string(c.stored));
        }
        v->Close();
        Frames(1);
    }
}

// Closing the screen mid-flight, or a runtime reset, ends its routines and tweens: nothing
// runs into the gone screen (ASan watches), and a video reward that comes later pays nothing.
TEST_F(ResultScreens, FlightsAndCallbacksEndWithTheScreen) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        UIMatchPVPVictory* v = OpenVictory(40);
        ASSERT_TRUE(v);
        v->SetMyData();
        // The summary runs on a host of its own, as the match's routine host runs it.
        engine::Routines::Start(v->ShowPropUseInfo(2, 1, 3, 0));
        v->claimsOpen = true;
        v->GetBtn->onClick.Invoke();
        const int paid = Gold();
        Frames(70);
        if (way == 0) {
            v->Close();
        } else if (way == 1) {
            // The video's reward arrives after the screen has gone.
            v->isGetCoin = false;
            v->Multiple3GetBtn->onClick.Invoke();
            v->Close();
            if (ADVCallBackEvent::videoCallBack) ADVCallBackEvent::videoCallBack();
            EXPECT_EQ(Gold(), paid);
        } else {
            engine::Runtime::Reset();
        }
        EXPECT_EQ(UIMatchPVPVictory::Instance(), nullptr);
        Frames(300);
        if (way < 2) {
            EXPECT_EQ(Gold(), paid);
        }
    }
}

// A result screen opened outside a duel shows the cards' defaults and no trophy change.
TEST_F(ResultScreens, OutsideADuelTheCardsShowTheirDefaults) {
    PVPSystem& s = PVPSystem::Instance();
    s.player2PVPData = {};
    s.myPVPData = {};
    PlayeData::Instance().nickName = "小明";
    UIMatchPVPFailure* f = UIManager::Instance()->OpenUI<UIMatchPVPFailure>();
    ASSERT_TRUE(f && f->player2Name && f->player2Province && f->trophyChangeNum);
    EXPECT_EQ(f->player1Name->text(), "小明");
    EXPECT_EQ(f->player2Name->text(), "玩家名字");
    EXPECT_EQ(f->player2Province->text(), "未知");
    EXPECT_EQ(f->trophyChangeNum->text(), "+0");
    EXPECT_FALSE(f->player2Prop1->sceneObject()->activeSelf()) << "no prop chosen, no icon";
    f->Close();
    // No summary comes outside a duel: the empty claim opens at once and leads back.
    MatchGameController::gameType = GameType::Main;
    UIMatchPVPVictory* v = OpenVictory(0);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->player2Name->text(), "玩家名字");
    EXPECT_EQ(v->trophyChangeNum->text(), "+0");
    EXPECT_EQ(v->myTrophyNum->text(), std::to_string(PlayeData::Instance().pvpScore));
    v->GetBtn->onClick.Invoke();
    EXPECT_EQ(Gold(), 100);
    Frames(30);
    EXPECT_TRUE(v->ReturnBtn->IsInteractable());
}

// Portrait texts: https is fetched, any other address and a failed download show portrait 1,
// numbers 1-6 are built-in portraits, a text that is not a number is portrait 1, other
// numbers load nothing; the picture in place is stored in the side's duel record.
class Portraits : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        avatars_ = std::make_unique<pvptest::ScriptedAvatars>();
    }
    void TearDown() override {
        avatars_.reset();
        RuntimeTest::TearDown();
    }
    const std::vector<std::string>& Fetched() const { return avatars_->fetched; }
    std::unique_ptr<pvptest::ScriptedAvatars> avatars_;
};

TEST_F(Portraits, TheCardLoadsWhatItsPortraitTextNames) {
    const std::map<std::string, std::string> cases = {
        {"4", "UI/Texture/Match/HeadPortrait/ms_touxiang_4"},
        {"abc", "UI/Texture/Match/HeadPortrait/ms_touxiang_1"},
        {"", "UI/Texture/Match/HeadPortrait/ms_touxiang_1"},
        {"0", ""},
        {"9", ""},
        {"http://pics.example/a.png", "UI/Texture/Match/HeadPortrait/ms_touxiang_1"},
        {"https://pics.example/a.png", "https://pics.example/a.png"},
        {"https://pics.example/broken.png", "UI/Texture/Match/HeadPortrait/ms_touxiang_1"},
    };
    for (const auto& [url, shown] : cases) {
        SCOPED_TRACE(url);
        AvatarManager::Instance().Destroy();
        PVPSystem::Instance().player2PVPData = {};
        auto* root = engine::SceneObject::Create("card");
        PVPPlayerInfoObj card;
        card.playerIcon = root->AddComponent<engine::Image>();
        card.GetPlayerIcon(url, false);
        const auto& stored = PVPSystem::Instance().player2PVPData.sprite;
        EXPECT_EQ(stored ? stored->Name() : std::string(), shown);
        EXPECT_EQ(card.playerIcon->sprite(), stored);
    }
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"https://pics.example/a.png", "https://pics.example/broken.png"}))
        << "only https addresses are fetched";
    EXPECT_EQ(PVPPlayerInfoObj::Vertical("北京市"), "北\n京\n市\n");
}

// The rising combo number: "x{n}" in its colour at the given place, rising 20 and fading out
// in 1.5 s; a free entry is taken again, a busy one is not.
TEST(HudCombo, RisingNumbersRiseFadeAndAreReused) {
    engine::Runtime::Reset();
    engine::Application::UseFixedStep(0.02f);
    auto* root = engine::SceneObject::Create("PVPCtrRoot");
    auto* up = engine::SceneObject::Create("PVPUpUIRoot");
    up->transform()->SetParent(root->transform(), false);
    auto* combo = engine::SceneObject::Create("pvpUpLianjiObj");
    combo->transform()->SetParent(up->transform(), false);
    combo->AddComponent<engine::Text>();
    engine::SceneObject::Create("vfxRoot")->transform()->SetParent(root->transform(), false);
    PVPUICtr* ctr = root->AddComponent<PVPUICtr>();
    engine::SceneObject* a = ctr->GetUpVFX("up", 7, {10, 50, 0});
    ASSERT_NE(a, nullptr);
    auto* text = a->GetComponent<engine::Text>();
    EXPECT_EQ(text->text(), "x7");
    EXPECT_FLOAT_EQ(text->color().g, 216 / 255.0f);
    EXPECT_TRUE(a->activeSelf());
    const float y = a->transform()->localPosition().y;
    engine::SceneObject* b = ctr->GetUpVFX("up", 8, {10, 50, 0});
    EXPECT_NE(a, b) << "a number still rising is not taken";
    engine::Application::RunFrames(76);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_NEAR(a->transform()->localPosition().y, y + 20, 0.01f);
    EXPECT_NEAR(text->color().a, 0, 0.01f);
    EXPECT_EQ(ctr->GetUpVFX("up", 9, {0, 0, 0}), a);
    EXPECT_EQ(ctr->SpecialVfxList.size(), 2u);
    engine::Runtime::Reset();
}

}  // namespace
