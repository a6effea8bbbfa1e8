#include "engine/codec/Json.h"

namespace engine::JsonText {
namespace {

template <typename J>
std::optional<J> ParseAs(std::string_view text, std::string* error) {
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
