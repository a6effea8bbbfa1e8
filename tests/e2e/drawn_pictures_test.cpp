// Pictures that once were plain coloured squares, looked at on the booted client: the menu's
// portrait and title, the matchmaking screen's portraits, "VS", unknown opponent and search
// glass, and the level-start popup's prop marks are drawn pictures (several colours, none of
// them covering nearly all of it), and no icon slot of the popup is a plain square.
// PAIRTABLE_PICTURE_DIR names a folder to keep the screens' pictures in.
#include <cstdlib>
#include <map>
#include <string>

#include "ScreenChecks.h"
#include "ScreenLook.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "player/PlayeData.h"
#include "Pvp.pb.h"
#include "pvp/UIMatchPVPMarry.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchPlay.h"

namespace e2e {
namespace {

class DrawnPicturesTest : public ScreenLookTest {
protected:
    // Why the image's picture is no drawn picture; empty when it is one.
    static std::string Flatness(const engine::Image* image) { return Flatness(image ? image->sprite().get() : nullptr); }
    static std::string Flatness(const engine::Sprite* sprite) {
        if (!sprite || !sprite->GetTexture()) return "no picture";
        const engine::Texture2D& tex = *sprite->GetTexture();
        std::map<uint32_t, int> colours;  // opaque pixels by colour, 4 bits a channel
        int opaque = 0;
        for (int y = 0; y < tex.Height(); ++y)
            for (int x = 0; x < tex.Width(); ++x) {
                const engine::Color c = tex.GetPixel(x, y);
                if (c.a < 0.5f) continue;
                ++opaque;
                ++colours[(static_cast<uint32_t>(c.r * 15) << 8) | (static_cast<uint32_t>(c.g * 15) << 4) |
                          static_cast<uint32_t>(c.b * 15)];
            }
        int most = 0;
        for (const auto& [c, n] : colours) most = std::max(most, n);
        if (colours.size() < 4) return std::to_string(colours.size()) + " colours";
        if (most > opaque * 0.85) return "one colour covers " + std::to_string(most * 100 / std::max(opaque, 1)) + "%";
        return {};
    }
    void Keep(const std::string& name) {
        const char* dir = std::getenv("PAIRTABLE_PICTURE_DIR");
        if (!dir) return;
        if (auto taker = engine::gfx::PictureTaker::Create()) {
            taker->Capture();
            taker->Write(std::string(dir) + "/" + name + ".png");
        }
    }
};

TEST_F(DrawnPicturesTest, PortraitsTitleAndTheDuelsPicturesAreDrawn) {
    UIMatchMain* menu = UIMatchMain::Instance();
    ASSERT_TRUE(menu && menu->HeadPhoto && menu->Title);
    Frames(30);
    EXPECT_EQ(Flatness(menu->HeadPhoto.get()), "") << "the menu's portrait";
    EXPECT_EQ(Flatness(menu->Title.get()), "") << "the menu's title";

    // The matchmaking screen as paired (no search of its own that a missing application ends).
    UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() != nullptr; }, 10));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    marry->currentPvpStatus = PBNS::FIGHT;
    marry->SetMyData(false, 1);
    Frames(30);
    Keep("matchmaking");
    const std::pair<const char*, engine::Image*> pictures[] = {{"VS", marry->VS.get()},
                                                               {"playerIcon", marry->playerIcon.get()},
                                                               {"player2InfoIconUnknown", marry->player2InfoIconUnknown.get()},
                                                               {"seek", marry->seek.get()}};
    for (const auto& [name, image] : pictures) EXPECT_EQ(Flatness(image), "") << name;
    // Every built-in portrait, as the opponent's card shows them.
    for (int n = 1; n <= 6; ++n) {
        marry->SetPlayer2Data(1, std::to_string(n), "厨师", 2, "NightFallsProp", "GlowProp", "3");
        Frames(40);
        EXPECT_EQ(Flatness(marry->player2Icon.get()), "") << "portrait " << n;
    }
}

TEST_F(DrawnPicturesTest, TheLevelStartPopupsPropMarksAreDrawn) {
    PlayeData::Instance().TodayPassCountCommon = 1;  // no new player: the prop panel
    auto* play = static_cast<UIMatchPlay*>(Open("UIMatchPlay"));
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->BGBaoZhu && play->BGBaoZhu->activeInHierarchy());
    Keep("level_start_props");
    EXPECT_EQ(checks::PlainSquares(play->Root(), "UIMatchPlay"), std::vector<std::string>{});
    for (engine::Button* button : {play->GetBaoZhuBtn.get(), play->yaoyiyaoBtn.get()}) {
        ASSERT_NE(button, nullptr);
        for (int child = 1; child <= 3; ++child) {
            auto* mark = button->transform()->GetChild(child)->sceneObject()->GetComponent<engine::Image>();
            if (mark && mark->sceneObject()->activeInHierarchy()) {
                EXPECT_EQ(Flatness(mark), "") << button->sceneObject()->name() << " mark " << child;
            }
        }
    }
}

// Pictures that were plain squares or blank bars where the screens and scenes show them:
// the leaderboard's "我的" marker, the topic camps and their ribbons, the praise icon, the
// farm's three memory choices and its two story scenes, and the cooking scenes' dishes.
TEST_F(DrawnPicturesTest, MarkersCampsPraiseAndTheSideGamesScenesAreDrawn) {
    for (const char* path : {"UI/Texture/Match/Main/ms_icon_wode", "UI/Texture/Match/TodayTopic/ms_pic_camp1",
                             "UI/Texture/Match/TodayTopic/ms_pic_camp2", "UI/Texture/Match/ms_pic_09",
                             "UI/Texture/Match/ms_pic_09_02", "UI/Texture/Match/UIMatchGame/ms_icon_zan",
                             "Farm/UI/Recall_Fun", "Farm/UI/Recall_Explore", "Farm/UI/Recall_Farming",
                             "Game/Recall/Explore/Fire", "Game/Recall/Explore/Corn", "Game/Recall/Fun/MaFengWo",
                             "Cooking/pictureScene", "Cooking/NiuPai", "Cooking/KaoYa", "Cooking/BCMain"}) {
        const auto sprite = engine::Resources::Load<engine::Sprite>(path);
        EXPECT_EQ(Flatness(sprite.get()), "") << path;
    }
    // The camp popup shows them.
    auto* camps = Open("UIMatchSelectCamp");
    ASSERT_NE(camps, nullptr);
    Keep("select_camp");
    for (const char* name : {"Camp1Image", "Camp2Image"}) {
        auto* image = checks::Named(camps->Root(), name)->GetComponent<engine::Image>();
        EXPECT_EQ(Flatness(image), "") << name;
    }
}

}  // namespace
}  // namespace e2e
