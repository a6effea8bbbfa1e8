/*
 * Writes the update log and formats byte counts, and restores the hot update's static switches and
 * callbacks when the engine runtime resets. The log has up to three targets: a file if savePath is
 * set, the info log and a text kept in memory.
 */
#include "hotupdate/KUTool.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"

namespace KStore::HotUpdate {
namespace {
// A function-local static is built on first use, so logging during static initialisation finds a
// constructed string.
std::string& memory() {
    static std::string text;
    return text;
}
// The initialiser runs for its side effect, registering Reset with the runtime; the value itself
// carries nothing.
const bool resetHook = [] {
    engine::Runtime::AddResetHook([] { KUTool::Reset(); });
    return true;
}();
}  // namespace

void KUTool::Reset() {
    (void)resetHook;
    savePath.clear();
    memory().clear();
    KUManager::isLog = false;
    KUManager::netWorkStateFunc = nullptr;
    KUClientResState::outState = nullptr;
    KUGetUrlState::outState = nullptr;
    KURequestListState::outState = nullptr;
    KUNewAppDownState::outState = nullptr;
    KUResUpdateState::outState = nullptr;
    Stopwatch::clock = nullptr;
    KUInstall::faultPoint = nullptr;
    StaticVariable::IsForceDownSubPackage = false;
}

void KUTool::Log(const std::string& text) {
    if (!KUManager::isLog) return;
    if (!savePath.empty()) {
        std::filesystem::path file(savePath);
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::string why;
        if (!engine::AppendToFile(file, text + "\n", why)) engine::Log::Warning("更新日志写入失败 " + why);
    }
    engine::Log::Info(text);
    memory() += text;
}

void KUTool::LogError(const std::string& text) { engine::Log::Error(text); }

const std::string& KUTool::GetString() { return memory(); }

// Each division drops the fraction: 3000000 becomes 2929, then 2, giving "2M". Negative counts are
// shown as "0B".
std::string Utils::GetUnitString(std::int64_t bytes) {
    std::int64_t count = bytes < 0 ? 0 : bytes;
    int step = 0;
    while (static_cast<float>(count) / 1024.0f > 1.0f) {
        count = static_cast<std::int64_t>(static_cast<float>(count) / 1024.0f);
        ++step;
    }
    static const char* kUnits[] = {"B", "K", "M", "G"};
    return std::to_string(count) + (step <= 3 ? kUnits[step] : "B");
}

}  // namespace KStore::HotUpdate
