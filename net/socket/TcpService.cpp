#include "net/socket/TcpService.h"

#include "engine/Log.h"
#include "net/HttpPackage.h"
#include "net/MessageBinder.h"

TcpService::~TcpService() {
    if (m_connection) m_connection->Close();
}

void TcpService::Connect(const std::string& ip, int port, std::function<void(bool)> connectHandle) {
    m_ip = ip;
    m_port = port;
    Close();
    m_connection = std::make_unique<TcpConnection>([this](uint8_t* data, int size) { return OnParse(data, size); });
    m_connection->disconnectHandle = [this](TcpConnection::State state) { OnDisconnect(state); };
    if (connectHandle) {
        m_connection->connectHandle = [this, connectHandle](bool ok) {
            std::lock_guard lock(eventsLock);
            m_connectionEvents.push_back([connectHandle, ok] { connectHandle(ok); });
        };
    }
    m_connection->Connect(ip, port);
}

void TcpService::Close() {
    if (m_connection) {
        m_connection->Close();
        m_connection.reset();
    }
    Reset();
}

void TcpService::DisConnect() {
    if (m_connection) m_connection->Disconnect(TcpConnection::State::Close);
}

void TcpService::Reset() {
    engine::Log::Info("===================== Service::Reset ==============================");
    {
        std::lock_guard lock(queueLock);
        m_queue.clear();
    }
    m_state = StateType::Verified;
    waitingCmdCode = -1;
    if (OnCloseWaiting) OnCloseWaiting();
}

void TcpService::Oninit() {
    {
        std::lock_guard lock(lockObject);
        queueMessageList.clear();
    }
    HeartMessageList.clear();
    packageId = 0;
}

void TcpService::OnDisconnect(TcpConnection::State state) {
    if (!DisConnectHandle) return;
    auto handler = DisConnectHandle;
    std::lock_guard lock(eventsLock);
    m_connectionEvents.push_back([handler, state] { handler(state); });
}

bool TcpService::SendNetMessage(int msgID, const google::protobuf::Message* data, bool isWaiting, bool isCanClose) {
    if (!m_connection) return false;
    std::string body;
    if (data) {
        try {
            body = CNetRecvMsg::Serialize(*data);
        } catch (const std::exception& e) {
            engine::Log::Error(e.what());
            return false;
        }
    }
    return SendNetMessage(msgID, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()), isWaiting,
                          isCanClose);
}

bool TcpService::SendNetMessage(int msgID, std::span<const uint8_t> bytes, bool isWaiting, bool isCanClose) {
    if (!m_connection) return false;
    m_writer.Clear();
    m_writer.Write(0);
    m_writer.Write(msgID);
    m_writer.Write(msgID == PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME ? 0 : packageId);
    m_writer.Write(0);
    m_writer.Write(bytes);
    std::vector<uint8_t> frame = m_writer.Bytes();
    WriteBE32(frame.data(), static_cast<uint32_t>(frame.size() - PACK_HEAD_SIZE));
    return SendFrame(msgID, std::move(frame), isWaiting, isCanClose);
}

bool TcpService::SendFrame(int msgID, std::vector<uint8_t> frame, bool isWaiting, bool isCanClose) {
    constexpr int head = PACK_HEAD_SIZE + PACK_RECOGNITION_SIZE;
    if (Encrypted(msgID) && !encryptBox.empty()) {
        engine::Log::Info("-------------加密协议:" + MessageBinder::DisplayName(msgID));
        Encrypt::encrypt(encryptBox, frame, head, static_cast<int>(frame.size()) - head);
    }
    bool ok = m_connection->Send(frame);
    if (msgID != PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME &&
        (m_state == StateType::Verified || m_state == StateType::Normal || m_state == StateType::Error)) {
        std::lock_guard lock(lockObject);
        queueMessageList.push_back({packageId, std::move(frame)});
        while (queueMessageList.size() > kMaxKeptFrames) queueMessageList.pop_front();
    }
    if (isWaiting && ok) ShowWaiting(msgID, isCanClose ? packageId : 0);
    ++packageId;
    return ok;
}

