// The PVP entry screen on the booted client against the in-process server: the gifts by the
// player's guide state, the get-prop popup's share and its retry question, the debug robot
// duels, and the opponent card's entrance on the matchmaking screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/MainLoading.h"
#include "core/StateManager.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/GameType.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "player/PlayeData.h"
#include "pvp/PVPSystem.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPMarry.h"
#include "pvp/UIMatchPVPPlay.h"
#include "player/PlayerNet.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIStartLoading.h"
#include "ui/MessageManager.h"
#include "tables/CSVTables.h"
#include "tests/e2e/BootFixture.h"
#include "tests/e2e/ScreenLook.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

namespace {

const std::vector<std::string> kOwnedKeys = {"IceboundProp", "MetamorphosisProp", "NightFallsProp",
                                             "FallProp",     "HenshinProp",       "JumpProp",
                                             "AutoFlyInProp", "GlowProp",         "HoodwinkTheTruthProp"};

class PvpEntry : public e2e::BootedTest {
protected:
    int64_t Uid() const { return PlayeData::Instance().playerId; }
    void Seed(const std::map<std::string, std::string>& keys) {
        ASSERT_TRUE(service_->WithStore([&](gameserver::Store& s) {
            for (const auto& [k, v] : keys) s.KvSet(Uid(), k, v);
        }));
    }
    std::string Kv(const std::string& key) {
        std::string v;
        EXPECT_TRUE(service_->WithStore([&](gameserver::Store& s) { v = s.KvGet(Uid(), key); }));
        return v;
    }
    // The entry screen open with its tiles shown (its reads done, the guide started).
    UIMatchPVPPlay* OpenEntry() {
        UIManager::Instance()->OpenUIAsync<UIMatchPVPPlay>();
        EXPECT_TRUE(FramesUntil([] {
            UIMatchPVPPlay* s = UIMatchPVPPlay::Instance();
            return s && s->loading && !s->loading->sceneObject()->activeInHierarchy();
        }));
        return UIMatchPVPPlay::Instance();
    }
    static bool PopupSet() {
        UIMatchGetPVPProp* p = UIMatchGetPVPProp::Instance();
        return p && p->curPvpPropUIObj;
    }
    static bool InPvpMatch() {
        return KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE &&
               !KStore::StateTransform::IsTransform() && MatchGameController::Instance() &&
               MatchGameController::gameType == GameType::PVPMode && !UIManager::Instance()->IsHasUI(EUIType::UIMatchMain);
    }
};

// What each guide state gives on opening: the second-day gift for each side owned nothing
// of, the first-defeat gift of one prop owned none of, and nothing where nothing is due. A
// gift's star lands on its tile, which then holds one and is chosen; the state or flag is
// saved once the grant is done.
TEST_F(PvpEntry, GiftsByGuideStateLandOnTheirTilesAndSaveTheirFlagOnceGranted) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        std::vector<int> leftRange, rightRange;  // where each side's gift comes from; empty: none
        const char* flagKey;
        const char* flagAfter;
    };
    std::map<std::string, std::string> ownsAll;
    for (const auto& k : kOwnedKeys) ownsAll[k] = "1";
    auto with = [](std::map<std::string, std::string> a, const std::map<std::string, std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::vector<int> anyOwnedNone = {1001, 1002, 1003, 1004, 1006, 1007, 1008, 1009, 1011};
    const std::vector<Case> cases = {
        {"second day, owns a left prop", {{"firstPlayPVP", "2-0"}, {"IceboundProp", "2"}}, {}, {1006, 1007, 1008, 1009},
         "firstPlayPVP", "2-1"},
        {"second day, owns both sides", {{"firstPlayPVP", "2-0"}, {"IceboundProp", "1"}, {"GlowProp", "3"}}, {}, {},
         "firstPlayPVP", "2-1"},
        {"first defeat today", {{"firstPlayPVP", "1-1"}, {"pvpDefeatEveryDay", "1"}, {"pvpDefeat1SendProp", "0"}},
         anyOwnedNone, {}, "pvpDefeat1SendProp", "1"},
        {"first defeat, owns everything",
         with(ownsAll, {{"firstPlayPVP", "1-1"}, {"pvpDefeatEveryDay", "1"}, {"pvpDefeat1SendProp", "0"}}), {}, {},
         "pvpDefeat1SendProp", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seed(c.keys);
        UIMatchPVPPlay* entry = OpenEntry();
        ASSERT_NE(entry, nullptr);
        // The first-defeat gift draws from every prop owned none of; its side follows the prop.
        std::vector<int> left = c.leftRange, right = c.rightRange;
        if (left == anyOwnedNone) right = anyOwnedNone;
        const bool anyDue = !left.empty() || !right.empty();
        if (anyDue) {
            ASSERT_TRUE(FramesUntil([entry] {
                auto landed = [](const engine::Ref<pvpPropUIObj>& t) { return t && t->propCount == 1; };
                return landed(entry->curSelectLeftProp) || landed(entry->curSelectRightProp);
            })) << "the gift's star landed and chose its tile";
            pvpPropUIObj* gifted = entry->curSelectRightProp ? entry->curSelectRightProp.get()
                                                             : entry->curSelectLeftProp.get();
            const std::vector<int>& range = entry->curSelectRightProp ? right : left;
            EXPECT_NE(std::find(range.begin(), range.end(), gifted->curPropID), range.end()) << gifted->curPropID;
            EXPECT_TRUE(entry->rangeProp1 == gifted->curPropID || entry->rangeProp2 == gifted->curPropID)
                << "kept as a prop id for the popup";
            if (c.rightRange.size() == 4) {
                EXPECT_EQ(entry->rangeProp1, -1) << "no left gift";
            }
            EXPECT_FALSE(gifted->addImage && gifted->addImage->sceneObject()->activeSelf());
            const std::string serverName = gifted->pvpPropServerName;
            ASSERT_TRUE(FramesUntil([&] { return Kv(c.flagKey) == c.flagAfter; })) << "saved after the grant";
            EXPECT_EQ(Kv(serverName), "1") << "one of the gifted prop granted";
        } else {
            ASSERT_TRUE(FramesUntil([&] { return Kv(c.flagKey) == c.flagAfter; }));
            Frames(60);  // longer than any star's flight
            EXPECT_FALSE(entry->curSelectLeftProp || entry->curSelectRightProp) << "nothing gifted";
            EXPECT_EQ(entry->rangeProp1, -1);
            EXPECT_EQ(entry->rangeProp2, -1);
        }
        entry->Close();
        ASSERT_TRUE(FramesUntil([] { return UIMatchPVPPlay::Instance() == nullptr; }));
        Seed({{"firstPlayPVP", "1-1"}, {"pvpDefeatEveryDay", "0"}});
        for (const auto& k : kOwnedKeys) Seed({{k, "0"}});
    }
}

// The novice's visit after the novice items were once given: the stars fly to the two guide
// props and their fingers show, nothing is granted again.
TEST_F(PvpEntry, ANoviceWhoseItemsWereGivenGetsTheStarsAndNoSecondGrant) {
    Seed({{"firstPlayPVP", "1-0"}, {"firstPlayPVP_sendProp", "1"}});
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(FramesUntil([entry] {
        return entry->fingerImage1->sceneObject()->activeSelf() && entry->fingerImage2->sceneObject()->activeSelf();
    })) << "both stars arrived";
    EXPECT_EQ(Kv("NightFallsProp"), "0");
    EXPECT_EQ(Kv("GlowProp"), "0");
    EXPECT_EQ(Kv("firstPlayPVP_sendProp"), "1");
}

// The guide stars as a player sees them: a star's picture (its middle drawn, its corners
// clear), and under the rules overlay when that is opened while they fly.
TEST_F(PvpEntry, TheGuideStarsAreStarsAndFlyUnderTheRulesOverlay) {
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    // The start-up screen, drawn over every other, put away first.
    ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    Seed({{"firstPlayPVP", "1-0"}, {"firstPlayPVP_sendProp", "1"}});
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->starRoot && entry->UpTipsBtn && entry->tipsMaskBG);
    engine::SceneObject* star = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        engine::Transform* root = entry->starRoot->transform();
        for (int i = 0; i < root->childCount() && !star; ++i)
            if (root->GetChild(i)->sceneObject()->activeInHierarchy()) star = root->GetChild(i)->sceneObject();
        return star != nullptr;
    })) << "a star flies";
    auto look = [&] {
        taker->Capture();
        const engine::Rect r = e2e::ScreenLookTest::OnScreen(*engine::RectTransform::Of(star->transform()));
        const auto& pic = *taker->Picture();
        auto at = [&](float u, float v) {
            return pic.GetPixel(static_cast<int>(r.xMin() + r.width * u), static_cast<int>(r.yMin() + r.height * v));
        };
        return std::pair{at(0.5f, 0.5f), at(0.06f, 0.06f)};
    };
    auto near = [](engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
    };
    const auto [middle, corner] = look();
    EXPECT_FALSE(near(middle, corner)) << "the star's middle and its corner look alike: a plain square";
    entry->UpTipsBtn->onClick.Invoke();
    ASSERT_TRUE(entry->tipsMaskBG->activeInHierarchy());
    ASSERT_TRUE(star->activeInHierarchy()) << "the star still flies";
    const auto [covered, unused] = look();
    (void)unused;
    EXPECT_FALSE(near(covered, middle)) << "the star is drawn over the rules overlay";
}

