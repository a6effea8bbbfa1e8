// The start-up screen's bar and the debug login panel, over the package's templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "net/account/Login.h"
#include "screens/UILogin.h"
#include "screens/UIStartLoading.h"
#include "sdk/LoginData.h"
#include "tests/support/RuntimeTest.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"

namespace {

// Opens two screens through the shared UIManager and drives them the way a player or the frame
// loop would, then checks the request built from saved login data. The loading screen is fed
// progress targets and stepped frame by frame through its splash. The login panel is pressed with
// more fields filled each time, and its tips and logged warnings show how far each press got. The
// request test uses no fixture because it only maps one struct to a message.
class StartScreensTest : public engine::testing::RuntimeTest {};

TEST_F(StartScreensTest, TheBarStaysWithinItsRangeAndShowsAWholePercentage) {
    UIStartLoading* ui = UIManager::Instance()->OpenUI<UIStartLoading>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->ProgressValue);
    // The value is clamped to 0..1 and the label is cut to a whole percent: 0.104 keeps its value
    // but reads 10%, while 1.7 becomes 1.0 and reads 100%.
    struct Case {
        float target, value;
        const char* label;
    } cases[] = {{0.05f, 0.05f, "5%"}, {0.104f, 0.104f, "10%"}, {1.7f, 1.0f, "100%"}, {-0.2f, 0.0f, "0%"}};
    for (const Case& c : cases) {
        ui->SetTargetProGress(c.target);
        EXPECT_FLOAT_EQ(ui->GetProgressValue(), c.value) << c.target;
        EXPECT_EQ(ui->ProgressValue->text(), c.label) << c.target;
    }
}

TEST_F(StartScreensTest, TheSplashEndsAfterItsFadesAndTheLogoTime) {
    UIStartLoading* ui = UIManager::Instance()->OpenUI<UIStartLoading>();
    ASSERT_NE(ui, nullptr);
    ui->StartLogoAni();
    Frames(110);  // 2.2 s on the 0.02 s step
    EXPECT_FALSE(ui->IsLogoFinish());
    // These frames bring the total to 125, or 2.5 s, so the splash has to end between 2.2 s and
    // 2.5 s.
    Frames(15);
    EXPECT_TRUE(ui->IsLogoFinish());
}

TEST_F(StartScreensTest, TheDebugLoginPanelOnlyChecksItsFields) {
    UILogin* ui = UIManager::Instance()->OpenUI<UILogin>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->InputUserName && ui->InputPassWord && ui->btn_ok);
    std::vector<std::string> warnings;
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns.
    int sink = engine::Log::AddSink([&warnings](engine::LogLevel level, const std::string& l) {
        if (level == engine::LogLevel::Warning) warnings.push_back(l);
    });
    auto tips = [] {
        std::vector<std::string> out;
        for (const auto& t : MessageManager::Instance()->TipsQueue()) out.push_back(t.content);
        return out;
    };
    ui->btn_ok->onClick.Invoke();
    EXPECT_EQ(tips(), (std::vector<std::string>{"账号不能为空"}));
    ui->InputUserName->SetText("dev");
    ui->btn_ok->onClick.Invoke();
    EXPECT_EQ(tips(), (std::vector<std::string>{"账号不能为空", "密码不能为空"}));
    ui->InputPassWord->SetText("pw");
    ui->btn_ok->onClick.Invoke();
    // Tips pile up in the queue, so an unchanged count of two means the press with both fields
    // filled raised none.
    EXPECT_EQ(tips().size(), 2u);
    EXPECT_EQ(warnings, (std::vector<std::string>{"点击登录"}));
    engine::Log::RemoveSink(sink);
}

// The login button's request by login type: each listed type fills its own fields; a type
// the button does not know carries the type and nothing else.
TEST(StartLoginRequest, EachLoginTypeFillsOnlyItsFields) {
    LoginData d(1, "tok", "uid-7", "name", 12, 34);
    d.openID = "open";
    struct Case {
        int type;
        std::string user, password, sdkKey, platformUser, miniOpenid, miniToken;
        int gameId;
    };
    for (const Case& c : std::vector<Case>{
             {0, "open", "tok", "", "", "", "", 0},
             {1, "", "", "tok", "uid-7", "", "", 12},
             {2, "", "", "", "", "open", "tok", 0},
             {3, "", "", "", "", "open", "tok", 0},
             {4, "", "", "", "", "", "", 0},
             {-1, "", "", "", "", "", "", 0},
         }) {
        // Only the type changes between rows, so any difference in the message comes from it and
        // not from the data.
        d.loginType = c.type;
        const PBNS::C2SUserLogin m = BuildUserLogin(d);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(m.logintype(), c.type);
        EXPECT_EQ(m.username(), c.user);
        EXPECT_EQ(m.password(), c.password);
        EXPECT_EQ(m.sdkloginkey(), c.sdkKey);
        EXPECT_EQ(m.platformuserid(), c.platformUser);
        EXPECT_EQ(m.minigame_openid(), c.miniOpenid);
        EXPECT_EQ(m.minigame_token(), c.miniToken);
        EXPECT_EQ(m.sdkgameid(), c.gameId);
    }
}

}  // namespace
