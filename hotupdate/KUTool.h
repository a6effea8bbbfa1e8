#pragma once
// The update log, the byte-count text and the hot update's static switches.
#include <cstdint>
#include <functional>
#include <string>

namespace KStore::HotUpdate {

class KUTool {
public:
    static inline std::string savePath;
    static void Init(const std::string& path) { savePath = path; }
    // Only while KUManager::isLog is on: appends the line to the log file, writes it to the
    // info log and keeps it in memory.
    static void Log(const std::string& text);
    // Always an error log line; the file is not touched.
    static void LogError(const std::string& text);
    static const std::string& GetString();
    static void Reset();
};

class Utils {
public:
    // "1024B", "1K", "1024K", "2M": the count divided by 1024 while the quotient exceeds 1.
    static std::string GetUnitString(std::int64_t bytes);
    static bool IsNext(std::int64_t bytes) { return static_cast<float>(bytes) / 1024.0f > 1.0f; }
};

namespace KUInstall {
// Asked before every file-system change of an update (the download's cache, staging and
// record files, the head files, the install); answering false ends the update there as a
// crash would (tests). May be asked from the worker pool and transfer threads.
inline std::function<bool()> faultPoint;
inline bool Go() { return !faultPoint || faultPoint(); }
}  // namespace KUInstall

struct StaticVariable {
    static inline bool IsForceDownSubPackage = false;
};

}  // namespace KStore::HotUpdate