// A failed share asks again: "去分享" shares once more with half the success time (2, 1,
// 0.5, then 0), "取消" puts the question away; nothing is granted without a share.
TEST_F(PvpEntry, AFailedShareOffersTheRetryDialogWithHalvingTimes) {
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    pvpPropUIObj* tile = entry->TileOf(1001);
    ASSERT_NE(tile, nullptr);
    tile->OnPropBGBtnClick();
    ASSERT_TRUE(FramesUntil(PopupSet));
    UIMatchGetPVPProp* popup = UIMatchGetPVPProp::Instance();
    popup->shareOffered = true;
    popup->SetData(true, tile);
    ASSERT_TRUE(popup->ShareBtn->sceneObject()->activeSelf()) << "the share offered while shared at most once today";
    EXPECT_FALSE(popup->AdvBtn->sceneObject()->activeSelf());
    popup->OnShareBtnClick();
    MainLoading* loading = MainLoading::Instance();
    ASSERT_NE(loading, nullptr);
    auto asking = [loading] { return loading->DialogBox && loading->DialogBox->activeSelf(); };
    ASSERT_TRUE(asking()) << "the share failed: the question";
    EXPECT_TRUE(loading->IsDarkened());
    EXPECT_EQ(loading->DialogBoxTitle->text(), "提示");
    EXPECT_EQ(loading->DialogBoxTip->text(), LanguageManager::GetTextById(40121));
    EXPECT_EQ(loading->LeftBtnText->text(), "取消");
    EXPECT_EQ(loading->RightBtnText->text(), "去分享");
    for (float next : {0.5f, 0.0f}) {
        const float before = popup->shareTime;
        loading->ExitLoadingBtn->onClick.Invoke();  // "去分享"
        EXPECT_FLOAT_EQ(popup->shareTime, next) << "after a retry at " << before;
        EXPECT_TRUE(asking()) << "the retry failed too: asked again";
    }
    loading->ReconnectBtn->onClick.Invoke();  // "取消"
    EXPECT_FALSE(asking());
    EXPECT_FALSE(loading->IsDarkened());
    Frames(60);
    EXPECT_EQ(tile->propCount, 0) << "no share, no prop";
    EXPECT_EQ(PlayeData::Instance().pvp_wx_PropShareEverydayNum, 0);
}

