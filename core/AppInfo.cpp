/*
 * Keeps two pairs of version numbers in shared runtime state and mirrors one of them in a small
 * JSON file under the persistent data folder. Setup fills the memory-only pair; Init loads the
 * other from the file, and SaveAll replaces it in both places. DelRecord removes just the file, so
 * the loaded values stay in memory until Init runs again.
 */
#include "core/AppInfo.h"

#include <filesystem>
#include <optional>

#include "core/FileUtil.h"
#include "core/RuntimeState.h"
#include "core/TextParse.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/codec/Json.h"

namespace KStore {
namespace {

// Gives a string member without its quotes and anything else as its JSON text, so "12" and 12 both
// come back as 12.
std::optional<std::string> MemberText(const std::string& property, const nlohmann::json* json) {
    if (!json || !json->is_object()) return std::nullopt;
    auto it = json->find(property);
    if (it == json->end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

}  // namespace

AppInfo::Values& AppInfo::s() { return RuntimeState<Values>(); }

std::string AppInfo::filePath() { return (engine::Paths::PersistentDataDir() / "record.txt").string(); }

void AppInfo::Setup(int gameVersion, std::int64_t resVersion) {
    s().game_version = gameVersion;
    s().res_version = resVersion;
}

void AppInfo::Init() {
    auto text = FileUtil::ReadAllText(filePath());
    // Zeroed before the early returns, so a missing, empty or malformed file leaves 0 and not
    // values from an earlier load.
    s().appVersion = 0;
    s().resVersion = 0;
    if (!text || text->empty()) return;
    std::string error;
    auto json = engine::JsonText::Parse(*text, &error);
    if (!json) {
        engine::Log::Error("record.txt is not JSON; treated as no record: " + error);
        return;
    }
    s().appVersion = GetIntDataByJson(AppVersion, &*json);
    s().resVersion = GetLongDataByJson(ResVersion, &*json);
}

void AppInfo::SaveAll(int gameVersion, std::int64_t res_Version) {
    s().appVersion = gameVersion;
    s().resVersion = res_Version;
    nlohmann::ordered_json json;
    json[AppVersion] = std::to_string(gameVersion);
    json[ResVersion] = std::to_string(res_Version);
    FileUtil::WriteAllText(filePath(), engine::JsonText::Write(json));
}

bool AppInfo::IsRecord() {
    std::error_code ec;
    return std::filesystem::exists(filePath(), ec);
}

void AppInfo::DelRecord() {
    std::error_code ec;
    std::filesystem::remove(filePath(), ec);
    // Removing a file that does not exist sets no error, so a repeated call logs nothing.
    if (ec) engine::Log::Error("DelRecord " + ec.message());
}

int AppInfo::GetIntDataByJson(const std::string& _property, const nlohmann::json* json) {
    auto text = MemberText(_property, json);
    if (!text) return 0;
    // Text that does not parse gives 0, the same as an absent member.
    return TextParse::Int32(*text).value_or(0);
}

std::int64_t AppInfo::GetLongDataByJson(const std::string& _property, const nlohmann::json* json) {
    auto text = MemberText(_property, json);
    if (!text) return 0;
    return TextParse::Int64(*text).value_or(0);
}

}  // namespace KStore