int TcpService::OnParse(uint8_t* data, int size) {
    if (size < 1) return 0;
    constexpr int head = PACK_HEAD_SIZE + PACK_RECOGNITION_SIZE;
    int start = 0;
    while (start + PACK_HEAD_SIZE <= size) {
        uint32_t length = ReadBE32(data + start);
        if (length == 0)
            engine::Log::Error("Service.OnParse() (head - PACK_HEAD_SIZE) <= 0 !!!!!!!!!!!!!!!, head == 0");
        // A length that cannot hold the head, or that could never fit the receive buffer,
        // is a protocol error: the stream cannot be re-synchronised.
        if (length < static_cast<uint32_t>(PACK_RECOGNITION_SIZE) ||
            length > static_cast<uint32_t>(TcpConnection::MAX_BUFFER_SIZE - PACK_HEAD_SIZE)) {
            engine::Log::Error("Service.OnParse() bad frame length " + std::to_string(length));
            return -1;
        }
        if (static_cast<uint32_t>(size - start - PACK_HEAD_SIZE) < length) break;
        const uint8_t* p = data + start;
        int cmd = ReadLE32(p + 4);
        ServicePackageId = ReadLE32(p + 8);
        int replyPackageId = ReadLE32(p + 12);
        {
            std::lock_guard lock(lockObject);
            for (auto it = queueMessageList.begin(); it != queueMessageList.end(); ++it) {
                if (it->packageId == replyPackageId) {
                    queueMessageList.erase(it);
                    break;
                }
            }
        }
        int bodyLength = static_cast<int>(length) - PACK_RECOGNITION_SIZE;
        if (Encrypted(cmd) && !encryptBox.empty()) {
            engine::Log::Info("解密协议:" + std::to_string(cmd));
            Encrypt::encrypt(encryptBox, std::span(data, static_cast<size_t>(size)), start + head, bodyLength);
        }
        auto reader = std::make_unique<BufferReader>(cmd);
        reader->Load(std::span<const uint8_t>(data + start + head, static_cast<size_t>(bodyLength)));
        {
            std::lock_guard lock(queueLock);
            m_queue.push_back(std::move(reader));
        }
        start += PACK_HEAD_SIZE + static_cast<int>(length);
    }
    return start;
}

void TcpService::PostLocalMessage(int cmd, const google::protobuf::Message& msg) {
    std::string bytes = msg.SerializeAsString();
    auto reader = std::make_unique<BufferReader>(cmd);
    reader->Load(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::lock_guard lock(queueLock);
    m_queue.push_back(std::move(reader));
}

bool TcpService::Process() {
    CheckConnTimeOut();
    std::function<void()> event;
    {
        std::lock_guard lock(eventsLock);
        if (!m_connectionEvents.empty()) {
            event = std::move(m_connectionEvents.front());
            m_connectionEvents.pop_front();
        }
    }
    if (event) event();
    if (!m_connection) return true;
    if (m_state == StateType::Error) return false;
    CNetRecvMsg::DeliverAll(m_queue, queueLock, clientNetMsg, m_Logic);
    return true;
}

void TcpService::CheckConnTimeOut() {
    if (m_connection && m_connection->TimeOutCheck()) Close();
}

bool TcpService::IsNetError() const {
    return !m_connection || HeartMessageList.size() >= 6 || m_state == StateType::Error;
}

void TcpService::SetEncryptCmds(const std::vector<int>* list) {
    encryptCmdHash.clear();
    if (list) encryptCmdHash.insert(list->begin(), list->end());
}

void TcpService::SetEncryptKey(const std::string& key) {
    encrypt_key = key;
    encryptBox = Encrypt::create_box(key.empty() ? Encrypt::Settings().default_key : key);
}

void TcpService::ShowWaiting(int cmd, int id) {
    waitingCmdCode = cmd;
    if (OnShowWaiting) OnShowWaiting(cmd, id);
}

void TcpService::CloseWaiting() {
    waitingCmdCode = -1;
    if (OnCloseWaiting) OnCloseWaiting();
}

std::string TcpService::ToString() const { return m_connection ? m_connection->ToString() : "TCP..."; }

size_t TcpService::KeptFrameCount() {
    std::lock_guard lock(lockObject);
    return queueMessageList.size();
}
