#pragma once
// The one entry point through which the game talks to the game server. HttpPost frames a
// request message, queues it on the HTTP transport and calls the caller back exactly once
// on the main thread: with the reply the head names, with S2CCommonMsgPush when the server
// answered under command 501, or with no message on any failure.
#include <google/protobuf/message.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CmdCode.pb.h"
#include "Common.pb.h"
#include "core/FrameCallbackHooks.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Ref.h"

class NetworkManager : public KStore::Singleton<NetworkManager> {
public:
    using Message = google::protobuf::Message;
    using Response = std::function<void(std::shared_ptr<Message>)>;

    ~NetworkManager();

    std::function<void(const std::string&)> OnLog;

    void HttpPost(const std::string& url, const Message* pbData, Response response, int timeout = 10);

    // Typed variant: the callback receives the reply when it is a T, else no message. A
    // reply under command 501 goes to the common-result log and the callback gets none.
    template <typename T>
    void HttpPost(const std::string& url, const Message* pbData, std::function<void(std::shared_ptr<T>)> response,
                  int timeout = 10) {
        Post(url, pbData, timeout, [response](int cmd, std::shared_ptr<Message> reply) {
            if (cmd == PBNS::COMMON_RESULT) {
                if (auto* push = dynamic_cast<const PBNS::S2CCommonMsgPush*>(reply.get())) OnCommonResult(*push);
                reply.reset();
            }
            if (response) response(std::dynamic_pointer_cast<T>(reply));
        });
    }

    void ConnectTCP(const std::string& ip, int port, std::function<void(bool)> callback);
    bool SendTCPMessage(const Message& pbData);
    void DisConnectTCP();
    void ConnectUDP(const std::string& ip, int port, int32_t sessionId);
    bool SendUDPMessage(const Message& pbData);
    void DisConnectUDP();
    void RefreshLog();

    // Frame hook, subscribed to the per-frame event at construction: the socket pump, then
    // the HTTP transport's main-thread step with the engine's frame time.
    void DoUpdate();
    // Quit hook, subscribed to the application-quit event at construction: unsubscribes
    // both hooks, then closes the TCP service, the UDP service and the HTTP worker.
    void DoDestroy();

private:
    friend class KStore::Singleton<NetworkManager>;
    NetworkManager();
    void Unhook();

    // The hooks object the two handles belong to (a runtime reset makes a new one).
    engine::Ref<KStore::FrameCallbackHooks> hooks_;
    engine::EventHandle updateHook_ = 0;
    engine::EventHandle quitHook_ = 0;
    static void OnCommonResult(const PBNS::S2CCommonMsgPush& msg);
    void Post(const std::string& url, const Message* pbData, int timeout,
              std::function<void(int cmd, std::shared_ptr<Message>)> deliver);
};
