#include "net/socket/UdpService.h"

#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/Log.h"
#include "net/HttpPackage.h"

namespace {

bool SameEndPoint(const sockaddr_storage& a, socklen_t alen, const sockaddr_storage& b, socklen_t blen) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return alen == blen && std::memcmp(&a, &b, alen) == 0;
}

}  // namespace

bool UdpConnection::Connect(const std::string& hostname, int port) {
    Close();
    state = UdpState::Initialized;
    m_host = hostname;
    m_port = port;
    auto fail = [&](const std::string& error) {
        engine::Log::Error("udp connect Error =====================" + error + ",hostname=" + hostname +
                           ",port=" + std::to_string(port));
        return false;
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(hostname.c_str(), std::to_string(port).c_str(), &hints, &res);
    if (rc != 0 || !res) {
        if (res) freeaddrinfo(res);
        return fail(gai_strerror(rc));
    }
    std::memcpy(&remoteEP, res->ai_addr, res->ai_addrlen);
    remoteLen = res->ai_addrlen;
    int fd = socket(res->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    freeaddrinfo(res);
    if (fd < 0) return fail(std::strerror(errno));
    m_loop.Adopt(fd);
    m_loop.Start([this] { Run(); });
    return true;
}

void UdpConnection::Run() {
    std::vector<uint8_t> buffer(65536);
    while (!m_loop.Stopping()) {
        int ev = m_loop.Wait(POLLIN, 1000);
        if (m_loop.Stopping()) return;
        if (ev < 0) {
            engine::Log::Error(std::string("udp Receive ERROR: ") + std::strerror(errno));
            return;
        }
        if (!(ev & POLLIN)) continue;
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = recvfrom(m_loop.fd(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            if (!m_loop.Stopping()) engine::Log::Error(std::string("udp Receive ERROR: ") + std::strerror(errno));
            return;
        }
        if (!SameEndPoint(from, fromLen, remoteEP, remoteLen)) continue;  // not our server
        if (n > 0 && m_handle) m_handle(buffer.data(), static_cast<int>(n));
    }
}

void UdpConnection::Close() {
    state = UdpState::Close;
    m_loop.Stop();
}

bool UdpConnection::Send(const uint8_t* buffer, int size) {
    if (!buffer || !m_loop.HasSocket()) return false;
    ssize_t n = sendto(m_loop.fd(), buffer, static_cast<size_t>(size), MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&remoteEP), remoteLen);
    if (n < 0) {
        engine::Log::Error(std::string("UdpConnection Send exception: ") + std::strerror(errno));
        return false;
    }
    return true;
}

std::string UdpConnection::ToString() const {
    if (m_host.empty()) return "UDP...";
    return "UDP(" + m_host + ":" + std::to_string(m_port) + ")";
}

void UdpService::Init(int32_t session) {
    Close();
    sessionId = session;
}

bool UdpService::Connect(const std::string& ip, int port) {
    m_ip = ip;
    m_port = port;
    Close();
    m_connection = std::make_unique<UdpConnection>([this](const uint8_t* data, int size) { return OnParse(data, size); });
    bool opened = m_connection->Connect(ip, port);
    m_state = StateType::Connection;
    return opened;
}

void UdpService::Close() {
    if (m_connection) {
        m_connection->Close();
        m_connection.reset();
    }
    {
        std::lock_guard lock(queueLock);
        m_queue.clear();
    }
    m_state = StateType::Init;
}

void UdpService::Clear() {
    packageId = 0;
    Close();
}

bool UdpService::SendNetMessage(int msgID, const google::protobuf::Message* data, bool) {
    if (!m_connection || m_state == StateType::Error) return false;
    int32_t id = packageId++;
    m_writer.Clear();
    m_writer.Write(sessionId);
    m_writer.Write(id);
    m_writer.Write(msgID);
    if (data) {
        try {
            m_writer.Write(CNetRecvMsg::Serialize(*data));
        } catch (const std::exception& e) {
            engine::Log::Error(e.what());
            return false;
        }
    }
    auto& bytes = m_writer.Bytes();
    return m_connection->Send(bytes.data(), static_cast<int>(bytes.size()));
}

int UdpService::OnParse(const uint8_t* data, int size) {
    if (size < kHeadLength) {
        engine::Log::Error("udp datagram of " + std::to_string(size) + " bytes has no head; dropped");
        return 0;
    }
    auto reader = std::make_unique<BufferReader>(ReadLE32(data));
    reader->Load(std::span(data + kHeadLength, static_cast<size_t>(size - kHeadLength)));
    std::lock_guard lock(queueLock);
    m_queue.push_back(std::move(reader));
    return 0;
}

bool UdpService::Process() {
    if (!m_connection) return true;
    if (m_state == StateType::Error) return false;
    CNetRecvMsg::DeliverAll(m_queue, queueLock, clientNetMsg, m_Logic);
    return true;
}

std::string UdpService::ToString() const { return m_connection ? m_connection->ToString() : "UDP..."; }
