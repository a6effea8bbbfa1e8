// The hooks other subsystems fill start at their loud default: listed as unconnected,
// answering what is safe, and put back by a runtime reset (never left empty).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/MainLoading.h"
#include "core/NativeTool.h"
#include "core/SafeWebRequest.h"
#include "engine/Log.h"
#include "net/account/ServerManager.h"
#include "player/PlayerSystem.h"
#include "player/SaveGameController.h"
#include "tests/support/RuntimeTest.h"

namespace {

// The four classes append to one vector, so the order of these calls fixes the order of the
// expected list below.
std::vector<std::string> Unconnected() {
    std::vector<std::string> out;
    KStore::NativeTool::UnconnectedLinks(out);
    MainLoading::UnconnectedLinks(out);
    KStore::SafeWebRequestManager::UnconnectedLinks(out);
    SaveRepository::UnconnectedLinks(out);
    return out;
}

void ConnectAll() {
    KStore::NativeTool::SetHooks({[](int) {}, [] {}, [](const std::string&) {}, [] {}});
    MainLoading::isRewardAdvLoaded = [] { return true; };
    MainLoading::showADVideoSuccess = [](int) {};
    MainLoading::onRewardWaitExit = [] {};
    KStore::SafeWebRequestManager::SetDialog(
        [](const std::string&, const std::string&, const std::string&, const std::string&, std::function<void(bool)>) {});
    KStore::SafeWebRequestManager::SetQuit([] {});
    SaveRepository::markRecordDirty = [] {};
    SaveRepository::saveOpenIdPrefs = [] {};
}

class HookDefaultsTest : public engine::testing::RuntimeTest {};

TEST_F(HookDefaultsTest, UnconnectedHooksAreListedUntilConnectedAndAResetPutsTheDefaultsBack) {
    const std::vector<std::string> all = {
        "NativeTool.Hooks.vibrate",         "NativeTool.Hooks.askHasNotch",     "NativeTool.Hooks.callToolUtils",
        "NativeTool.Hooks.askNotchScale",   "MainLoading.isRewardAdvLoaded",   "MainLoading.showADVideoSuccess",
        "MainLoading.onRewardWaitExit",     "SafeWebRequestManager.dialog",    "SafeWebRequestManager.quit",
        "SaveRepository.markRecordDirty",   "SaveRepository.saveOpenIdPrefs",
    };
    EXPECT_EQ(Unconnected(), all);
    ConnectAll();
    EXPECT_EQ(Unconnected(), std::vector<std::string>{});
    // Reset replaces the connected callables with the defaults, so code that installs hooks has to
    // do so again after a reset.
    engine::Runtime::Reset();
    EXPECT_EQ(Unconnected(), all) << "a reset restores the loud defaults";
}

TEST_F(HookDefaultsTest, UnconnectedHooksSaySoOnceAndAnswerWhatIsSafe) {
    // A missing link is reported once, so the capture must exist before the first call that
    // reports it.
    engine::LogCapture log;
    // The channel's screens: the code as its number, the text untranslated.
    ServerManager& sm = ServerManager::Instance();
    EXPECT_EQ(sm.ServerCodeText(55), "55");
    EXPECT_EQ(sm.Translate("更新"), "更新");
    sm.Toast("a");
    sm.Toast("b");
    // The message carries the argument of the first call; the second toast adds nothing to the
    // log.
    EXPECT_EQ(log.Count("[links] ServerManager.Ui.toast not connected: a"), 1u);
    EXPECT_FALSE(log.HasSubstring("not connected: b")) << "said once";
    std::vector<std::string> left;
    sm.UnconnectedLinks(left);
    EXPECT_EQ(left.size(), 11u) << "six context values and five screens";
    // A sign-in that cannot be asked answers no account; no video is ready.
    bool answered = false;
    // The default answers before runLogin returns, with a null account. Callers must therefore
    // cope with a callback that runs inside their own call.
    PlayerSystem::Instance().hooks.runLogin([&](const LoginData* account) {
        answered = true;
        EXPECT_EQ(account, nullptr);
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(MainLoading::isRewardAdvLoaded());
    // The duration passed in appears in the message, which shows that the call reached the default
    // hook.
    KStore::NativeTool::KTVibration(30);
    EXPECT_TRUE(log.Has("[links] NativeTool.Hooks.vibrate not connected: 30"));
}

}  // namespace
