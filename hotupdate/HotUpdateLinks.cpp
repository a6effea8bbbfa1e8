/*
 * Connects the update front end to the rest of the client. Install fills the shared
 * GameUpdateHandler links, gives the code patch manager a verifying runtime, and sets the
 * AppManager links that start, step and destroy the update manager. It must run before
 * hotUpdateInit, because each handler copies the links when it is built. The resource-address
 * request goes to ServerManager, whose sender is set here to post it as JSON through PostJson.
 * What the handler reports travels the other way, through listeners that BindToStartScreen adds to
 * its events.
 */
#include "hotupdate/HotUpdateLinks.h"

#include <memory>

#include "core/AppManager.h"
#include "core/AssetBundleManager.h"
#include "core/AssetInfo.h"
#include "core/AssetManager.h"
#include "core/CodePatchManager.h"
#include "core/SettingManager.h"
#include "engine/Application.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/codec/Json.h"
#include "engine/net/WebRequest.h"
#include "hotupdate/GameUpdateHandler.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/rpk/RPK.h"
#include "net/account/ServerManager.h"
#include "platform/Device.h"
#include "screens/UIStartLoading.h"
#include "tables/CSVManager.h"
#include "ui/LanguageManager.h"
#include "ui/MessageManager.h"

namespace KStore::HotUpdate {
namespace {

// Returns the owning pointer by reference so that hotUpdateInit can replace it. The second static
// exists only to register the reset hook once. Resetting destroys the handler, which expires its
// alive_ flag and silences the callbacks still sitting in the state classes.
std::unique_ptr<GameUpdateHandler>& handler() {
    static std::unique_ptr<GameUpdateHandler> h;
    static const bool hooked = (engine::Runtime::AddResetHook([] { handler().reset(); }), true);
    (void)hooked;
    return h;
}

// The game server's JSON channel: a POST of {"cmd", "data"} to "<server>/json", answered
// with the reply text on the main thread.
void PostJson(int cmd, const engine::OrderedJson& data, std::function<void(bool, const std::string&)> done) {
    std::string base = SettingManager::serverURLOverride.empty() ? SettingManager::ServerURL()
                                                                 : SettingManager::serverURLOverride;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Without a usable address the answer is given on the spot, before PostJson returns, so
    // callers must be ready for done to run inside the call.
    if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) {
        engine::Log::Warning("JSON 通道没有 http(s) 服务器地址");
        if (done) done(false, "");
        return;
    }
    engine::OrderedJson body;
    // The address request goes out as {"cmd":21,"data":{}}.
    body["cmd"] = cmd;
    body["data"] = data;
    auto request = engine::WebRequest::Post(base + "/json", engine::ToBytes(body.dump()), "application/json");
    request->SetTimeout(10);
    // Limits the reply to 1 << 20 = 1048576 bytes.
    request->SetMaxBytes(1 << 20);
    request->OnCompleted([done](engine::AsyncOperation& op) {
        const auto& reply = static_cast<const engine::WebRequest&>(op);
        // Anything but success is reported with an empty text, so a partial or error body does not
        // reach the parser.
        const bool ok = reply.result() == engine::WebRequest::Result::Success;
        if (done) done(ok, ok ? reply.text() : std::string());
    });
    // Sent last, after the limits and the completion handler are in place, so a quick completion
    // cannot be missed.
    request->Send();
}

void BindToStartScreen(GameUpdateHandler& h) {
    // Reports whole percents and only when they change: 0.475 gives 47, and a following 0.478 is
    // silent. Starting at -1 lets the first 0% through.
    h.onProgressChanged.Add([last = -1](float v) mutable {
        const int percent = static_cast<int>(v * 100);
        if (HotUpdateLinks::report && percent != last) HotUpdateLinks::report("更新进度 " + std::to_string(percent) + "%");
        last = percent;
    });
    h.onStateInfoChanged.Add([](std::string text) {
        if (HotUpdateLinks::report) HotUpdateLinks::report(text);
    });
    h.onPopupDialog.Add([](std::string content, GameUpdateHandler::Action, std::string, GameUpdateHandler::Action,
                           std::string, std::string) {
        if (HotUpdateLinks::report) HotUpdateLinks::report("对话框: " + content);
    });
    h.onProgressChanged.Add([](float v) {
        // Keeps the first 5% of the screen's bar for what precedes the update: 0 maps to 0.05, 0.5
        // to 0.525 and 1 to 1. The screen is looked up on every event, so it may appear or vanish
        // in between.
        if (UIStartLoading* s = UIStartLoading::Instance()) s->SetTargetProGress(v * 0.95f + 0.05f);
    });
    h.onStateInfoChanged.Add([](std::string text) {
        if (UIStartLoading* s = UIStartLoading::Instance()) s->SetTipsText(text);
    });
    h.onPopupDialog.Add([](std::string content, GameUpdateHandler::Action left, std::string leftText,
                           GameUpdateHandler::Action right, std::string rightText, std::string title) {
        if (MessageManager* m = MessageManager::Instance())
            m->AddTwiceConfirmBox(content, std::move(left), leftText, std::move(right), rightText, title, false);
    });
}

// Whether the installed resource list ("localHeadFile.dat" of the external folder) names the
// file with exactly these bytes, by the list's own hash method.
bool InInstalledList(const std::string& relativePath, const engine::Bytes& bytes) {
    // The list is read from disk on every call, so a check made after an update uses the newly
    // installed list. No readable list means no match.
    auto head = RPK::RPKHeader::ReadFile(KUManager::Instance().ExternalFilePath + "/localHeadFile.dat");
    if (!head) return false;
    RPK::RPKDict dict(*head);
    const RPK::RPKFileInfo* info = dict.Dict().Find(relativePath);
    // An unlisted path gives null and fails before any hash is computed.
    return info && RPK::HashUtils::Validate(RPK::HashUtils::ComputeHash(head->hashMethod, bytes), info->hash);
}

}  // namespace

