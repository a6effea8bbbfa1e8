// The skin collection in the booted client: the main menu's change-dishes button fetches the
// owned skins and opens the collection, whose card opens the skin's detail.
#include "BootFixture.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "player/SkinSystem.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchSkin.h"
#include "screens/UIMatchSkinInfo.h"

namespace e2e {
namespace {

class SkinMenuTest : public BootTest {};

TEST_F(SkinMenuTest, TheChangeDishesButtonOpensTheCollectionAndACardItsDetail) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    UIMatchMain* menu = UIMatchMain::Instance();
    ASSERT_NE(menu, nullptr);
    // A player past the first match sees the button.
    SkinSystem::hasSkin20001 = true;
    menu->RefreshButton();
    ASSERT_TRUE(menu->ChangeDishesBtn && menu->ChangeDishesBtn->sceneObject()->activeInHierarchy());
    menu->ChangeDishesBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchSkin::Instance() != nullptr; }));
    UIMatchSkin* skins = UIMatchSkin::Instance();
    engine::RectTransform* list = skins->ListOf(UIMatchSkin::SKinInterfaceType::Classic);
    ASSERT_TRUE(list && list->childCount() > 0);
    engine::Transform* page = list->GetChild(list->childCount() - 1);
    ASSERT_GT(page->childCount(), 0);
    SkinItem* first = page->GetChild(0)->sceneObject()->GetComponent<SkinItem>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Item_Id, 20001);
    EXPECT_EQ(skins->CurrentPage->text(), "1/1");
    Frames(1);  // the card's button is wired when it starts
    first->skinBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchSkinInfo::Instance() && UIMatchSkinInfo::Instance()->skinId == 20001; }));
    EXPECT_EQ(UIMatchSkinInfo::Instance()->SkinName->text(), "家常小炒");
}

}  // namespace
}  // namespace e2e
