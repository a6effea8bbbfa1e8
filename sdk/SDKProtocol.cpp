#include "sdk/SDKProtocol.h"

#include <cstdio>

#include <cctype>
#include <charconv>

namespace SDKMsg {

std::optional<Object> Parse(std::string_view text) {
    auto parsed = engine::JsonText::ParseOrdered(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

std::string Write(const Object& message) { return engine::JsonText::Write(message); }

bool Has(const Object& message, std::string_view key) {
    auto it = message.find(std::string(key));
    return it != message.end() && !it->is_null();
}

std::string Text(const Object& message, std::string_view key) {
    auto it = message.find(std::string(key));
    if (it == message.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_boolean()) return BoolText(it->get<bool>());
    return it->dump();
}

std::optional<int> Integer(const Object& message, std::string_view key) {
    std::string text = Text(message, key);
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

std::string FloatText(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return buf;
}

std::optional<bool> ParseBool(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    auto equals = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (equals("true")) return true;
    if (equals("false")) return false;
    return std::nullopt;
}

}  // namespace SDKMsg

namespace {
struct NameOf {
    OtherInterfacesEnum value;
    const char* name;
};
constexpr NameOf kOtherInterfaces[] = {
    {OtherInterfacesEnum::none, "none"},
    {OtherInterfacesEnum::isVisitor, "isVisitor"},
    {OtherInterfacesEnum::isRewardAdLoading, "isRewardAdLoading"},
    {OtherInterfacesEnum::isRewardAdReady, "isRewardAdReady"},
    {OtherInterfacesEnum::openUserFeedback, "openUserFeedback"},
    {OtherInterfacesEnum::openUserProtocol, "openUserProtocol"},
    {OtherInterfacesEnum::openPrivacyProtocol, "openPrivacyProtocol"},
    {OtherInterfacesEnum::openIdentifyProtocol, "openIdentifyProtocol"},
    {OtherInterfacesEnum::closeDeviceInfo, "closeDeviceInfo"},
    {OtherInterfacesEnum::queryAccountInfo, "queryAccountInfo"},
    {OtherInterfacesEnum::blockPersonalizedAds, "blockPersonalizedAds"},
    {OtherInterfacesEnum::attRequestTracking, "attRequestTracking"},
};
}  // namespace

const char* OtherInterfacesName(OtherInterfacesEnum value) {
    for (auto& e : kOtherInterfaces)
        if (e.value == value) return e.name;
    return "none";
}

std::optional<OtherInterfacesEnum> ParseOtherInterfaces(std::string_view name) {
    for (auto& e : kOtherInterfaces)
        if (name == e.name) return e.value;
    return std::nullopt;
}
