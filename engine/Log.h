#pragma once
// Engine log: info, warning and error lines, delivered to sinks. The text is kept as
// written (rich-text colour tags included); tests capture exact lines with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Sinks may be added and removed from any thread; each line reaches every sink once.
    static int AddSink(Sink sink);
    static void RemoveSink(int handle);

    // Lines at or above this level are echoed to stderr (default: Info; tests: Warning).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
    // A line as the console shows it: rich-text tags (<color=red>, <color=#RRGGBB[AA]>,
    // </color>, <b>, <i>, <size=N> and their ends) become terminal colours when the
    // console is a terminal and are stripped otherwise; other text stays as written.
    static std::string ForConsole(std::string_view line, bool terminal);
};

// Records every line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines(LogLevel level) const;
    bool Has(std::string_view exactLine) const;
    bool HasSubstring(std::string_view part) const;
    size_t Count(std::string_view exactLine) const;
    void Clear();

private:
    struct State;
    State* state_;
    int handle_;
};

}  // namespace engine
