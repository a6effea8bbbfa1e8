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

// Nothing on a syntax error; `error` (when given) receives the parser's message.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);
std::optional<OrderedJson> ParseOrdered(std::string_view text, std::string* error = nullptr);

// Indented with four blanks when pretty; invalid UTF-8 in strings is replaced, never thrown.
std::string Write(const Json& value, bool pretty = false);
std::string Write(const OrderedJson& value, bool pretty = false);

}  // namespace JsonText
}  // namespace engine
