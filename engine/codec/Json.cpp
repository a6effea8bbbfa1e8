/*
 * Parses and writes JSON text for both the sorted and the ordered document type through shared
 * templates. Parsing first scans the raw text for its nesting depth and only then builds a tree,
 * turning the library's exceptions into an empty result with a reason.
 */
#include "engine/codec/Json.h"

#include <algorithm>
#include <string>

namespace engine::JsonText {
namespace {

// The deepest nesting of arrays and objects, counted outside strings, stopping once it
// passes `limit`. The text need not be valid JSON; the parser judges that.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // after it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit settles the answer: with a limit of 256 the scan stops at
            // the 257th open bracket.
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

template <typename J>
std::optional<J> ParseAs(std::string_view text, std::string* error) {
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
        if (error) *error = "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return J::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

template <typename J>
std::string WriteAs(const J& value, bool pretty) {
    return value.dump(pretty ? 4 : -1, ' ', false, J::error_handler_t::replace);
}

}  // namespace

// The result is a view into the caller's text, not a copy.
std::string_view StripBom(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    return text;
}

std::optional<Json> Parse(std::string_view text, std::string* error) { return ParseAs<Json>(text, error); }
std::optional<OrderedJson> ParseOrdered(std::string_view text, std::string* error) {
    return ParseAs<OrderedJson>(text, error);
}
std::string Write(const Json& value, bool pretty) { return WriteAs(value, pretty); }
std::string Write(const OrderedJson& value, bool pretty) { return WriteAs(value, pretty); }

}  // namespace engine::JsonText
