/*
 * Connects the game to the HTTP, TCP and UDP services and drives them from the frame and quit
 * events. An HTTP request is serialised and queued in Post; its callback later runs inside
 * DoUpdate, reads the head, looks up the reply type by the command found there and parses the
 * rest. Socket sends look up the command code first and give up with false when the type is
 * unbound. Quitting unsubscribes the hooks before the services are closed.
 */
#include "net/NetworkManager.h"

#include <optional>

#include "engine/Log.h"
#include "engine/Time.h"
#include "net/HttpPackage.h"
#include "net/HttpService.h"
#include "net/MessageBinder.h"
#include "net/socket/MsgHandler.h"
#include "net/socket/TcpService.h"
#include "net/socket/UdpService.h"

NetworkManager::NetworkManager() {
    updateHook_ = KStore::FrameCallbackHooks::UpdateEvent().Add([this] { DoUpdate(); });
    quitHook_ = KStore::FrameCallbackHooks::ApplicationQuitEvent().Add([this] { DoDestroy(); });
    // Keeps the object that issued the two handles, so Unhook can tell whether they still apply.
    hooks_ = KStore::FrameCallbackHooks::Live();
    HttpService::Instance().Init();
    // Set before RefreshLog so that the services receive a callable that does nothing; calling an
    // empty std::function would throw.
    OnLog = [](const std::string&) {};
    RefreshLog();
}

// Drops the command code, so a common result reaches this callback as an ordinary message, unlike
// in the typed variant.
void NetworkManager::HttpPost(const std::string& url, const Message* pbData, Response response, int timeout) {
    Post(url, pbData, timeout, [response](int, std::shared_ptr<Message> reply) {
        if (response) response(std::move(reply));
    });
}

// When serialising fails, deliver runs before this call returns; otherwise it runs from a later
// Update. Callers must cope with both.
void NetworkManager::Post(const std::string& url, const Message* pbData, int timeout,
                          std::function<void(int cmd, std::shared_ptr<Message>)> deliver) {
    auto package = HttpPackage::Serialize(pbData, 0, 0);
    if (!package) {
        deliver(0, nullptr);
        return;
    }
    // Taken now and captured as text, because the callback runs later and must not touch pbData,
    // which the caller may have freed by then.
    const std::string name = MessageBinder::DisplayName(MessageBinder::GetCmdCode(*pbData));
    HttpService::Instance().HttpPost(
        url, std::move(package),
        [name, deliver](bool success, ByteArray& buffer) {
            // The size is checked before the head is read. A reply of exactly cHeadLength bytes
            // passes, and only a transfer that succeeded but came up short gets the extra warning.
            if (!success || buffer.DataSize() < HttpPackHeadInfo::cHeadLength) {
                if (success) {
                    engine::Log::Warning("reply to " + name + " of " + std::to_string(buffer.DataSize()) +
                                         " bytes is shorter than its " + std::to_string(HttpPackHeadInfo::cHeadLength) +
                                         "-byte head");
                }
                engine::Log::Info(" ▼ [HTTP] <color=#ff00ff>" + name + "</color> Error");
                deliver(0, nullptr);
                return;
            }
            HttpPackHeadInfo head = HttpPackage::DeserializeHeadInfo(buffer);
            const google::protobuf::Descriptor* replyType = nullptr;
            try {
                // The type follows the command in the reply's head, not the request sent, which is
                // how a common result can answer any request. An unknown command is caught here,
                // so the exception does not escape into Update and the caller still gets its
                // callback.
                replyType = MessageBinder::GetBindType(head.cmd).s2c;
            } catch (const MessageBinderError& e) {
                engine::Log::Error(e.what());
                deliver(head.cmd, nullptr);
                return;
            }
            std::shared_ptr<Message> reply;
            // Without a bound reply type, reply stays null and the command is delivered alone.
            if (replyType) reply = HttpPackage::Deserialize(replyType, buffer);
            deliver(head.cmd, std::move(reply));
        },
        timeout);
}

void NetworkManager::OnCommonResult(const PBNS::S2CCommonMsgPush& msg) { MsgHandler::OnCommonResult(msg); }

void NetworkManager::ConnectTCP(const std::string& ip, int port, std::function<void(bool)> callback) {
    TcpService::Instance().Connect(ip, port, std::move(callback));
}

namespace {

// The command of a message to send over a socket; none (logged) for an unbound type.
std::optional<int> SocketCmdCode(const google::protobuf::Message& message) {
    try {
        return MessageBinder::GetCmdCode(message);
    } catch (const MessageBinderError& e) {
        engine::Log::Error(e.what());
        return std::nullopt;
    }
}

}  // namespace

bool NetworkManager::SendTCPMessage(const Message& pbData) {
    auto code = SocketCmdCode(pbData);
    // Tests whether a code is present, not its value, so a command numbered 0 would still be sent.
    return code && TcpService::Instance().SendNetMessage(*code, &pbData, false, true);
}

void NetworkManager::DisConnectTCP() { TcpService::Instance().DisConnect(); }

void NetworkManager::ConnectUDP(const std::string& ip, int port, int32_t sessionId) {
    UdpService::Instance().Init(sessionId);
    UdpService::Instance().Connect(ip, port);
}

bool NetworkManager::SendUDPMessage(const Message& pbData) {
    auto code = SocketCmdCode(pbData);
    return code && UdpService::Instance().SendNetMessage(*code, &pbData, false);
}

void NetworkManager::DisConnectUDP() { UdpService::Instance().Close(); }

// Assigning OnLog alone does not reach the services; call this again after changing it.
void NetworkManager::RefreshLog() {
    TcpService::Instance().OnLog = OnLog;
    UdpService::Instance().OnLog = OnLog;
}

NetworkManager::~NetworkManager() { Unhook(); }

// Handles are removed only while the object that issued them is still the live one, since its
// numbers mean nothing to a successor. Clearing hooks_ makes a second call harmless, as when the
// destructor follows DoDestroy.
void NetworkManager::Unhook() {
    if (hooks_ && hooks_ == KStore::FrameCallbackHooks::Live()) {
        KStore::FrameCallbackHooks::UpdateEvent().Remove(updateHook_);
        KStore::FrameCallbackHooks::ApplicationQuitEvent().Remove(quitHook_);
    }
    hooks_.Reset();
    updateHook_ = quitHook_ = 0;
}

// Socket messages are processed ahead of the HTTP replies delivered in the same frame.
void NetworkManager::DoUpdate() {
    MsgHandler::Instance().doProcess();
    HttpService::Instance().Update(engine::Time::deltaTime(), engine::Time::frameCount());
}

void NetworkManager::DoDestroy() {
    // Comes first so that no later frame event calls DoUpdate on closed services.
    Unhook();
    TcpService::Instance().Close();
    UdpService::Instance().Close();
    HttpService::Instance().Close();
}
