#pragma once
// The game's store and handler of real-name and anti-addiction results: verification
// flags, the callbacks waiting for results, the quit when the publisher's popup appeared,
// a holiday rule and a quit dialog.
#include <functional>
#include <set>
#include <string>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "player/SaveDataSystem.h"

// Not among the systems the save registers, so its save hooks never run.
class AntiAddiction : public KStore::Singleton<AntiAddiction>, public ISaveDataSystem {
public:
    std::function<void(bool, bool)> RealNameAC;
    std::function<void(bool)> RealNameInfoAC;
    static bool ServerQuit_Pentaro;
    static bool ServerQuit_Onesdk;
    double StartLoginTime_local = 0;
    int no_realNamePlayTime = 5;
    double visitorCanPlayNextTime = 0;
    std::set<std::string> HolidaysHas;
    bool IsRealNameVerified = false;

    void RealNameVerified(std::function<void(bool, bool)> callBack);
    void GetDeviceRealNameVerifiedInfo(std::function<void(bool)> callBack);
    void RealNameVerified_OnSuc(bool isAdult);
    void RealNameVerified_OnFail(int Errno, const std::string& ErrMsg);
    void GetDeviceRealNameVerifiedInfo_OnSuc(bool isRealNameVerified, bool isAdult);
    void GetDeviceRealNameVerifiedInfo_OnFail(int errno_, const std::string& errMsg);
    void onTriggerAntiAddiction(bool autoPopup);
    int is_realNamePlayTime(int month, int day);
    bool IsHolidays(int month, int day);
    void SetHolidaysHas() {}
    // The quit dialog; `messageBox` queues a one-button box (text, action, button text).
    void MessageBoxShow(bool isExitApp, const std::string& message, bool isOneSDK);

    void InitData() override {}
    void SaveData(SaveDataGame& save) override;
    void LoadData(SaveDataGame& save) override;
    void AfterLoad() override {}
    void ClearData() override {}
};

// A component whose hooks do nothing.
class AntiAddictionMananger : public engine::Behaviour {};
