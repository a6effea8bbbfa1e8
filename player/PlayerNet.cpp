/*
 * Sends requests through one place, where a test override can take them before the network does,
 * and wraps the message and loading UI so that calls do nothing while those objects do not exist.
 */
#include "player/PlayerNet.h"

#include "core/MainLoading.h"
#include "core/SettingManager.h"
#include "engine/Runtime.h"
#include "net/NetworkManager.h"
#include "ui/MessageManager.h"

namespace PlayerNet {

std::string ServerUrl() { return (serverOverride.empty() ? SettingManager::ServerURL() : serverOverride) + "/food"; }

void Post(const Message& request, std::function<void(Reply)> onReply) {
    // The static initialiser registers the reset hook on the first Post and not again.
    static const bool once = (engine::Runtime::AddResetHook([] { postOverride = nullptr; }), true);
    (void)once;
    if (postOverride) return postOverride(request, std::move(onReply));
    NetworkManager::Instance().HttpPost(ServerUrl(), &request, std::move(onReply), 10);
}

void Toast(const std::string& text) {
    if (auto* messages = MessageManager::Instance()) messages->AddTips(text);
}

void ShowLoading() {
    if (auto* loading = MainLoading::Instance()) loading->ShowLoading("", "", false);
}

void HideLoading() {
    if (auto* loading = MainLoading::Instance()) loading->HideLoading("");
}

}  // namespace PlayerNet
