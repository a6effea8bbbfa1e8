#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, std::shared_ptr<Log::Sink>> sinks;
    int next = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
};

Registry& registry() {
    static Registry r;
    return r;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::string line(text);
    std::vector<std::shared_ptr<Sink>> sinks;
    bool echo = false;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        sinks.reserve(r.sinks.size());
        for (auto& [id, sink] : r.sinks) sinks.push_back(sink);
        echo = r.consoleEnabled && level >= r.consoleLevel;
    }
    if (echo) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
    for (auto& sink : sinks) (*sink)(level, line);
}

int Log::AddSink(Sink sink) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    int id = r.next++;
    r.sinks.emplace(id, std::make_shared<Sink>(std::move(sink)));
    return id;
}

void Log::RemoveSink(int handle) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.sinks.erase(handle);
}

void Log::SetConsoleLevel(LogLevel level) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.consoleEnabled = enabled;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : state_(new State) {
    State* s = state_;
    handle_ = Log::AddSink([s](LogLevel level, const std::string& text) {
        std::lock_guard lock(s->mutex);
        s->entries.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(handle_);
    delete state_;
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    for (auto& e : state_->entries)
        if (e.level == level) out.push_back(e.text);
    return out;
}

bool LogCapture::Has(std::string_view exactLine) const { return Count(exactLine) > 0; }

bool LogCapture::HasSubstring(std::string_view part) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->entries.begin(), state_->entries.end(),
                       [&](const LogEntry& e) { return e.text.find(part) != std::string::npos; });
}

size_t LogCapture::Count(std::string_view exactLine) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                             [&](const LogEntry& e) { return e.text == exactLine; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->entries.clear();
}

}  // namespace engine
