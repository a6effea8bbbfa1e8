#pragma once
// The log-message callback of tools that show the log (the debugger's console): every
// line written through engine::Log reaches the subscribers on the main thread with its
// text, its stack trace (error lines: the writing thread's stack at the line, one frame a
// line; empty for the others) and its kind. Lines written on the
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
    // The calling thread's stack without the log's own frames, one frame a line.
    static std::string CurrentStackTrace();
};

}  // namespace engine
