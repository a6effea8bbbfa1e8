// The ranking screens over the package's templates: the province list's rows and own line,
// the unlimited-time own entry's texts, the rows built five a frame, and other players'
// names and portraits handled as hostile text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "player/AvatarManager.h"
#include "engine/ui/Graphic.h"
#include "player/PlayeData.h"
#include "pvp/RankSystem.h"
#include "pvp/UIMatchRankingScreens.h"
#include "screens/ScreenOpeners.h"
#include "tests/pvp/ScriptedAvatars.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

// Feeds two ranking screens hand-made data, opens them through the UI manager and reads back the
// texts and pictures they show. The province test writes into the rank system's own list, while
// the unlimited-time test hands a whole reply to its system. Both also set the player's province
// before opening the screen, since the opened screen is checked without another refresh. Scripted
// avatars stand in for the fixture's whole life, and their record of fetched addresses is part of
// what is checked.
class RankingScreensTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
        avatars_ = std::make_unique<pvptest::ScriptedAvatars>();
    }
    void TearDown() override {
        // Dropped before the base teardown, the reverse of the order in which SetUp made them.
        avatars_.reset();
        RuntimeTest::TearDown();
    }
    const std::vector<std::string>& Fetched() const { return avatars_->fetched; }
    // The picture a portrait image shows, "<hidden>" when it is hidden.
    static std::string Shown(engine::Image* image) {
        // A null image reads the same as an inactive one, and only the object's own flag counts,
        // not its parents'.
        if (!image || !image->sceneObject()->activeSelf()) return "<hidden>";
        return image->sprite() ? image->sprite()->Name() : "<none>";
    }
    std::unique_ptr<pvptest::ScriptedAvatars> avatars_;
    static std::string TextAt(engine::Transform* t) {
        auto* text = t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static int ShownRows(UIMatchUnlimitedTimeRanking* s) {
        engine::Transform* parent = s->UnlimitedTimeRankObjTemplate->transform()->parent();
        int n = 0;
        // The template is a child of this same parent, so the expected counts hold only while it
        // stays inactive.
        for (int i = 0; i < parent->childCount(); ++i) n += parent->GetChild(i)->sceneObject()->activeSelf();
        return n;
    }
};

TEST_F(RankingScreensTest, TheProvinceListFillsItsRowsAndTheOwnLine) {
    std::vector<PBNS::RankInfoBase>& list = RankSystem::Instance().rankInfoBases;
    // 36 entries for 35 rows: the one beyond the rows is skipped.
    for (int i = 0; i < 36; ++i) {
        PBNS::RankInfoBase e;
        e.set_rankindex(i + 1);
        // Ids run down from 34 to 0 over the 35 rows; the 36th entry repeats id 1, already held by
        // the row at i = 33.
        e.set_provinceorteamid(i < 35 ? 34 - i : 1);
        e.set_passcount(100 - i);
        list.push_back(e);
    }
    PlayeData::Instance().provinceId = 24;  // eleventh in the list
    UIMatchRanking* s = UIManager::Instance()->OpenUI<UIMatchRanking>();
    ASSERT_NE(s, nullptr);
    engine::Transform* panel = s->Panel->transform();
    // Stops the test here if the count differs, as the loop below indexes all 35 children.
    ASSERT_EQ(panel->childCount(), 35);
    for (int k = 0; k < 35; ++k) {
        engine::Transform* row = panel->GetChild(k);
        EXPECT_EQ(TextAt(row->GetChild(0)->GetChild(1)), std::to_string(100 - k)) << k;
        if (k >= 3) {
            EXPECT_EQ(TextAt(row->GetChild(1)->GetChild(0)), std::to_string(k + 1)) << k;
        }
    }
    EXPECT_EQ(TextAt(panel->GetChild(0)->GetChild(0)->GetChild(0)), "台湾");
    EXPECT_EQ(TextAt(panel->GetChild(0)->GetChild(1)->GetChild(0)), "") << "the first three show medals";
    engine::Transform* own = s->MyRanking->transform();
    // Province 24 sits at i = 10 (34 - 10), hence rank 11 and 100 - 10 = 90 passes.
    EXPECT_EQ(std::make_tuple(TextAt(own->GetChild(0)), TextAt(own->GetChild(1)), TextAt(own->GetChild(2))),
              std::make_tuple("11", "贵州", "90"));
}

