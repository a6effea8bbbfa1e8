// The account login and controller: the USER_LOGIN request of each login type, the open id
// kept in the preferences, the silent-login guard, the announcement, the upload refusals
// and the server tasks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/AppManager.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/account/Login.h"
#include "net/account/ServerCtrl.h"
#include "net/account/ServerTasks.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tests/support/LogTest.h"

namespace {

using AccountTest = engine::testing::LogTest;

// The message has a separate group of fields for each kind of login: the sdk and platform fields
// for type 1, username and password for a plain open id, and the minigame pair for types 2 and 3.
// Fields of the other kinds must stay empty.
TEST_F(AccountTest, EachLoginTypeFillsItsOwnFieldsOfTheUserLogin) {
    LoginData platformAccount(1, "tok", "uid-1", "name-1", 7, 8);
    auto m1 = BuildUserLogin(platformAccount);
    EXPECT_EQ(m1.logintype(), 1);
    EXPECT_EQ(m1.sdkloginkey(), "tok");
    EXPECT_EQ(m1.platformuserid(), "uid-1");
    EXPECT_EQ(m1.platformusername(), "name-1");
    EXPECT_EQ(m1.sdkgameid(), 7);
    EXPECT_EQ(m1.sdkplatfromid(), 8);
    EXPECT_TRUE(m1.username().empty() && m1.minigame_openid().empty());

    LoginData openIdAccount("open-1");
    // The token is set afterwards because this constructor takes only the open id. It travels as
    // the password.
    openIdAccount.token = "tok0";
    auto m0 = BuildUserLogin(openIdAccount);
    EXPECT_EQ(m0.username(), "open-1");
    EXPECT_EQ(m0.password(), "tok0");
    EXPECT_TRUE(m0.sdkloginkey().empty());

    for (int type : {2, 3}) {
        LoginData mini("open-m");
        mini.loginType = type;
        mini.token = "tokm";
        auto m = BuildUserLogin(mini);
        EXPECT_EQ(m.minigame_openid(), "open-m");
        EXPECT_EQ(m.minigame_token(), "tokm");
        EXPECT_TRUE(m.username().empty());
    }
}

// "-1" stands for having no open id. SetLoginData first moves the stored id into oldOpenId and
// then writes the new one, so the preference goes from "previous" to "-1" to "open-7", with
// oldOpenId one step behind.
TEST_F(AccountTest, TheStoredOpenIdIsMinusOneWithoutAnAccountAndForAPlatformAccount) {
    LoginCtrl& ctrl = LoginCtrl::Instance();
    EXPECT_EQ(ctrl.LoginOpenId(), "-1");
    engine::Prefs::SetString("openId", "previous");
    ctrl.SetLoginData(LoginData(1, "tok", "uid", "name", 1, 2));
    EXPECT_EQ(ctrl.oldOpenId, "previous");
    EXPECT_EQ(engine::Prefs::GetString("openId"), "-1");
    ctrl.SetLoginData(LoginData("open-7"));
    EXPECT_EQ(engine::Prefs::GetString("openId"), "open-7");
    EXPECT_EQ(ctrl.oldOpenId, "-1");
}

// The guard is loginWaiting: set when a login starts and cleared by the answer, whether failure or
// success. Were it left set after a failure, later logins would all be dropped.
TEST_F(AccountTest, TheSilentLoginGuardIsReleasedByTheAnswerWhateverItSays) {
    std::vector<const LoginData*> answers;
    auto cb = [&answers](const LoginData* d) { answers.push_back(d); };
    ServerCtrl::Instance().RunLogin(cb);
    EXPECT_TRUE(Login::Instance().loginWaiting);
    ServerCtrl::Instance().RunLogin(cb);  // dropped while the first waits
    EXPECT_EQ(Count("loginWaiting  return 了"), 1);

    // The SDK object keeps the pending callback in _action, so calling it by hand plays the part
    // of the SDK's answer.
    auto answer = DOVODAZIZuvurod::Instance()._action;
    ASSERT_TRUE(answer);
    answer(false, nullptr, {-5});
    ASSERT_EQ(answers.size(), 1u);
    // Only the first caller is told, and a failure reaches it as a null pointer; the dropped call
    // gets no answer.
    EXPECT_EQ(answers[0], nullptr);
    EXPECT_FALSE(Login::Instance().loginWaiting);

    ServerCtrl::Instance().RunLogin(cb);  // a retry starts a new login
    LoginData account(1, "tok", "uid", "name", 1, 2);
    DOVODAZIZuvurod::Instance()._action(true, &account, {});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[1], nullptr);
    EXPECT_FALSE(Login::Instance().loginWaiting);
    EXPECT_TRUE(Login::Instance().loginSuccess);
    // The count is still 1, which shows the retry was let through and not dropped.
    EXPECT_EQ(Count("loginWaiting  return 了"), 1);
}

// The text is passed by reference and comes back empty even when an announcement has been set.
TEST_F(AccountTest, NoAnnouncementIsShownEvenOnceOneIsSet) {
    std::string text = "x";
    EXPECT_FALSE(ServerCtrl::Instance().TryShowAnnounce(text));
    EXPECT_EQ(text, "");
    ServerCtrl::Instance().SetAnnounce("停服维护");
    text = "x";
    EXPECT_FALSE(ServerCtrl::Instance().TryShowAnnounce(text));
    EXPECT_EQ(text, "");
    ServerCtrl::Instance().ClearOldData();
    EXPECT_FALSE(ServerCtrl::Instance().TryShowAnnounce(text));
}

