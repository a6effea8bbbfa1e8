#pragma once
// JSON text over nlohmann::json. `Json` keeps keys sorted; `OrderedJson` keeps them in
// insertion order (use it where the written order matters or is read back in order).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace engine {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace JsonText {

// Removes a leading UTF-8 byte-order mark.
std::string_view StripBom(std::string_view text);

// Arrays and objects nested deeper than this are refused before parsing; real files nest
// a few dozen levels at most, and deeper trees would exhaust the stack of the code that
// walks them.
inline constexpr int kMaxDepth = 256;

// Nothing on a syntax error, a number beyond the range of a double (1e999), or nesting
// deeper than kMaxDepth; `error` (when given) receives the reason. Never throws.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);
std::optional<OrderedJson> ParseOrdered(std::string_view text, std::string* error = nullptr);

// Indented with four blanks when pretty; invalid UTF-8 in strings is replaced, never thrown.
std::string Write(const Json& value, bool pretty = false);
std::string Write(const OrderedJson& value, bool pretty = false);

}  // namespace JsonText
}  // namespace engine
