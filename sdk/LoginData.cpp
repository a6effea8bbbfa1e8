/*
 * Fills login records and holds the SDK settings they draw their ids from. The settings are read
 * from deploy/sdk.json on the first call of SDKSettings::Get and kept in one cached optional,
 * which Override replaces and a runtime reset empties, so that the next Get reads the file again.
 * The address check for outgoing service requests is here as well.
 */
#include "sdk/LoginData.h"

#include <cstdint>
#include <utility>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/codec/Json.h"
#include "sdk/SDKSettings.h"

// The game and platform ids come from the settings, so building a record this way can trigger the
// first read of the settings file.
LoginData::LoginData(std::string token_, std::string openId, std::string nickName_, std::string mobile_,
                     bool isRealName_, bool isAdult_)
    : loginType(0),
      token(std::move(token_)),
      openID(std::move(openId)),
      nickName(std::move(nickName_)),
      mobile(std::move(mobile_)),
      isRealName(isRealName_),
      isAdult(isAdult_),
      SdkGameId(SDKSettings::Get().sdkGameId),
      SdkPlatfromId(SDKSettings::Get().sdkPlatformId) {}

LoginData::LoginData(std::string openId)
    : openID(std::move(openId)), SdkGameId(SDKSettings::Get().sdkGameId), SdkPlatfromId(SDKSettings::Get().sdkPlatformId) {}

// Takes both ids from the caller and does not touch the settings; openID stays empty.
LoginData::LoginData(int loginType_, std::string token_, std::string userId_, std::string userName, int sdkGameId,
                     int sdkPlatfromId)
    : loginType(loginType_),
      token(std::move(token_)),
      userId(std::move(userId_)),
      username(std::move(userName)),
      SdkGameId(sdkGameId),
      SdkPlatfromId(sdkPlatfromId) {}

namespace {
// Does not fail: an unreadable file or one that is not a JSON object gives the default settings
// and a warning, and a missing or wrongly typed key leaves just that field at its default.
SDKSettings Load() {
    SDKSettings s;
    auto path = engine::Paths::PackageDir() / "deploy" / "sdk.json";
    auto text = engine::ReadFileText(path);
    auto j = text ? engine::JsonText::Parse(*text) : std::nullopt;
    if (!j || !j->is_object()) {
        engine::Log::Warning("SDK settings not readable: " + path.string());
        return s;
    }
    auto readInt = [&](const char* key, int& out) {
        auto it = j->find(key);
        if (it != j->end() && it->is_number_integer()) {
            auto v = it->get<long long>();
            if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
        }
    };
    readInt("sdk_game_id", s.sdkGameId);
    readInt("sdk_platform_id", s.sdkPlatformId);
    auto readText = [&](const char* key, std::string& out) {
        if (auto it = j->find(key); it != j->end() && it->is_string()) out = it->get<std::string>();
    };
    readText("visitor_token", s.visitorToken);
    readText("package_name", s.packageName);
    readText("compliance_base_url", s.complianceBaseUrl);
    readText("compliance_token", s.AGE_GET_HEADER_TOKEN);
    readText("location_url", s.locationUrl);
    readText("location_key", s.locationKey);
    readText("reward_ad_unit_a_ios", s.rewardIdA_ios);
    readText("reward_ad_unit_a_android", s.rewardIdA_android);
    readText("reward_ad_unit_b_ios", s.rewardIdB_ios);
    readText("reward_ad_unit_b_android", s.rewardIdB_android);
    return s;
}

// The hook is registered on first use, together with the optional it clears.
std::optional<SDKSettings>& cached() {
    static std::optional<SDKSettings> c;
    static const bool hooked = (engine::Runtime::AddResetHook([] { c.reset(); }), true);
    (void)hooked;
    return c;
}
}  // namespace

// The reference points into the cache, so do not keep it across a reset, which destroys the
// object; Override changes what it refers to.
const SDKSettings& SDKSettings::Get() {
    auto& c = cached();
    if (!c) c = Load();
    return *c;
}

void SDKSettings::Override(SDKSettings settings) { cached() = std::move(settings); }

bool SDKSettings::IsAllowedServiceUrl(const std::string& url) {
    auto startsWith = [&](std::string_view prefix) { return url.compare(0, prefix.size(), prefix) == 0; };
    if (startsWith("https://")) return url.size() > 8;
    // Plain http is accepted for the local machine only. The closing ':' or '/' belongs to the
    // prefix so that a longer host name that merely begins with "localhost" does not match.
    for (std::string_view loopback : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/"})
        if (startsWith(loopback)) return true;
    return false;
}
