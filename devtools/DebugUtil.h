#pragma once
// The tagged logger offered to all code: channel masks, tags, time stamps and asserts.
// Info lines pass the master switch and the channel mask; error lines always pass.
#include <span>
#include <string>
#include <vector>

#include "engine/Format.h"

namespace QLUtils {

enum class LogMask { COMMON = 0, NETWORK = 1, UI = 2, MATCH = 3, PLAYER = 4, SDK = 5, HOTUPDATE = 6, FARM = 7 };

enum class LogKind { Info, Warning, Error };

class DebugUtil {
public:
    static inline bool isLog = true;
    static inline int showMask = -1;  // channel bits that pass; a negative mask lets every channel pass

    static bool Passes(LogMask mask);
    static void Log(LogMask mask, const std::string& log, std::span<const engine::FormatArg> args = {});
    static void Log(const std::string& log, std::span<const engine::FormatArg> args = {});
    static void LogWithTag(LogMask mask, const std::string& tag, const std::string& log,
                           std::span<const engine::FormatArg> args = {});
    static void LogWarning(LogMask mask, const std::string& log, std::span<const engine::FormatArg> args = {});
    static void LogError(const std::string& log, std::span<const engine::FormatArg> args = {});
    // One stamped line "<HH:mm:ss.fff>text\n" to the engine log at that kind.
    static void EngineLog(const std::string& text, LogKind kind);
    // Throws std::runtime_error "<Assert :HH:mm:ss.fff>text" when `result` is false (the
    // text formatted with the arguments when there are any).
    static void Assert(bool result);
    static void Assert(bool result, const std::string& log, std::span<const engine::FormatArg> args = {});
};

}  // namespace QLUtils
