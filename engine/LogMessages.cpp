/*
 * Passes log lines on to subscribers that expect to be called on the main thread. The first
 * subscription hooks OnLine into the log and the last removal unhooks it. A main-thread line first
 * flushes the queue and then goes straight to the callbacks; a line from another thread is queued,
 * and a flush is posted to the dispatcher unless one is pending. The mutex covers the queue and
 * its flag, while the subscriber map relies on main-thread use.
 */
#include "engine/LogMessages.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

struct Line {
    LogLevel level;
    std::string text;
    std::string stackTrace;
};

struct State {
    std::mutex mutex;  // guards `queue` and `posted`
    std::vector<Line> queue;
    bool posted = false;
    std::map<int, LogMessages::Callback> subscribers;
    int next = 1;
    int sink = 0;
    std::thread::id mainThread;
};

// The state is allocated once and never freed, so it stays usable during static destruction. The
// reset hook empties this same object and leaves the handle counter running, so old handles are
// not given out again.
State& S() {
    static State* s = [] {
        Runtime::AddResetHook([] {
            if (s->sink) Log::RemoveSink(s->sink);
            s->sink = 0;
            s->subscribers.clear();
            std::lock_guard lock(s->mutex);
            s->queue.clear();
            s->posted = false;
        });
        return new State();
    }();
    return *s;
}

// Exceptions are told from other errors by their text alone: an error starting with "exception in
// " is an Exception, while a warning with that start stays a Warning.
LogType TypeOf(const Line& l) {
    switch (l.level) {
        case LogLevel::Warning: return LogType::Warning;
        case LogLevel::Info: return LogType::Log;
        case LogLevel::Error: break;
    }
    return l.text.rfind("exception in ", 0) == 0 ? LogType::Exception : LogType::Error;
}

void Deliver(const Line& l) {
    // A snapshot: a callback may unsubscribe.
    std::vector<LogMessages::Callback> due;
    for (auto& [id, cb] : S().subscribers) due.push_back(cb);
    for (auto& cb : due) cb(l.text, l.stackTrace, TypeOf(l));
}

// One frame's function name, demangled where it can be ("path(name+0x1f) [0x...]").
std::string FrameName(const char* symbol) {
    std::string line = symbol;
    const size_t open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
    // For "app(_Z3foov+0x1f)" the name between '(' and '+' is "_Z3foov" and the result is "foo()
    // (app)". A frame without a name, or with one the demangler rejects, is returned whole.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain) return line;
    std::string out = plain;
    std::free(plain);
    return out + " (" + line.substr(0, open) + ")";
}

}  // namespace

// The calling thread's stack, one frame a line, callers below, without the log's own frames.
std::string LogMessages::CurrentStackTrace() {
    constexpr int kMaxFrames = 32;
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return {};
    std::vector<std::string> names;
    // Frame 0 is this function itself.
    for (int i = 1; i < n; ++i) names.push_back(FrameName(symbols[i]));
    // The array and its strings are one block, so a single free releases both, after the names
    // have been copied.
    std::free(symbols);
    // The frames up to the log's own write belong to the log and its sinks.
    size_t first = 0;
    // The last match wins, since a helper such as Log::Error calls Log::Write and both can have a
    // frame. Without a match nothing is cut.
    for (size_t i = 0; i < names.size() && i < 12; ++i)
        if (names[i].find("engine::Log::") != std::string::npos) first = i + 1;
    std::string out;
    for (size_t i = first; i < names.size(); ++i) {
        out += names[i];
        out += '\n';
    }
    return out;
}

namespace {

void OnLine(LogLevel level, const std::string& text) {
    auto& s = S();
    // Only error lines carry their stack: taking one costs more than a line.
    std::string trace = level == LogLevel::Error ? LogMessages::CurrentStackTrace() : std::string();
    if (std::this_thread::get_id() == s.mainThread) {
        LogMessages::Flush();  // what workers wrote before comes first
        Deliver({level, text, std::move(trace)});
        return;
    }
    std::lock_guard lock(s.mutex);
    s.queue.push_back({level, text, std::move(trace)});
    // One posted flush serves the whole batch. Flush empties the queue and clears the flag under
    // the same lock, so a line either joins that batch or posts again.
    if (!s.posted) {
        s.posted = true;
        Dispatcher::Post([] { LogMessages::Flush(); });
    }
}

}  // namespace

int LogMessages::Subscribe(Callback callback) {
    auto& s = S();
    if (!callback) return 0;
    // The latest subscriber's thread is what OnLine takes for the main thread.
    s.mainThread = std::this_thread::get_id();
    int id = s.next++;
    s.subscribers.emplace(id, std::move(callback));
    if (!s.sink) s.sink = Log::AddSink(OnLine);
    return id;
}

void LogMessages::Unsubscribe(int handle) {
    auto& s = S();
    s.subscribers.erase(handle);
    if (s.subscribers.empty() && s.sink) {
        Log::RemoveSink(s.sink);
        s.sink = 0;
        std::lock_guard lock(s.mutex);
        // Drops lines still waiting, so they don't reach someone who subscribes later.
        s.queue.clear();
    }
}

int LogMessages::subscriberCount() { return static_cast<int>(S().subscribers.size()); }

void LogMessages::Flush() {
    auto& s = S();
    std::vector<Line> lines;
    {
        std::lock_guard lock(s.mutex);
        lines.swap(s.queue);
        s.posted = false;
    }
    // Delivered after unlocking, as a callback that logs comes back here through OnLine and takes
    // the mutex again.
    for (const Line& l : lines) Deliver(l);
}

}  // namespace engine