#ifdef PAIRTABLE_DEVTOOLS
// The debug robot duels: no apply, the level 10001, the robot's kind and speed drawn from
// the typed speed (kind 2 shows 1.0 as the player's own), its name on the card; then the
// hand-over as after a robot pairing, marked as a debug duel.
TEST_F(PvpEntry, DebugRobotDuelsSetUpTheirRobotWithoutAnApply) {
    struct Case {
        int kind;
        float typed;
        const char* shownOwn;
        float lo, hi;
        const char* name;
    };
    for (const Case& c : {Case{1, 7.5f, "7.5秒/对", 6.5f, 9.0f, "甲型"}, Case{2, 7.5f, "1.0秒/对", 7.5f, 9.0f, "乙型"}}) {
        SCOPED_TRACE(c.kind);
        UIMatchPVPPlay* entry = OpenEntry();
        ASSERT_NE(entry, nullptr);
        entry->OnPlayJiaRobotClick(c.typed);
        EXPECT_EQ(UIMatchPVPMarry::Instance(), nullptr) << "the choice is checked first";
        for (int id : {1003, 1009}) {
            // An owned prop is chosen at once; a guide prop not yet owned through its gift.
            auto chosen = [entry, id] {
                auto& side = id == 1003 ? entry->curSelectLeftProp : entry->curSelectRightProp;
                return side && side->curPropID == id;
            };
            entry->TileOf(id)->OnPropBGBtnClick();
            ASSERT_TRUE(FramesUntil([&] { return chosen() || PopupSet(); }));
            if (!chosen()) UIMatchGetPVPProp::Instance()->OnGetBtnClick();
            ASSERT_TRUE(FramesUntil(chosen));
        }
        if (c.kind == 1) entry->OnPlayJiaRobotClick(c.typed);
        else entry->OnPlayYiRobotClick(c.typed);
        ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isPaired; }));
        UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
        PVPSystem& s = PVPSystem::Instance();
        EXPECT_EQ(marry->currentPvpStatus, PBNS::FIGHT_ROBOT);
        EXPECT_EQ(s.levelExcelId, 10001);
        EXPECT_EQ(s.robotType, c.kind);
        EXPECT_TRUE(s.isGmRobot);
        EXPECT_EQ(marry->playerAbilitySpeed->text(), c.shownOwn);
        EXPECT_GE(marry->robotAbilitySpeed, c.lo);
        EXPECT_LE(marry->robotAbilitySpeed, c.hi);
        const float robotSpeed = marry->robotAbilitySpeed;
        ASSERT_TRUE(FramesUntil([marry, c] { return marry->player2Name->text() == c.name; }));
        EXPECT_NE(PvpPropIdOfServerName(s.player2SelectProp1Name), 1011) << "never the frost overlay";
        ASSERT_TRUE(FramesUntil(InPvpMatch));
        EXPECT_FALSE(Logged("匹配成功自己消除速度为")) << "no apply was sent";
        const MatchServices& m = MatchServices::Instance();
        EXPECT_TRUE(m.pvpIsGmRobot);
        EXPECT_EQ(m.pvpLevelExcelId, 10001);
        EXPECT_EQ(MatchGameController::Instance()->robotType, c.kind);
        EXPECT_FLOAT_EQ(MatchGameController::Instance()->robotAbilitySpeed, robotSpeed);
        // Back to the menu for the next kind.
        PVPSystem::Instance().RoomResetting();
        auto param = std::make_shared<KStore::GameOutStateParam>();
        KStore::StateTransform::TransformState(KStore::StateDefine::GAMEOUT_STATE, param);
        ASSERT_TRUE(FramesUntil([] {
            return MatchGameController::Instance() == nullptr && InState(KStore::StateDefine::GAMEOUT_STATE);
        }));
    }
}
#endif

