// Each prop has one name, and every screen that names it shows that one: the prop buttons of
// the match's HUD, the shop's gifts and the duel entry's tiles.
#include <map>
#include <string>

#include "PvpDuelFixture.h"
#include "app/MatchDriver.h"
#include "match/UIMatchGame.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchShop.h"

namespace e2e {
namespace {

using PropNames = PvpDuelFixture;

// A text as it reads, without its colour tags.
std::string Plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 7, "<color=") == 0 || text.compare(i, 8, "</color>") == 0) {
            i = text.find('>', i);
            if (i == std::string::npos) break;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string TextOf(const engine::Text* t) { return t ? Plain(t->text()) : std::string("(none)"); }

TEST_F(PropNames, EveryScreenGivesAPropTheSameName) {
    struct Case {
        const char* name;
        const char* hudButton;  // the match HUD's prop button, or none
        int shopItem;           // the item a shop gift gives, or 0
        int duelProp;           // the duel's prop, or 0
    };
    const Case cases[] = {
        {"时间冻结", "frozenPropBtn", 0, 0},     {"跃然而起", "jumpPropBtn", 0, 1007},
        {"自动飞入", "autoFlyInPropBtn", 80008, 1008}, {"突出显示", "glowPropBtn", 80009, 1009},
        {"原地变身", "henshinPropBtn", 0, 1006}, {"冰封", nullptr, 80002, 1001},
    };

    std::map<int, std::string> shop;
    ASSERT_TRUE(ScreenOpeners::Open("UIMatchShop"));
    ASSERT_TRUE(FramesUntil([] { return UIMatchShop::Instance() && !UIMatchShop::Instance()->shopItems.empty(); }));
    for (const auto& item : UIMatchShop::Instance()->shopItems)
        if (item && item->mcsvData) shop[item->mcsvData->itemID()] = TextOf(item->txt_tittle.get());
    UIManager::Instance()->CloseUI(EUIType::UIMatchShop);

    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    std::map<int, std::string> duel;
    for (const Case& c : cases)
        if (c.duelProp) duel[c.duelProp] = entry->TileOf(c.duelProp) ? TextOf(entry->TileOf(c.duelProp)->propName.get()) : "";
    UIManager::Instance()->CloseUI(EUIType::UIMatchPVPPlay);

    app::MatchDriver driver(GameType::Main, 3, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        return driver.started() && InState(KStore::StateDefine::GAME_STATE) && UIMatchGame::Instance();
    }));
    engine::Transform* bar = UIMatchGame::Instance()->Root()->transform()->Find("PropBar");
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hudButton) {
            engine::Transform* label = bar->Find(std::string(c.hudButton) + "/Name");
            EXPECT_EQ(TextOf(label ? label->sceneObject()->GetComponent<engine::Text>() : nullptr), c.name) << "the HUD";
        }
        if (c.shopItem) {
            EXPECT_EQ(shop[c.shopItem], c.name) << "the shop";
        }
        if (c.duelProp) {
            EXPECT_EQ(duel[c.duelProp], c.name) << "the duel";
        }
    }
}

}  // namespace
}  // namespace e2e
