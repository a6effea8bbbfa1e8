// The main menu once the boot's network waits are over: no line of it still reads as a
// wait for the network (its title line over the leaderboard included).
#include <string>

#include "ScreenLook.h"
#include "screens/UIMatchMain.h"

namespace e2e {
namespace {

class MenuTitleTest : public ScreenLookTest {};

TEST_F(MenuTitleTest, NoLineOfTheSettledMenuIsANetworkWaitMessage) {
    MainLoading* loading = MainLoading::Instance();
    ASSERT_TRUE(FramesUntil([&] { return !loading || !loading->IsPanelActive(); }, 10));
    Frames(60);
    UIMatchMain* menu = UIMatchMain::Instance();
    ASSERT_TRUE(menu && menu->Root());
    ASSERT_TRUE(menu->TitleText);
    EXPECT_FALSE(menu->TitleText->text().empty()) << "the title line over the leaderboard is empty";
    for (engine::Text* t : menu->Root()->GetComponentsInChildren<engine::Text>())
        for (const char* wait : {"加载中", "请稍候"})
            EXPECT_EQ(t->text().find(wait), std::string::npos) << t->sceneObject()->name() << " reads \"" << t->text() << "\"";
}

}  // namespace
}  // namespace e2e
