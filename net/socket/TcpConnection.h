#pragma once
// One stream socket: connect with a fixed time-out, a receive loop into one fixed buffer
// and a send queue with one send in flight, all driven by the connection's I/O thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/socket/SocketLoop.h"

class TcpConnection {
public:
    enum class State : int {
        Initialized = 0,
        Connected = 1,
        ConnectFailed = 2,
        DisconTimeout = 3,
        DisconRecvErr1 = 4,
        DisconRecvErr2 = 5,
        DisconRecvErr3 = 6,
        DisconSendErr1 = 7,
        DisconSendErr2 = 8,
        DisconSendErr3 = 9,
        Close = 10,
    };
    // Given the receive buffer and its valid byte count, returns how many leading bytes were
    // consumed, or -1 for a protocol error (the connection then ends with DisconRecvErr2).
    using Handle = std::function<int(uint8_t* data, int size)>;

    static constexpr int64_t INTERVAL_TIME_OUT = 80'000'000;  // 100-ns units: 8 s
    static constexpr int MAX_BUFFER_SIZE = 512000;

    explicit TcpConnection(Handle handle);
    ~TcpConnection();

    std::function<void(bool)> connectHandle;
    std::function<void(State)> disconnectHandle;

    void Initialize();
    void Connect(const std::string& hostname, int port, int timeout = 0);
    bool Send(std::vector<uint8_t> data);
    void Close();
    void Disconnect(State state);
    bool TimeOutCheck();
    std::string ToString() const;
    State state() const { return static_cast<State>(m_state.load()); }

private:
    void Run();
    void Fail();
    bool Receive();
    bool SendSome();

    Handle m_handle;
    std::atomic<int> m_state{static_cast<int>(State::Initialized)};
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> isConnectTimeOutTick{false};
    std::chrono::steady_clock::time_point beginConnTime;
    std::string m_host;
    int m_port = 0;
    std::vector<uint8_t> recvBuffer;
    int m_pos = 0;
    std::mutex sendLock;
    std::deque<std::vector<uint8_t>> sendQueue;
    size_t sendOffset = 0;  // bytes of the front frame already sent
    SocketLoop m_loop;
};
