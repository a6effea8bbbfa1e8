#pragma once
// Deployment settings of the SDK integration, read once from <package>/deploy/sdk.json:
//   "sdk_game_id", "sdk_platform_id"  the publisher's game and platform ids of this product
//   "visitor_token"                   the stand-alone variant's dummy token (three digits)
// A missing or unreadable file gives 0, 0 and an empty token (logged once).
#include <string>

struct SDKSettings {
    int sdkGameId = 0;
    int sdkPlatformId = 0;
    std::string visitorToken;

    static const SDKSettings& Get();
};
