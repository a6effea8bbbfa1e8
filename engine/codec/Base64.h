#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding).
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace engine::Base64 {

std::string Encode(ByteView bytes);
// Nothing for text that is not valid padded Base64 (whitespace is not allowed).
std::optional<Bytes> Decode(std::string_view text);

}  // namespace engine::Base64
