/*
 * A plain value record whose constructors each fill a different part of the fields, the rest
 * keeping the defaults declared here.
 */
#pragma once
// The account record of an SDK login, handed to the login callback.
#include <string>

class LoginData {
public:
    LoginData() = default;
    LoginData(std::string token, std::string openId, std::string nickName, std::string mobile, bool isRealName,
              bool isAdult);
    // Explicit, so that a bare string is not silently turned into a record.
    explicit LoginData(std::string openId);
    LoginData(int loginType, std::string token, std::string userId, std::string userName, int sdkGameId,
              int sdkPlatfromId);

    int loginType = 0;
    std::string token;
    std::string openID;
    std::string nickName;
    std::string mobile;
    std::string userId;
    std::string username;
    bool isRealName = false;
    bool isAdult = false;
    int SdkGameId = 0;
    int SdkPlatfromId = 0;
};
