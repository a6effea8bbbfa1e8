#pragma once
// JSON text output and a \u escape of every character outside ASCII.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace KStore {

class JsonUtil {
public:
    // unicodeEscape and newLine are accepted and have no effect.
    static std::string ToJson(const nlohmann::ordered_json& object, bool prettyPrint = false, bool unicodeEscape = false,
                              std::string_view newLine = "\n");
    static std::string ToPrettyJson(const nlohmann::ordered_json& object, std::string_view newLine = "\n") {
        return ToJson(object, true, false, newLine);
    }
    static std::string UnicodeEscape(std::string_view text);
};

}  // namespace KStore