// The checks run in order: record state, open id, then the file. Each step below repairs the
// previous cause so that the next check is reached. A refusal neither calls the callback nor
// stores an upload time.
TEST_F(AccountTest, AnUploadIsRefusedForAnAbnormalRecordAMissingOpenIdAndAnUnreadableFile) {
    ServerCtrl& ctrl = ServerCtrl::Instance();
    int calls = 0;
    auto result = [&calls](bool, const std::string&) { ++calls; };
    ctrl.SetLocalRecordState(ERecordState::dirty);
    ctrl.SaveRecord("open-1", true, result);
    EXPECT_EQ(Count("不是正常存档不能上传到服务器"), 1);
    ctrl.SetLocalRecordState(ERecordState::normal);
    ctrl.SaveRecord("-1", true, result);
    EXPECT_EQ(Count("openId 错误 无法上传存档-1"), 1);
    ctrl.SaveRecord("open-1", true, result);  // no save file was ever written
    EXPECT_EQ(Count("本地存档文件无法读取，跳过上传"), 1);
    EXPECT_FALSE(engine::Prefs::HasKey("lastUploadRecordTime"));
    EXPECT_EQ(calls, 0);
}

TEST_F(AccountTest, TheUploadStubCyclesAtOneFourAndNineSecondsAndIsRemovedAfterwards) {
    auto task = Server::AutoUploadDefencerDataTask::QueuedTaskNotDuplicated();
    // Asking again returns the task already queued, so the list holds one.
    EXPECT_EQ(Server::AutoUploadDefencerDataTask::QueuedTaskNotDuplicated(), task);
    ASSERT_EQ(ServerCtrl::Instance().Tasks().size(), 1u);
    std::vector<int> cycleSteps;
    int doneStep = 0;
    for (int step = 1; step <= 12 && !ServerCtrl::Instance().Tasks().empty(); ++step) {
        int before = task->m_Counter;
        // One step is 1000 ms, so step numbers are seconds. The counter moves at 1, 4 and 9, with
        // gaps of 3 and 5 seconds between.
        ServerCtrl::Instance().DoUpdate(1000, 1000);
        if (task->m_Counter != before) cycleSteps.push_back(step);
        // Keeps only the first step at which the task is seen as done.
        if (!doneStep && task->GetState() == Server::ServerTaskState::Done) doneStep = step;
    }
    EXPECT_EQ(cycleSteps, (std::vector<int>{1, 4, 9}));
    EXPECT_EQ(doneStep, 10);
    EXPECT_TRUE(ServerCtrl::Instance().Tasks().empty());
}

// Two failures in a row still queue a single task. The first update only starts it and counts no
// time; 300000 ms is exactly the interval and does nothing, and one more millisecond fires the
// login.
TEST_F(AccountTest, TheAutoLoginFiresOnlyPastItsInterval) {
    ServerCtrl::Instance().OnLoginSDKFail();
    ServerCtrl::Instance().OnLoginSDKFail();
    ASSERT_EQ(ServerCtrl::Instance().Tasks().size(), 1u);
    ServerCtrl::Instance().DoUpdate(0, 0);          // starts it
    ServerCtrl::Instance().DoUpdate(300000, 0);     // exactly the interval: not yet
    EXPECT_EQ(Count("静默登录"), 0);
    ServerCtrl::Instance().DoUpdate(1, 0);
    EXPECT_EQ(Count("静默登录"), 1);
    ServerCtrl::Instance().OnLoginSDKSuccess();
    EXPECT_TRUE(ServerCtrl::Instance().Tasks().empty());
}

TEST_F(AccountTest, TheReviewPollDoublesToTenSecondsAndAcceptsOnlyAWellFormedSwitch) {
    Server::AutoGetPingShenInfoTask task;
    task.TaskStart();
    std::vector<float> intervals;
    for (int i = 0; i < 6; ++i) {
        intervals.push_back(task.nextDoTime);
        // One millisecond past the interval triggers the poll and the next doubling. After 8000
        // the double would be 16000, which is capped at 10000.
        task.TaskDoing(task.nextDoTime + 1);
    }
    EXPECT_EQ(intervals, (std::vector<float>{1000, 2000, 4000, 8000, 10000, 10000}));

    AppManager::clientVersion = 105;
    // The bad replies are text that is not JSON, a code given as a string, a switch that is a
    // number, a version with a letter in it, and a non-zero code. Each leaves the task polling.
    for (const char* bad : {"not json", R"({"code":"0","outVO":"105_True"})", R"({"code":0,"outVO":7})",
                            R"({"code":0,"outVO":"1x5_True"})", R"({"code":1,"outVO":"105_True"})"}) {
        task.OnReply(true, bad);
        EXPECT_EQ(task.GetState(), Server::ServerTaskState::Doing) << bad;
    }
    EXPECT_FALSE(AppManager::isPingShen);
    task.OnReply(true, R"({"code":0,"outVO":"105_True"})");
    EXPECT_EQ(task.GetState(), Server::ServerTaskState::Done);
    // The switch applies to a version: "105_True" matches the client version 105 set above.
    EXPECT_TRUE(AppManager::IsVersionInPingShen());
}

}  // namespace
