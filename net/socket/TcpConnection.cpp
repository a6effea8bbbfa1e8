#include "net/socket/TcpConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

TcpConnection::TcpConnection(Handle handle) : m_handle(std::move(handle)), recvBuffer(MAX_BUFFER_SIZE) {
    Initialize();
}

TcpConnection::~TcpConnection() { m_loop.Stop(); }

void TcpConnection::Initialize() {
    isConnectTimeOutTick = false;
    m_pos = 0;
    {
        std::lock_guard lock(sendLock);
        sendQueue.clear();
        sendOffset = 0;
    }
    m_state = static_cast<int>(State::Initialized);
}

void TcpConnection::Fail() {
    m_connecting = false;
    isConnectTimeOutTick = false;
    int expected = static_cast<int>(State::Initialized);
    if (!m_state.compare_exchange_strong(expected, static_cast<int>(State::ConnectFailed))) return;
    m_loop.RequestStop();
    if (connectHandle) connectHandle(false);
}

void TcpConnection::Connect(const std::string& hostname, int port, int) {
    if (m_connecting) {
        engine::Log::Error(" Connect: " + hostname + ":" + std::to_string(port) + ", m_connect is not null, =" +
                           m_host + ":" + std::to_string(m_port));
        return;
    }
    engine::Log::Warning("================ 连接地址：" + hostname + " : " + std::to_string(port));
    m_host = hostname;
    m_port = port;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(hostname.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) {
        if (res) freeaddrinfo(res);
        Fail();
        return;
    }
    int fd = socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        freeaddrinfo(res);
        Fail();
        return;
    }
    m_loop.Adopt(fd);
    isConnectTimeOutTick = true;
    beginConnTime = std::chrono::steady_clock::now();
    m_connecting = true;
    int rc = connect(fd, res->ai_addr, res->ai_addrlen);
    freeaddrinfo(res);
    if (rc != 0 && errno != EINPROGRESS) {
        Fail();
        return;
    }
    m_loop.Start([this] { Run(); });
}

void TcpConnection::Run() {
    // Wait for the connect to complete.
    while (!m_loop.Stopping()) {
        int ev = m_loop.Wait(POLLOUT, 100);
        if (ev < 0) return Fail();
        if (ev == 0) continue;
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(m_loop.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) return Fail();
        m_connecting = false;
        Initialize();
        m_connected = true;
        if (connectHandle) connectHandle(true);
        break;
    }
    while (!m_loop.Stopping()) {
        short events = POLLIN;
        {
            std::lock_guard lock(sendLock);
            if (!sendQueue.empty()) events |= POLLOUT;
        }
        int ev = m_loop.Wait(events, 1000);
        if (m_loop.Stopping()) break;
        if (ev < 0) return Disconnect(State::DisconRecvErr2);
        if ((ev & (POLLIN | POLLHUP | POLLERR)) && !Receive()) return;
        if ((ev & POLLOUT) && !SendSome()) return;
    }
}

bool TcpConnection::Receive() {
    ssize_t n = recv(m_loop.fd(), recvBuffer.data() + m_pos, static_cast<size_t>(MAX_BUFFER_SIZE - m_pos), 0);
    if (n == 0) {
        Disconnect(State::DisconRecvErr1);
        return false;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        if (m_loop.Stopping()) {
            engine::Log::Warning(std::string("Receive: ") + std::strerror(errno));
            return false;
        }
        engine::Log::Error(std::string("Receive exception: ") + std::strerror(errno));
        Disconnect(State::DisconRecvErr2);
        return false;
    }
    m_pos += static_cast<int>(n);
    int consumed = m_handle ? m_handle(recvBuffer.data(), m_pos) : m_pos;
    if (consumed < 0) {
        Disconnect(State::DisconRecvErr2);
        return false;
    }
    m_pos -= consumed;
    if (m_pos > 0 && consumed > 0) std::memmove(recvBuffer.data(), recvBuffer.data() + consumed, static_cast<size_t>(m_pos));
    return true;
}

bool TcpConnection::SendSome() {
    std::lock_guard lock(sendLock);
    while (!sendQueue.empty()) {
        const auto& frame = sendQueue.front();
        ssize_t n = send(m_loop.fd(), frame.data() + sendOffset, frame.size() - sendOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
            engine::Log::Warning(std::string("SendCallback exception: ") + std::strerror(errno));
            sendQueue.clear();
            sendOffset = 0;
            Disconnect(State::DisconSendErr2);
            return false;
        }
        sendOffset += static_cast<size_t>(n);
        if (sendOffset < frame.size()) return true;  // the rest of this frame goes out next
        sendQueue.pop_front();
        sendOffset = 0;
    }
    return true;
}

bool TcpConnection::Send(std::vector<uint8_t> data) {
    if (!m_loop.HasSocket() || !m_connected || m_loop.Stopping()) return false;
    int s = m_state.load();
    if (s != static_cast<int>(State::Initialized) && s != static_cast<int>(State::Connected)) return false;
    if (data.empty()) return true;
    {
        std::lock_guard lock(sendLock);
        sendQueue.push_back(std::move(data));
    }
    m_loop.Wake();
    return true;
}

void TcpConnection::Close() {
    m_state = static_cast<int>(State::Close);
    m_connected = false;
    m_loop.Stop();
}

void TcpConnection::Disconnect(State state) {
    // Only the first ending wins, whichever thread reports it.
    for (int from : {static_cast<int>(State::Initialized), static_cast<int>(State::Connected)}) {
        int expected = from;
        if (m_state.compare_exchange_strong(expected, static_cast<int>(state))) {
            m_connected = false;
            m_loop.RequestStop();
            if (disconnectHandle) disconnectHandle(state);
            return;
        }
    }
}

bool TcpConnection::TimeOutCheck() {
    if (!isConnectTimeOutTick) return false;
    auto elapsed = std::chrono::steady_clock::now() - beginConnTime;
    if (elapsed <= std::chrono::nanoseconds(INTERVAL_TIME_OUT * 100)) return false;
    m_loop.Stop();
    isConnectTimeOutTick = false;
    m_connecting = false;
    int expected = static_cast<int>(State::Initialized);
    if (m_state.compare_exchange_strong(expected, static_cast<int>(State::ConnectFailed)) && connectHandle)
        connectHandle(false);
    return true;
}

std::string TcpConnection::ToString() const {
    if (!m_loop.HasSocket() || m_host.empty()) return "TCP...";
    return "TCP(" + m_host + ":" + std::to_string(m_port) + ") : " + (m_connected ? "True" : "False");
}
