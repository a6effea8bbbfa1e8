#pragma once
// The log-message callback of tools that show the log (the debugger's console): every
// line written through engine::Log reaches the subscribers on the main thread with its
// text, its stack trace (empty: the engine keeps none) and its kind. Lines written on the
// main thread arrive at once; lines of other threads are queued and arrive in order on
// the main thread at the next frame. No subscriber: no sink is held on the log.
#include <functional>
#include <string>

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

class LogMessages {
public:
    using Callback = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
    // Main thread only.
    static int Subscribe(Callback callback);
    static void Unsubscribe(int handle);
    static int subscriberCount();
    // Delivers what other threads queued (the frame loop does so through the dispatcher).
    static void Flush();
};

}  // namespace engine
