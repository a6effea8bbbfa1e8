#pragma once
// Number and boolean parsing with the game's rules: surrounding white space is allowed, the
// whole text must be the number, "." is the decimal point and out-of-range values fail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KStore::TextParse {

std::optional<std::int64_t> Int64(std::string_view text);
std::optional<int> Int32(std::string_view text);
std::optional<double> Double(std::string_view text);
std::optional<float> Float(std::string_view text);
// "True" or "False" in any letter case.
std::optional<bool> Bool(std::string_view text);

std::string_view Trim(std::string_view text);

}  // namespace KStore::TextParse
