#include "engine/LogMessages.h"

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
    for (auto& cb : due) cb(l.text, std::string(), TypeOf(l));
}

void OnLine(LogLevel level, const std::string& text) {
    auto& s = S();
    if (std::this_thread::get_id() == s.mainThread) {
        LogMessages::Flush();  // what workers wrote before comes first
        Deliver({level, text});
        return;
    }
    std::lock_guard lock(s.mutex);
    s.queue.push_back({level, text});
    if (!s.posted) {
        s.posted = true;
        Dispatcher::Post([] { LogMessages::Flush(); });
    }
}

}  // namespace

int LogMessages::Subscribe(Callback callback) {
    auto& s = S();
    if (!callback) return 0;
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
    for (const Line& l : lines) Deliver(l);
}

}  // namespace engine