// The opponent card's entrance: filled at once, grown to 1.1 and back to 1, both cards set
// at +-600 and slid in to +-105, each overshooting to 225 and back past 185 to rest at 205,
// while VS squashes to (0.8, 1.1) and returns to 1.
TEST_F(PvpEntry, TheOpponentCardEntersWithItsScalesAndSlides) {
    UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>([](UIMatchPVPMarry* m) {
        m->refreshPvpStatus = -1;  // no search: the animation alone
        m->SetPlayerSelectProp(1005, 1003, 1009, 1010);
    });
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() != nullptr; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    engine::Transform* left = marry->playerInfoObj->transform();
    engine::Transform* right = marry->playerInfoObj2->transform();
    engine::Transform* vs = marry->VS->transform();
    marry->SetPlayer2Data(3, "2", "对手", 4.25f, "FallProp", "", "12");
    Frames(2);
    EXPECT_EQ(marry->player2Name->text(), "对手") << "filled as the growth starts";
    EXPECT_EQ(marry->player2AbilitySpeed->text(), "4.3秒/对");
    EXPECT_EQ(marry->player2PVPModePlayCount->text(), "对局12次");
    EXPECT_EQ(PVPSystem::Instance().player2PVPData.selectProp2Id, 1006) << "an empty assist name falls back";
    // Each value's course as its turning points (where it changes direction) and its end.
    struct Course {
        std::vector<float> turns;
        float last = 0;
        int dir = 0;
        bool started = false;
        void Add(float v) {
            if (started && v != last) {
                const int d = v > last ? 1 : -1;
                if (dir != 0 && d != dir) turns.push_back(last);
                dir = d;
            }
            last = v;
            started = true;
        }
    };
    Course scale, lx, rx, vsx, vsy;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        scale.Add(right->localScale().x);
        lx.Add(left->localPosition().x);
        rx.Add(right->localPosition().x);
        vsx.Add(vs->localScale().x);
        vsy.Add(vs->localScale().y);
    }
    auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 0.5f) return false;
        return true;
    };
    auto text = [](const Course& c) {
        std::string out;
        for (float v : c.turns) out += std::to_string(v) + " ";
        return out + "end " + std::to_string(c.last);
    };
    EXPECT_EQ(scale.turns.size(), 1u) << text(scale);
    if (!scale.turns.empty()) {
        EXPECT_NEAR(scale.turns[0], 1.1f, 0.001f);
    }
    EXPECT_FLOAT_EQ(scale.last, 1.0f);
    // Left: from where the template put it to -600 (set), in to -105, out to -225, back to
    // -185, at rest at -205; the right card mirrors it.
    ASSERT_GE(lx.turns.size(), 3u) << text(lx);
    const std::vector<float> leftTail(lx.turns.end() - 3, lx.turns.end());
    const std::vector<float> rightTail(rx.turns.end() - std::min<ptrdiff_t>(3, rx.turns.size()), rx.turns.end());
    EXPECT_TRUE(near(leftTail, {-105, -225, -185})) << text(lx);
    EXPECT_TRUE(near(rightTail, {105, 225, 185})) << text(rx);
    EXPECT_FLOAT_EQ(lx.last, -205.0f);
    EXPECT_FLOAT_EQ(rx.last, 205.0f);
    EXPECT_FLOAT_EQ(left->localPosition().y, 50.0f);
    EXPECT_TRUE(near(vsx.turns, {0.8f}) && std::abs(vsx.last - 1) < 1e-4f) << text(vsx);
    EXPECT_TRUE(near(vsy.turns, {1.1f}) && std::abs(vsy.last - 1) < 1e-4f) << text(vsy);
}

