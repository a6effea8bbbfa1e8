#pragma once
// Frames protocol messages for a persistent stream connection (a big-endian length before
// the 12-byte head), cuts the received stream into frames and hands frames and connection
// events to the main thread in Process.
#include <google/protobuf/message.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "net/socket/Buffers.h"
#include "net/socket/CNetRecvMsg.h"
#include "net/socket/Encrypt.h"
#include "net/socket/IMessageAgent.h"
#include "net/socket/TcpConnection.h"

class TcpService : public KStore::Singleton<TcpService> {
public:
    enum class StateType { None = 0, Verified = 1, OnPlatform = 2, Normal = 3, Error = 4 };
    struct QueueMessage {
        int32_t packageId;
        std::vector<uint8_t> bytes;
    };

    static constexpr int PACK_HEAD_SIZE = 4;
    static constexpr int PACK_RECOGNITION_SIZE = 12;
    // Sent frames kept while they wait for an answer; the oldest are dropped beyond this.
    static constexpr size_t kMaxKeptFrames = 256;

    ~TcpService();

    std::function<void(TcpConnection::State)> DisConnectHandle;
    std::function<void(int cmd, int packageId)> OnShowWaiting;
    std::function<void()> OnCloseWaiting;
    std::function<void(const std::string&)> OnLog;

    void Connect(const std::string& ip, int port, std::function<void(bool)> connectHandle);
    void Close();
    void DisConnect();
    void Reset();
    void Oninit();
    bool SendNetMessage(int msgID, const google::protobuf::Message* data, bool isWaiting, bool isCanClose);
    bool SendNetMessage(int msgID, std::span<const uint8_t> bytes, bool isWaiting, bool isCanClose);
    bool SendEmptyMessage(int msgID) { return SendNetMessage(msgID, nullptr, false, true); }
    void PostLocalMessage(int cmd, const google::protobuf::Message& msg);
    bool Process();
    void CheckConnTimeOut();
    bool IsNetError() const;
    void SetEncryptCmds(const std::vector<int>* list);
    void SetEncryptKey(const std::string& key);
    void ShowWaiting(int cmd, int packageId);
    void CloseWaiting();
    std::string ToString() const;
    void LogicHandleMessage(IMessageAgent* logic) { m_Logic = logic; }

    // Receive-thread frame cutter: bytes of whole frames consumed, -1 on a protocol error.
    int OnParse(uint8_t* data, int size);

    int32_t PackageId() const { return packageId; }
    int WaitingCmdCode() const { return waitingCmdCode; }
    StateType State() const { return m_state; }
    size_t KeptFrameCount();
    std::vector<int> HeartMessageList;

private:
    friend class KStore::Singleton<TcpService>;
    TcpService() = default;
    void OnDisconnect(TcpConnection::State state);
    bool SendFrame(int msgID, std::vector<uint8_t> frame, bool isWaiting, bool isCanClose);
    bool Encrypted(int cmd) const { return encryptCmdHash.count(cmd) > 0; }

    std::unique_ptr<TcpConnection> m_connection;
    BufferWriter m_writer;
    std::mutex queueLock;
    std::deque<std::unique_ptr<BufferReader>> m_queue;
    std::mutex eventsLock;
    std::deque<std::function<void()>> m_connectionEvents;
    int32_t ServicePackageId = 0;
    std::mutex lockObject;
    std::deque<QueueMessage> queueMessageList;
    int m_port = 0;
    std::string m_ip;
    int32_t packageId = 0;
    StateType m_state = StateType::Verified;
    int waitingCmdCode = -1;
    IMessageAgent* m_Logic = nullptr;
    CNetRecvMsg clientNetMsg;
    std::string encrypt_key;
    Encrypt::Box encryptBox;
    std::set<int> encryptCmdHash;
};
