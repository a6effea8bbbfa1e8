#pragma once
// Deployment settings of the SDK integration, read once from <package>/deploy/sdk.json:
//   "sdk_game_id", "sdk_platform_id"  the publisher's game and platform ids of this product
//   "visitor_token"                   the stand-alone variant's dummy token (three digits)
//   "package_name"                    the application's package identifier
//   "compliance_base_url"             the publisher's compliance backend (https; http only on loopback)
//   "compliance_token"                its access token, sent in the header "token", never logged
//   "location_url"                    the IP-geolocation endpoint (https; http only on loopback)
//   "location_key"                    its API key, sent as "ak", never logged
//   "reward_ad_unit_a_ios", "reward_ad_unit_a_android", "reward_ad_unit_b_ios",
//   "reward_ad_unit_b_android"        the rewarded-video ad unit ids of A/B groups A and B
// A missing or unreadable file gives 0, 0 and an empty token (logged once).
#include <string>

struct SDKSettings {
    int sdkGameId = 0;
    int sdkPlatformId = 0;
    std::string visitorToken;
    std::string packageName;
    std::string complianceBaseUrl;
    std::string AGE_GET_HEADER_TOKEN;
    std::string locationUrl;
    std::string locationKey;
    std::string rewardIdA_ios, rewardIdA_android, rewardIdB_ios, rewardIdB_android;

    static const SDKSettings& Get();
    // Replaces the settings until the next runtime reset (tests, a deployment switch).
    static void Override(SDKSettings settings);
    // An address a service request may go to: https, or plain http on the loopback host.
    static bool IsAllowedServiceUrl(const std::string& url);
};
