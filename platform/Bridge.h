#pragma once
// The maker's native bridge, com.kelto.bridge.KTBridgeSDK:
//   init()                    counted
//   sendMsgToGame(json)       delivered once, in order, on the main thread (the next
//                             dispatcher run) as KeltoSDKtoGameMessage(json) on the scene
//                             object "Main"
//   postClientLoginParame(json)  completes the login with the maker's account service:
//                             answers the game with {"type":"1001","status":"0","userId":
//                             openId,"token":token,"username":nick_name}, or a failure
//                             when scripted (or when the parameters are unusable)
#include <string>
#include <vector>

namespace platform {

struct BridgeScript {
    int loginFailures = 0;          // the next N posted logins fail
    int loginErrorCode = -4001;
    std::string loginErrorMsg = "account service refused the login";
};

// What the bridge was given, for tests. The texts are kept redacted (tokens, mobile numbers
// and keys masked, platform/Redact.h) and only the newest kMaxRecordedTexts of each kind.
constexpr size_t kMaxRecordedTexts = 1024;
struct BridgeRecord {
    int initCalls = 0;
    std::vector<std::string> sentToGame;    // the texts given to sendMsgToGame, in order
    std::vector<std::string> postedLogins;  // the texts given to postClientLoginParame
    int delivered = 0;                      // texts handed to "Main"
    int undelivered = 0;                    // texts with no receiver on "Main"
};

BridgeScript& BridgeScripting();
const BridgeRecord& BridgeHistory();

}  // namespace platform
