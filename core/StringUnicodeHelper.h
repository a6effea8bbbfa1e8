#pragma once
// A code-unit text escape: every UTF-16 code unit as "u" and four hexadecimal digits.
#include <optional>
#include <string>
#include <string_view>

class StringUnicodeHelper {
public:
    static std::string StringToUnicode(std::string_view text);
    // Parts that are not hexadecimal make the text unreadable: logged, none.
    static std::optional<std::string> UnicodeToString(std::string_view text);
};
