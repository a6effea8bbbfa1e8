#pragma once
// Datagram transport to a battle server: one message per datagram under a 12-byte head
// that starts with the session id; received datagrams reach the main thread in Process.
#include <google/protobuf/message.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/Singleton.h"
#include "net/socket/Buffers.h"
#include "net/socket/CNetRecvMsg.h"
#include "net/socket/IMessageAgent.h"
#include "net/socket/SocketLoop.h"

class UdpConnection {
public:
    enum class UdpState { None = 0, Initialized = 1, ERROR = 100, Close = 101 };
    using Handle = std::function<int(const uint8_t* data, int size)>;

    explicit UdpConnection(Handle handle) : m_handle(std::move(handle)) {}
    ~UdpConnection() { Close(); }

    void Initialize() { state = UdpState::Initialized; }
    // False when the socket could not be opened (the error is logged).
    bool Connect(const std::string& hostname, int port);
    void Close();
    bool Send(const uint8_t* buffer, int size);
    bool HasSocket() const { return m_loop.HasSocket(); }
    UdpState updState() const { return state; }
    bool IsErrorState() const { return static_cast<int>(state.load()) >= 100; }
    std::string ToString() const;

private:
    void Run();

    Handle m_handle;
    sockaddr_storage remoteEP{};
    socklen_t remoteLen = 0;
    std::string m_host;
    int m_port = 0;
    std::atomic<UdpState> state{UdpState::Initialized};
    SocketLoop m_loop;
};

class UdpService : public KStore::Singleton<UdpService> {
public:
    enum class StateType { None = 0, Init = 1, Connection = 2, Error = 100 };
    static constexpr int kHeadLength = 12;

    ~UdpService() { Close(); }

    std::function<void(const std::string&)> OnLog;

    void Init(int32_t session);
    bool Connect(const std::string& ip, int port);
    void Close();
    void Clear();
    bool SendNetMessage(int msgID, const google::protobuf::Message* data, bool isWaiting);
    bool SendEmptyMessage(int msgID) { return SendNetMessage(msgID, nullptr, false); }
    // Receive thread: queues a datagram; one shorter than the head is dropped.
    int OnParse(const uint8_t* data, int size);
    bool Process();
    void OnNetworkTypeChange() {}
    std::string ToString() const;
    void LogicHandleMessage(IMessageAgent* logic) { m_Logic = logic; }

    int32_t PackageId() const { return packageId; }
    int32_t SessionId() const { return sessionId; }
    StateType State() const { return m_state; }

private:
    friend class KStore::Singleton<UdpService>;
    UdpService() = default;

    std::unique_ptr<UdpConnection> m_connection;
    BufferWriter m_writer;
    std::mutex queueLock;
    std::deque<std::unique_ptr<BufferReader>> m_queue;
    int m_port = 0;
    std::string m_ip;
    int32_t sessionId = 0;
    int32_t packageId = 0;
    CNetRecvMsg clientNetMsg;
    IMessageAgent* m_Logic = nullptr;
    StateType m_state = StateType::Init;
};
