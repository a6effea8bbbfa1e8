// The buttons that ask the SDK for the player's profile (the menu's head photo, the
// unlimited-time ranking buttons of the more-modes screen and the result screens) carry the
// user-info component; the profile its provider gives takes over the player's nickname and
// portrait. The base provider knows no user, and the player keeps their own.
#include <functional>
#include <optional>
#include <string>

#include "ScreenLook.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIMatchResults.h"
#include "sdk/GameClub.h"

namespace e2e {
namespace {

// A provider that knows the SDK user `nick`.
class KnownUser : public BaseUserInfoComponent {
public:
    std::string nick;
    void GetUserInfo(std::function<void(const std::optional<UserInfo>&)> done) override {
        if (done) done(UserInfo{nick, "https://cdn.example.com/" + nick + ".png"});
    }
};

struct ProfileButton {
    const char* screen;
    std::function<engine::Button*(UIBase&)> button;
};

class UserInfoTest : public ScreenLookTest {};

TEST_F(UserInfoTest, EachProfileButtonAsksItsOwnUserInfoComponent) {
    const ProfileButton cases[] = {
        {"UIMatchMain", [](UIBase& s) { return static_cast<UIMatchMain&>(s).HeadPhotoBtn.get(); }},
        {"UIMatchMoreMode",
         [](UIBase& s) {
             auto& more = static_cast<UIMatchMoreMode&>(s);
             return more.unlimitedObjClass ? more.unlimitedObjClass->rankingListBtn.get() : nullptr;
         }},
        {"UIMatchVictory", [](UIBase& s) { return static_cast<UIMatchVictory&>(s).unlimitedRanklistBtn.get(); }},
        {"UIMatchFailure", [](UIBase& s) { return static_cast<UIMatchFailure&>(s).unlimitedRanklistBtn.get(); }},
    };
    PlayeData& p = PlayeData::Instance();
    for (const ProfileButton& c : cases) {
        SCOPED_TRACE(c.screen);
        UIBase* screen = c.screen == std::string("UIMatchMain") ? UIMatchMain::Instance() : Open(c.screen);
        ASSERT_NE(screen, nullptr);
        engine::Button* button = c.button(*screen);
        ASSERT_NE(button, nullptr);
        // Shown as for an unlimited-time result (the component wakes with its button).
        for (engine::Transform* t = button->transform(); t; t = t->parent()) t->sceneObject()->SetActive(true);
        auto* info = button->sceneObject()->GetComponent<GetUserInfoComponent>();
        ASSERT_NE(info, nullptr) << "the button carries no user-info component";
        ASSERT_NE(info->Component.get(), nullptr);

        // The base provider: the player's own nickname and portrait stay.
        const std::string nick = p.nickName, icon = p.showIconUrl;
        button->onClick.Invoke();
        EXPECT_EQ(p.nickName, nick);
        EXPECT_EQ(p.showIconUrl, icon);

        auto* user = button->sceneObject()->AddComponent<KnownUser>();
        user->nick = std::string("nick-") + c.screen;
        info->Component = engine::Ref<BaseUserInfoComponent>(user);
        button->onClick.Invoke();
        EXPECT_EQ(p.nickName, user->nick);
        EXPECT_EQ(p.showIconUrl, "https://cdn.example.com/" + user->nick + ".png");
        Frames(30);
    }
    EXPECT_FALSE(Logged("GetUserInfo: no user-info component"));
}

}  // namespace
}  // namespace e2e
