#pragma once
// One socket with its own I/O thread, woken through a pipe. The thread runs `body` until
// Stop; the socket is closed only after the thread has ended.
#include <atomic>
#include <functional>
#include <thread>

class SocketLoop {
public:
    SocketLoop();
    ~SocketLoop();
    SocketLoop(const SocketLoop&) = delete;
    SocketLoop& operator=(const SocketLoop&) = delete;

    void Adopt(int fd) { fd_ = fd; }
    int fd() const { return fd_; }
    bool HasSocket() const { return fd_ >= 0; }
    void Start(std::function<void()> body);
    // Waits up to timeoutMs for `events` on the socket (or a wake-up); the returned events,
    // 0 on a wake-up or time-out, -1 on a poll error.
    int Wait(short events, int timeoutMs);
    void Wake();
    bool Stopping() const { return stop_; }
    // Any thread: shuts the socket down and asks the thread to end.
    void RequestStop();
    // Owner's thread: RequestStop, then joins the thread and closes the socket. From the
    // loop thread itself it only requests the stop.
    void Stop();
    bool OnLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
