#pragma once
// UTF-8 code points. Malformed sequences yield U+FFFD, one per bad byte.
#include <string>
#include <string_view>
#include <vector>

namespace engine::Utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(char32_t codePoint);
std::string Encode(std::u32string_view text);

}  // namespace engine::Utf8
