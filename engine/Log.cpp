/*
 * Sends each log line to the registered sinks and, if its level is high enough, to stderr. One
 * process-wide registry behind a mutex holds the sinks and the console settings; a write copies
 * what it needs under the lock and does its output after releasing it. Rich-text tags are
 * translated or stripped for the console alone, while sinks get the text as written. LogCapture is
 * built on the same sink mechanism and keeps its lines under a lock of its own.
 */
#include "engine/Log.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <map>
#include <memory>
#include <mutex>

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    // Handles count up from 1, so walking the map calls sinks in the order they were added, and 0
    // can stand for "no sink". Shared ownership keeps a function alive while a write still holds
    // it, even if its entry is erased meanwhile.
    std::map<int, std::shared_ptr<Log::Sink>> sinks;
    int next = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
};

Registry& registry() {
    // Built on first use, so logging works even from the initialisers of other static objects.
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

// The 24-bit terminal colour of a rich-text colour name or #RRGGBB[AA]; none if unknown.
std::optional<std::string> TerminalColour(std::string_view name) {
    static const std::map<std::string_view, std::array<int, 3>> kNamed = {
        {"red", {255, 0, 0}},     {"green", {0, 128, 0}},      {"blue", {0, 0, 255}},   {"yellow", {255, 255, 0}},
        {"cyan", {0, 255, 255}},  {"magenta", {255, 0, 255}},  {"white", {255, 255, 255}}, {"black", {0, 0, 0}},
        {"orange", {255, 165, 0}}, {"grey", {128, 128, 128}}, {"gray", {128, 128, 128}}, {"lime", {0, 255, 0}},
        {"purple", {128, 0, 128}}, {"brown", {165, 42, 42}}};
    std::array<int, 3> rgb{};
    if (auto it = kNamed.find(name); it != kNamed.end()) {
        rgb = it->second;
    } else if (name.size() == 7 || name.size() == 9) {
        if (name[0] != '#') return std::nullopt;
        for (size_t i = 1; i < name.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
        // Two hex digits per channel: "#FF8000" gives 255, 128, 0. In the nine-character form the
        // alpha pair must be hex as well but has no effect on the colour.
        for (int i = 0; i < 3; ++i) rgb[i] = std::stoi(std::string(name.substr(1 + 2 * i, 2)), nullptr, 16);
    } else {
        return std::nullopt;
    }
    return "\x1b[38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]) + "m";
}

bool ConsoleIsTerminal() {
    // Asked once and remembered, so redirecting stderr later in the run is not noticed.
    static const bool terminal = isatty(fileno(stderr)) == 1;
    return terminal;
}

}  // namespace

// Walks the line once and treats '<' as a tag start only when a '>' follows within 40 characters.
// Anything unrecognised is copied one character at a time, so a real tag right after a stray '<'
// is still found. Without a terminal, "<b>hp</b> < 5" becomes "hp < 5".
std::string Log::ForConsole(std::string_view line, bool terminal) {
    std::string out;
    out.reserve(line.size());
    bool styled = false;
    size_t i = 0;
    while (i < line.size()) {
        const size_t end = line[i] == '<' ? line.find('>', i) : std::string_view::npos;
        if (end == std::string_view::npos || end - i > 40) {
            out += line[i++];
            continue;
        }
        const std::string_view tag = line.substr(i + 1, end - i - 1);
        // Three outcomes: no value means an unknown tag that stays as text, an empty string means
        // a known tag that is dropped without effect, and anything else is the terminal code to
        // emit.
        std::optional<std::string> code;
        if (tag.rfind("color=", 0) == 0) {
            std::string_view name = tag.substr(6);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
            code = TerminalColour(name);
        } else if (tag == "b") {
            code = "\x1b[1m";
        } else if (tag == "i") {
            code = "\x1b[3m";
        } else if (tag == "/color" || tag == "/b" || tag == "/i") {
            code = "\x1b[0m";
        } else if (tag.rfind("size=", 0) == 0 || tag == "/size") {
            code = "";
        }
        if (!code) {
            out += line[i++];
            continue;
        }
        if (terminal) {
            out += *code;
            // A reset leaves no style open; size tags emit nothing and so leave the flag as it
            // was.
            if (!code->empty()) styled = *code != "\x1b[0m";
        }
        i = end + 1;
    }
    // Closes a style the line left open, which would otherwise colour whatever the terminal prints
    // next.
    if (terminal && styled) out += "\x1b[0m";
    return out;
}

// Sinks run on the writing thread with the registry unlocked. The mutex is not recursive, so
// calling them under it would deadlock a sink that logs or adds or removes sinks.
void Log::Write(LogLevel level, std::string_view text) {
    std::string line(text);
    std::vector<std::shared_ptr<Sink>> sinks;
    bool echo = false;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        sinks.reserve(r.sinks.size());
        for (auto& [id, sink] : r.sinks) sinks.push_back(sink);
        // Relies on the enumerators being declared from least to most severe.
        echo = r.consoleEnabled && level >= r.consoleLevel;
    }
    if (echo) std::fprintf(stderr, "[%s] %s\n", LevelName(level), ForConsole(line, ConsoleIsTerminal()).c_str());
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

// The state must exist before the sink is added, because another thread's line can arrive before
// the constructor returns. The lambda holds the state pointer, not the capture object.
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
    // Returns a copy, so the caller can go through it while other threads keep logging.
    return state_->entries;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    for (auto& e : state_->entries)
        if (e.level == level) out.push_back(e.text);
    return out;
}

// Takes no lock itself: Count locks the same non-recursive mutex.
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