// Portrait texts of the rows, in turn, and the picture each row shows: built-in numbers,
// empty and unknown texts as portrait 1, https fetched, plain http shows none.
constexpr const char* kPortraits[] = {"http://example.invalid/a.png", "https://pics.example/a.png", "3", "", "abc"};
// Matched to kPortraits by index, so both arrays must keep the same order and length; a fetched
// picture's name is its address.
constexpr const char* kShown[] = {"<hidden>", "https://pics.example/a.png", "UI/Texture/Match/HeadPortrait/ms_touxiang_3",
                                  "UI/Texture/Match/HeadPortrait/ms_touxiang_1",
                                  "UI/Texture/Match/HeadPortrait/ms_touxiang_1"};

TEST_F(RankingScreensTest, TheOwnUnlimitedTimeEntryAndTheRowsFiveAFrame) {
    UnlimitedTimeRankSystem& r = UnlimitedTimeRankSystem::Instance();
    PBNS::S2CGeneraldutyRankInfo reply;
    // Twelve entries make two full batches of five and a last one of two.
    for (int i = 0; i < 12; ++i) {
        auto* e = reply.add_rankinfos();
        e->set_rankindex(i + 1);
        e->set_score(2000 - i * 10);
        e->mutable_playerinfo()->set_showname(i == 0 ? "<color=#ff0000>大厨</color>" : "p" + std::to_string(i));
        // The https address falls to entries 1, 6 and 11, so three rows ask for the same picture.
        e->mutable_playerinfo()->set_showiconurl(kPortraits[i % 5]);
    }
    auto* me = reply.mutable_myrankinfo();
    me->set_rankindex(7);
    // Reply scores are in tenths: 1234 shows as "123.4", and the first row's 2000 as "200.0".
    me->set_score(1234);
    me->mutable_playerinfo()->set_showname("我");
    r.TakeReply(reply);
    PlayeData::Instance().provinceId = 1;
    UIMatchUnlimitedTimeRanking* s = UIManager::Instance()->OpenUI<UIMatchUnlimitedTimeRanking>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Title->text(), "得分排行榜（北京）");
    EXPECT_EQ(s->MyRank->text(), "7");
    EXPECT_EQ(s->MyScore->text(), "123.4");
    // Counted before any frame runs: the first five rows exist as soon as the screen opens, and
    // the last frame must add none.
    std::vector<int> shown = {ShownRows(s)};
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        shown.push_back(ShownRows(s));
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 10, 12, 12}));

    engine::Transform* parent = s->UnlimitedTimeRankObjTemplate->transform()->parent();
    std::vector<UnlimitedTimeRankObj*> rows;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->GetChild(i)->sceneObject()->activeSelf())
            rows.push_back(parent->GetChild(i)->sceneObject()->GetComponent<UnlimitedTimeRankObj>());
    ASSERT_EQ(rows.size(), 12u);
    ASSERT_NE(rows[0], nullptr);
    EXPECT_EQ(rows[0]->score->text(), "200.0");
    EXPECT_EQ(rows[0]->player_Name->text().find('<'), std::string::npos) << "a name's markup never acts";
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Shown(rows[i]->headPortrait.get()), kShown[i % 5]) << i;
    // The player's own line, with no portrait text: the built-in portrait 1.
    EXPECT_EQ(Shown(s->HeadPortrait.get()), "UI/Texture/Match/HeadPortrait/ms_touxiang_1");
    EXPECT_EQ(Fetched(), std::vector<std::string>{"https://pics.example/a.png"}) << "fetched once, over https only";

    // Scores here are already in shown units, unlike the reply's. A zero score overrides even rank
    // 3, and 1000 is the last rank shown as a number; 0 and 1001 both count as unranked.
    for (auto [rank, score, rankText, scoreText] : std::vector<std::tuple<int, float, std::string, std::string>>{
             {3, 0.0f, "--", "未通关"}, {1001, 50.0f, "未上榜", "50.0"}, {0, 12.5f, "未上榜", "12.5"}, {1000, 1.0f, "1000", "1.0"}}) {
        s->SetMyRank(rank, "x", score, "");
        EXPECT_EQ(s->MyRank->text(), rankText) << rank;
        EXPECT_EQ(s->MyScore->text(), scoreText) << rank;
    }
}

}  // namespace
