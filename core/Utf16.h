#pragma once
// UTF-8 <-> UTF-16 code units, for the helpers that work on code units. Malformed UTF-8
// becomes U+FFFD; lone surrogates are written as U+FFFD.
#include <string>
#include <string_view>

namespace KStore::Utf16 {

std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view units);

}  // namespace KStore::Utf16
