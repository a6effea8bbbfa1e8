/*
 * Turns a message and its arguments into one time-stamped line for the engine log, or into the
 * text of a thrown exception. The masked calls test the channel first and then reach the unmasked
 * Log, where isLog has the last word. Errors go straight to EngineLog, past both tests.
 */
#include "devtools/DebugUtil.h"

#include <stdexcept>

#include "engine/DateTime.h"
#include "engine/Log.h"

namespace QLUtils {
namespace {

std::string Stamp() { return engine::DateTime::Now().ToString("HH:mm:ss.fff"); }

// Without arguments the text is returned as it stands, so format characters in it are left alone;
// `always` sends it through the formatter even then, as LogError asks.
std::string Text(const std::string& log, std::span<const engine::FormatArg> args, bool always) {
    return args.empty() && !always ? log : engine::FormatList(log, args);
}

}  // namespace

bool DebugUtil::Passes(LogMask mask) {
    // Each channel owns the bit at its enum value: a showMask of 5 (binary 101) passes COMMON and
    // UI, 0 passes none.
    return showMask < 0 || (showMask & (1 << static_cast<int>(mask))) > 0;
}

void DebugUtil::Log(LogMask mask, const std::string& log, std::span<const engine::FormatArg> args) {
    if (Passes(mask)) Log(log, args);
}

void DebugUtil::Log(const std::string& log, std::span<const engine::FormatArg> args) {
    if (!isLog) return;
    EngineLog(Text(log, args, false), LogKind::Info);
}

void DebugUtil::LogWithTag(LogMask mask, const std::string& tag, const std::string& log,
                           std::span<const engine::FormatArg> args) {
    Log(mask, "[" + tag + "]" + log, args);
}

void DebugUtil::LogWarning(LogMask mask, const std::string& log, std::span<const engine::FormatArg> args) {
    if (Passes(mask)) LogWithTag(mask, "警告", log, args);
}

void DebugUtil::LogError(const std::string& log, std::span<const engine::FormatArg> args) {
    EngineLog(Text(log, args, true), LogKind::Error);
}

void DebugUtil::EngineLog(const std::string& text, LogKind kind) {
    std::string line = "<" + Stamp() + ">" + text + "\n";
    switch (kind) {
        case LogKind::Error: engine::Log::Error(line); break;
        case LogKind::Warning: engine::Log::Warning(line); break;
        case LogKind::Info: engine::Log::Info(line); break;
    }
}

void DebugUtil::Assert(bool result) {
    if (!result) throw std::runtime_error("<Assert :" + Stamp() + ">");
}

void DebugUtil::Assert(bool result, const std::string& log, std::span<const engine::FormatArg> args) {
    if (!result) throw std::runtime_error("<Assert :" + Stamp() + ">" + Text(log, args, false));
}

}  // namespace QLUtils
