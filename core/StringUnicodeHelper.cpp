/*
 * Turns UTF-8 text into "uXXXX" groups, one per UTF-16 code unit, and back. Since "u" is no
 * hexadecimal digit, the reader can split on it without ambiguity.
 */
#include "core/StringUnicodeHelper.h"

#include <charconv>
#include <cstdio>

#include "core/Utf16.h"
#include "engine/Log.h"

std::string StringUnicodeHelper::StringToUnicode(std::string_view text) {
    std::string out;
    // A character outside the basic plane gives two groups: U+1F600 becomes "ud83dude00".
    for (char16_t unit : KStore::Utf16::FromUtf8(text)) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "u%02x%02x", static_cast<unsigned>(unit >> 8), static_cast<unsigned>(unit & 0xFF));
        out += buf;
    }
    return out;
}

std::optional<std::string> StringUnicodeHelper::UnicodeToString(std::string_view text) {
    std::u16string units;
    // Text before the first "u" is ignored, and text with no "u" gives an empty string, not none.
    std::size_t start = text.find('u');
    while (start != std::string_view::npos) {
        std::size_t next = text.find('u', start + 1);
        std::string_view part = text.substr(start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
        // The end check refuses a part that is only partly hexadecimal, such as "00g1". Shorter
        // groups pass, so "u41" reads as "A", while "u10000" exceeds one code unit and fails.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value > 0xFFFF) {
            engine::Log::Error("UnicodeToString: not hexadecimal: " + std::string(part));
            return std::nullopt;
        }
        units += static_cast<char16_t>(value);
        start = next;
    }
    return KStore::Utf16::ToUtf8(units);
}
