// The unlimited-time ranking drawn offscreen on the booted client: rows whose portrait texts
// name built-in portraits (a number, an empty or unknown text: portrait 1) show those
// pictures, the player's own line included; a plain http address shows none.
// PAIRTABLE_PICTURE_OUT names a PNG to keep the picture in.
#include <cstdlib>
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/ui/Graphic.h"
#include "pvp/RankSystem.h"
#include "pvp/UIMatchRankingScreens.h"

namespace e2e {
namespace {

class RankingPortraitsPicture : public ScreenLookTest {};

TEST_F(RankingPortraitsPicture, BuiltInPortraitsShowOnEveryRowAndTheOwnLine) {
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    const std::vector<std::string> portraits = {"1", "2", "3", "4", "5", "6", "", "abc", "http://pics.example/a.png"};
    PBNS::S2CGeneraldutyRankInfo reply;
    for (size_t i = 0; i < portraits.size(); ++i) {
        auto* e = reply.add_rankinfos();
        e->set_rankindex(static_cast<int>(i) + 1);
        e->set_score(3000 - static_cast<int>(i) * 100);
        e->mutable_playerinfo()->set_showname("厨师" + std::to_string(i + 1));
        e->mutable_playerinfo()->set_showiconurl(portraits[i]);
    }
    auto* me = reply.mutable_myrankinfo();
    me->set_rankindex(12);
    me->set_score(1500);
    me->mutable_playerinfo()->set_showname("我");  // no portrait text of its own
    UnlimitedTimeRankSystem::Instance().TakeReply(reply);
    UIBase* screen = Open("UIMatchUnlimitedTimeRanking");
    ASSERT_NE(screen, nullptr);
    auto* ranking = static_cast<UIMatchUnlimitedTimeRanking*>(screen);
    Frames(10);

    engine::Transform* parent = ranking->UnlimitedTimeRankObjTemplate->transform()->parent();
    std::vector<UnlimitedTimeRankObj*> rows;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->GetChild(i)->sceneObject()->activeSelf())
            rows.push_back(parent->GetChild(i)->sceneObject()->GetComponent<UnlimitedTimeRankObj>());
    ASSERT_EQ(rows.size(), portraits.size());
    // The picture each portrait shows (none while hidden): numbers 1-6 six different built-in
    // pictures, the empty and the unknown text portrait 1, the plain http address none.
    auto shown = [](engine::Image* image) -> const engine::Sprite* {
        return image && image->sceneObject()->activeInHierarchy() ? image->sprite().get() : nullptr;
    };
    std::vector<const engine::Sprite*> pictures;
    for (UnlimitedTimeRankObj* row : rows) pictures.push_back(shown(row->headPortrait.get()));
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_NE(pictures[i], nullptr) << portraits[i];
        for (size_t k = 0; k < i; ++k) EXPECT_NE(pictures[i], pictures[k]) << portraits[i] << " vs " << portraits[k];
    }
    EXPECT_EQ(pictures[6], pictures[0]) << "empty: portrait 1";
    EXPECT_EQ(pictures[7], pictures[0]) << "unknown: portrait 1";
    EXPECT_EQ(pictures[8], nullptr) << "plain http: none";
    EXPECT_EQ(shown(ranking->HeadPortrait.get()), pictures[0]) << "the own line: portrait 1";

    taker->Capture();
    ASSERT_TRUE(taker->Picture());
    if (const char* out = std::getenv("PAIRTABLE_PICTURE_OUT")) taker->Write(out);
}

}  // namespace
}  // namespace e2e
