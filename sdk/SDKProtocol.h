#pragma once
// The SDK message protocol shared by the game side and the SDK side: JSON objects with
// "type" (decimal message code) and "status" ("0" success, "-1" failure); readers take
// every value through its text form (a JSON integer -1011 reads "-1011", a JSON boolean
// "True"/"False"). Objects are built key by key, in the documented order, and written as
// compact JSON text.
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Json.h"

namespace SDKMsg {

constexpr int Init = 1000;
constexpr int Login = 1001;
constexpr int SwitchAccount = 1014;
constexpr int Bind = 1015;
constexpr int LevelEnter = 1017;
constexpr int LevelLeave = 1018;
constexpr int Event = 1020;
constexpr int CloseAccount = 1021;
constexpr int Channel = 1022;
constexpr int ShowRewardVideo = 5402;
constexpr int LoadRewardVideo = 5505;
constexpr int RealName = 7400;
constexpr int AntiAddictionConfirmed = 7404;
constexpr int OtherInterfaces = 9007;

using Object = engine::OrderedJson;

// A JSON object, or nothing (text that is not JSON, or JSON that is not an object).
std::optional<Object> Parse(std::string_view text);
std::string Write(const Object& message);

// The text form of a value; empty when the key is absent or null.
std::string Text(const Object& message, std::string_view key);
bool Has(const Object& message, std::string_view key);
// The text form parsed as a decimal integer; nothing when it is not one.
std::optional<int> Integer(const Object& message, std::string_view key);
// "True"/"False" as the protocol writes booleans.
const char* BoolText(bool value);
// A float in general format with at most 7 significant digits ("1", "0.5").
std::string FloatText(float value);
// A boolean text read case-insensitively ("True", "true", " TRUE "); nothing otherwise.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace SDKMsg

// The names of the 9007 requests; the "get" value is the member's name.
enum class OtherInterfacesEnum {
    none = -1,
    isVisitor = 0,
    isRewardAdLoading = 1,
    isRewardAdReady = 2,
    openUserFeedback = 3,
    openUserProtocol = 4,
    openPrivacyProtocol = 5,
    openIdentifyProtocol = 6,
    closeDeviceInfo = 7,
    queryAccountInfo = 8,
    blockPersonalizedAds = 9,
    attRequestTracking = 10,
};

const char* OtherInterfacesName(OtherInterfacesEnum value);
// Nothing for a name that is no member.
std::optional<OtherInterfacesEnum> ParseOtherInterfaces(std::string_view name);
