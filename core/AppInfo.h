#pragma once
// Package versions (from setup.xml) and recorded versions (from record.txt in the
// persistent data folder).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace KStore {

class AppInfo {
public:
    static constexpr const char* AppVersion = "app_version";
    static constexpr const char* ResVersion = "res_version";

    static int game_version() { return s().game_version; }
    static std::int64_t res_version() { return s().res_version; }
    static int appVersion() { return s().appVersion; }
    static std::int64_t resVersion() { return s().resVersion; }
    static std::string filePath();

    static void Setup(int gameVersion, std::int64_t resVersion);
    // Reads record.txt; a missing, empty or unreadable record gives both versions 0.
    static void Init();
    static void SaveAll(int gameVersion, std::int64_t res_Version);
    static bool IsRecord();
    static void DelRecord();

    static int GetIntDataByJson(const std::string& _property, const nlohmann::json* json);
    static std::int64_t GetLongDataByJson(const std::string& _property, const nlohmann::json* json);

private:
    struct Values {
        int game_version = 0;
        std::int64_t res_version = 0;
        int appVersion = 0;
        std::int64_t resVersion = 0;
    };
    static Values& s();
};

}  // namespace KStore