void HotUpdateLinks::OpenInBrowser(const std::string& url) { platform::Device().webViews.push_back(url); }

void HotUpdateLinks::Install() {
    // The front end's links every new handler starts from (the analytics event is the
    // composition's).
    GameUpdateHandler::Links& l = GameUpdateHandler::Links::Get();
    l.translate = [](const std::string& text) { return LanguageHelper::GetText(text); };
    l.quit = [] { engine::Application::Quit(); };
    l.openUrl = HotUpdateLinks::OpenInBrowser;
    l.requestResServerInfo = [](std::function<void(bool, const std::string&)> done) {
        ServerManager::Instance().Send(eServerCmdId::requestResServerInfo, ServerManager::Json::object(),
                                       std::move(done), false, std::nullopt);
    };
    l.reloadData = [] {
        // Tables are unloaded in every case; the catalogue and the bundle cache are touched only
        // where asset bundles are enabled, and a missing bundle manager is tolerated.
        CSVManager::Instance().UnLoadALlTable();
        AssetManager& assets = AssetManager::Instance();
        if (assets.EnableAssetBundle()) {
            AssetInfo::Load(true);
            if (AssetBundleManager* bundles = assets.assetBundleManager()) bundles->CleanupCache();
        }
    };
    l.loadCodePatch = [] { CodePatchManager::Load(); };
    // A delivered code patch runs only when the installed resource list vouches for it.
    auto patchRuntime = std::make_shared<VerifiedPatchRuntime>();
    // The verifier is set before the runtime is handed over, since the move below leaves this
    // pointer empty.
    patchRuntime->SetVerifier(InInstalledList);
    CodePatchManager::SetRuntime(std::move(patchRuntime));
    AppManager::Links& links = AppManager::Links::Get();
    links.hotUpdateInit = [](int channelId) {
        // The order counts: listeners are bound and the state slots filled before Init, so the
        // first outcomes already reach the screen, and the channel id is in place when Init runs.
        // Assigning a new handler destroys the previous one.
        handler() = std::make_unique<GameUpdateHandler>();
        BindToStartScreen(*handler());
        handler()->Setup();
        KUManager& m = KUManager::Instance();
        m.channelId = channelId;
        m.Init();
    };
    links.hotUpdateStep = [] { return KUManager::Instance().UpdateStateMachine(); };
    links.hotUpdateDestroy = [] {
        // Checks for an instance first, so tearing down does not ask for a manager that was never
        // used.
        if (KUManager::HasInstance()) KUManager::Instance().DoDestroy();
    };
    links.hotUpdateRollForward = [] {
        std::string why;
        if (!KUInstall::RollForward(KUManager::Instance().ExternalFilePath, why))
            engine::Log::Error("未完成的资源安装无法继续 " + why);
    };
    // The JSON channel carries the resource-address command; the others stay without a
    // transport and are answered as failed.
    ServerManager::Instance().sender = [](eServerCmdId cmd, const ServerManager::Json& data,
                                          ServerManager::ActionResult result, bool, const std::optional<std::string>&) {
        if (cmd == eServerCmdId::requestResServerInfo) {
            PostJson(static_cast<int>(cmd), data, std::move(result));
            return;
        }
        engine::Log::Warning("JSON 命令没有通道: " + std::to_string(static_cast<int>(cmd)));
        // The failure is posted instead of called directly, so the requester hears of it after its
        // Send call has returned.
        if (result) engine::Dispatcher::Post([result] { result(false, std::string()); });
    };
}

}  // namespace KStore::HotUpdate