// The close button goes back to the screen under the entry: the more-modes screen when it
// is open, else the menu; with neither (the way back from a duel opens the entry alone) the
// menu opens.
TEST_F(PvpEntry, TheCloseButtonGoesBackToTheScreenUnderItOrOpensTheMenu) {
    UIManager* ui = UIManager::Instance();
    struct Case {
        bool menu, more, moreAfter;
    };
    for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.menu) + std::to_string(c.more));
        if (c.more) ui->OpenUIAsync<UIMatchMoreMode>();
        else ui->CloseUI(EUIType::UIMatchMoreMode);
        if (c.menu) ui->OpenUIAsync<UIMatchMain>();
        else ui->CloseUI(EUIType::UIMatchMain);
        ASSERT_TRUE(FramesUntil([&] {
            return ui->IsHasUI(EUIType::UIMatchMoreMode) == c.more && ui->IsHasUI(EUIType::UIMatchMain) == c.menu;
        }));
        UIMatchPVPPlay* entry = OpenEntry();
        ASSERT_NE(entry, nullptr);
        entry->CloseBtnClick();
        ASSERT_TRUE(FramesUntil([&] { return !ui->IsHasUI(EUIType::UIMatchPVPPlay); }));
        EXPECT_EQ(ui->IsHasUI(EUIType::UIMatchMoreMode), c.moreAfter);
        EXPECT_TRUE(c.more || ui->IsHasUI(EUIType::UIMatchMain)) << "no screen to go back to";
    }
}

// The friend-room helpers against the server: create puts the session in TeamWait and calls
// back, cancel calls back; without a reply neither calls back and the network failure is
// toasted. The room tips by number.
TEST_F(PvpEntry, TheRoomHelpersCallBackOnTheirRepliesAndTheTipsByNumber) {
    UIMatchPVPPlay* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    bool created = false, left = false;
    entry->CreatePVPRoom("NightFallsProp;GlowProp;0", [&created] { created = true; });
    ASSERT_TRUE(FramesUntil([&created] { return created; }));
    EXPECT_EQ(PVPSystem::Instance().currentPvpStatus, PBNS::TEAM_WAIT);
    entry->backPVPRoom([&left] { left = true; });
    ASSERT_TRUE(FramesUntil([&left] { return left; }));

    auto tips = [] {
        std::vector<std::string> out;
        for (const auto& t : MessageManager::Instance()->TipsQueue()) out.push_back(t.content);
        return out;
    };
    PlayerNet::postOverride = [](const PlayerNet::Message&, std::function<void(PlayerNet::Reply)> done) { done(nullptr); };
    created = left = false;
    entry->CreatePVPRoom("NightFallsProp;GlowProp;0", [&created] { created = true; });
    ASSERT_FALSE(tips().empty());
    EXPECT_EQ(tips().back(), PlayerNet::kNetworkFailText);
    MessageManager::Instance()->AddTips("-");
    entry->backPVPRoom([&left] { left = true; });
    PlayerNet::postOverride = nullptr;
    EXPECT_FALSE(created || left);
    ASSERT_FALSE(tips().empty());
    EXPECT_EQ(tips().back(), PlayerNet::kNetworkFailText);

    for (auto [n, text] : std::vector<std::pair<int, std::string>>{
             {1, "无该房间号，可能房间已解散"}, {2, "房间已满人"}, {0, ""}, {3, ""}}) {
        MessageManager::Instance()->AddTips("-");
        UIMatchPVPPlay::displayTips(n);
        ASSERT_FALSE(tips().empty());
        EXPECT_EQ(tips().back(), text) << n;
    }
}

}  // namespace
