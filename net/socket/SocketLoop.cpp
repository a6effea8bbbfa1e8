#include "net/socket/SocketLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

SocketLoop::SocketLoop() {
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

SocketLoop::~SocketLoop() {
    Stop();
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

void SocketLoop::Start(std::function<void()> body) {
    stop_ = false;
    thread_ = std::thread(std::move(body));
}

int SocketLoop::Wait(short events, int timeoutMs) {
    pollfd fds[2] = {{fd_, events, 0}, {wake_[0], POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0) return -1;
    if (fds[1].revents) {
        char drain[64];
        while (read(wake_[0], drain, sizeof drain) > 0) {
        }
    }
    return fds[0].revents;
}

void SocketLoop::Wake() {
    if (wake_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(wake_[1], &c, 1);
    }
}

void SocketLoop::RequestStop() {
    stop_ = true;
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    Wake();
}

void SocketLoop::Stop() {
    RequestStop();
    if (thread_.joinable()) {
        if (OnLoopThread()) return;  // the owner joins it later
        thread_.join();
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
