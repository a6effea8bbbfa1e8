#include "core/JsonUtil.h"

#include <cstdio>

#include "core/Utf16.h"
#include "engine/codec/Json.h"

namespace KStore {

std::string JsonUtil::ToJson(const nlohmann::ordered_json& object, bool prettyPrint, bool, std::string_view) {
    return engine::JsonText::Write(object, prettyPrint);
}

std::string JsonUtil::UnicodeEscape(std::string_view text) {
    std::u16string units = Utf16::FromUtf8(text);
    std::string out;
    for (char16_t unit : units) {
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
            out += buf;
        }
    }
    return out;
}

}  // namespace KStore
