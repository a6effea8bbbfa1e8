#pragma once
// The phone's network and storage answers the hot update asks for: a ping of a host, host
// name resolution and the free space of external storage. Each can be scripted per host
// (tests); otherwise the ping is the time a TCP connection to the host takes (a refused
// connection is an answer too: the host is up), the name is
// resolved by the system, and the free space is that of the persistent data folder.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// One ping in flight. `isDone` turns true once an answer came (or the connection failed);
// `time` is the round trip in milliseconds, or -1 while unanswered or after a failure.
class Ping {
public:
    explicit Ping(std::string host);
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;
    const std::string& ip() const { return host_; }
    bool isDone() const;
    int time() const;

    struct Shared;

private:
    std::string host_;
    std::shared_ptr<Shared> shared_;
};

struct NetworkScript {
    // Per host: the ping's answer in milliseconds (a negative value never answers). A host
    // not listed is pinged for real.
    std::function<std::optional<int>(const std::string& host)> pingTime;
    // Per host name: the address it resolves to, or nothing for a failed lookup. Unset:
    // the system resolves.
    std::function<std::optional<std::string>(const std::string& host)> resolve;
    // The free space in MiB; unset: the persistent data folder's file system.
    std::function<std::int64_t()> freeSpaceMiB;
    // The port a real ping connects to.
    int pingPort = 80;
};

// Main thread. A runtime reset restores the defaults.
NetworkScript& Network();

// The first address of a host name, or nothing with the reason in `error`.
std::optional<std::string> ResolveHost(const std::string& host, std::string* error = nullptr);
// Free space of external storage in whole MiB (rounded down); -1 when it cannot be read.
std::int64_t FreeDiskSpaceMiB();

}  // namespace platform
