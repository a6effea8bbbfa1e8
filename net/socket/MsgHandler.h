#pragma once
// Main-thread side of the socket transports: pumps both services once per frame, maps
// command codes to handler chains and watches reachability every 10 seconds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common.pb.h"
#include "core/Links.h"
#include "core/Singleton.h"
#include "net/socket/CNetRecvMsg.h"
#include "net/socket/IMessageAgent.h"

class HandleMessageAgent : public IMessageAgent {
public:
    HandleMessageAgent();
    void HandleMessage(CNetRecvMsg& msg) override;
    void RegisterMessage(int msgId, Handler handler) override;
    // Removes the most recent registration of the handler.
    void UnRegisterMessage(int msgId, const Handler& handler) override;
    Handler& MessageHandler() override { return entry_; }
    void HandleMessageImp(CNetRecvMsg& msg);

private:
    std::map<int, std::vector<Handler>> m_MessageMap;
    Handler entry_;
};

class MsgHandler : public KStore::Singleton<MsgHandler> {
public:
    static constexpr int64_t INTERVAL_KEEP_ALIVE = 100'000'000;        // 100-ns units: 10 s
    static constexpr int64_t INTERVAL_CONN_CHECK_TIMEOUT = 20'000'000;  // 2 s

    IMessageAgent& GetHandleMessageAgent() { return *m_ClientHandle; }
    void RegisterMessage(int cmd, IMessageAgent::Handler handler) {
        m_ClientHandle->RegisterMessage(cmd, std::move(handler));
    }
    void UnRegisterMessage(int cmd, const IMessageAgent::Handler& handler) {
        m_ClientHandle->UnRegisterMessage(cmd, handler);
    }

    void doProcess();
    void UpdateCurConnType();
    void StartConnCheck();
    void EndConnCheck();
    bool SendUdpHeartbeat() { return true; }
    void OnHeartBeat(CNetRecvMsg&) {}
    static void OnCommonResult(CNetRecvMsg& msg);
    static void OnCommonResult(const PBNS::S2CCommonMsgPush& msg);

    // Seams: the device's reachability (0 none, 1 carrier, 2 local network), which the
    // start-up connects to the platform's network state (unconnected: logged once, 2), and
    // the clock in 100-ns units (default: the steady clock).
    void SetReachabilityProbe(std::function<int()> probe) { reachability_ = std::move(probe); }
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    void UnconnectedLinks(std::vector<std::string>& out) const { links::CollectUnconnected(out, reachability_); }

    int lastConnType = -1;
    int curConnType = -1;
    bool isCheckConnect = false;

private:
    friend class KStore::Singleton<MsgHandler>;
    MsgHandler();
    int Reachability() const { return reachability_(); }
    int64_t Now() const;

    std::unique_ptr<HandleMessageAgent> m_ClientHandle;
    std::function<int()> reachability_ = links::Missing<int()>("MsgHandler.reachabilityProbe", [] { return 2; });
    std::function<int64_t()> clock_;
    int64_t connCheck_time = 0;
    int64_t keepAlive_time = 0;
};

namespace Game::Network {

struct MessageHandlerItem {
    PBNS::CmdCode cmd = PBNS::UNKNOWN_CMD;
    IMessageAgent::Handler proc;
};

// A handler item that decodes the body as T before calling the processor.
template <typename T>
MessageHandlerItem MakeMessageHandlerItem(PBNS::CmdCode cmd, std::function<void(std::shared_ptr<T>)> processor) {
    return {cmd, [processor](CNetRecvMsg& msg) { processor(msg.DeSerializeProtocol<T>()); }};
}

class INetMessageBase {
public:
    virtual ~INetMessageBase() = default;
    std::optional<std::vector<MessageHandlerItem>> Messages;
    virtual std::optional<std::vector<MessageHandlerItem>> RegisterMessages() = 0;
};

// Registers the handler items a processor declares, and removes those same handlers again.
class ServerEventHandler : public KStore::Singleton<ServerEventHandler> {
public:
    void AddProcessor(INetMessageBase& processor);
    void RemoveProcessor(INetMessageBase& processor);

protected:
    friend class KStore::Singleton<ServerEventHandler>;
    ServerEventHandler() = default;
};

// The name game code uses for the handler registry; it adds nothing, so its Instance()
// is the one registry.
class NetworkEventHandler : public ServerEventHandler {};

class GameServer : public KStore::Singleton<GameServer> {
public:
    void Connect(const std::string& ip, int port, std::function<void()> callback);
    void DisConnect();
    void SendMessage(const std::function<std::unique_ptr<google::protobuf::Message>()>& msgMaker);
    void PostLocalMessage(int cmd, const google::protobuf::Message& msg);
    void HeartBeat() {}
};

class BattleServer : public KStore::Singleton<BattleServer> {
public:
    void Connect(const std::string& ip, int port, int32_t sessionId);
    void Disconnect();
    void SendMessage(const std::function<std::unique_ptr<google::protobuf::Message>()>& msgMaker);
};

// An HTTP login address of the setup file; nothing logs in through it.
class LoginServer : public KStore::Singleton<LoginServer> {
public:
    std::string httpServerUrl;
    std::function<void()> CheckLoginCallback;
    void CheckLogin(std::function<void()> callback) { CheckLoginCallback = std::move(callback); }
    void LoginAccount(const std::string&, const std::string&, std::function<void()>) {}

private:
    friend class KStore::Singleton<LoginServer>;
    LoginServer();
};

}  // namespace Game::Network
