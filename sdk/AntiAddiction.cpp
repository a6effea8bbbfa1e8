/*
 * Passes real-name checks to the current SDK and hands the results back to the callers. Each kind
 * of check has one callback slot, filled before the request goes out and read when a result method
 * is called. The rest decides when the application quits, looks up holidays and copies one value
 * to and from the save.
 */
#include "sdk/AntiAddiction.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "player/SaveDataGame.h"
#include "ui/LanguageManager.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKProtocol.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"

// Both switches start as true, so MessageBoxShow quits for either SDK until one is turned off.
bool AntiAddiction::ServerQuit_Pentaro = true;
bool AntiAddiction::ServerQuit_Onesdk = true;

void AntiAddiction::RealNameVerified(std::function<void(bool, bool)> callBack) {
    engine::Log::Info("实名验证！");
    // A new request replaces a callback that is still waiting. The SDK gets nullptr, as the answer
    // comes through the _OnSuc and _OnFail methods.
    RealNameAC = std::move(callBack);
    SDKManager::Instance().CurrentVeskSDK().RealNameVerified(nullptr);
}

void AntiAddiction::GetDeviceRealNameVerifiedInfo(std::function<void(bool)> callBack) {
    engine::Log::Info("实名消息！");
    RealNameInfoAC = std::move(callBack);
    SDKManager::Instance().CurrentVeskSDK().GetDeviceRealNameVerifiedInfo(nullptr);
}

void AntiAddiction::RealNameVerified_OnSuc(bool isAdult) {
    engine::Log::Info(std::string("RealNameVerified_OnSuc isAdult:") + SDKMsg::BoolText(isAdult));
    IsRealNameVerified = true;
    // The slot is emptied before the call, so a callback that starts another check does not have
    // its new callback wiped afterwards.
    if (auto cb = std::move(RealNameAC)) {
        RealNameAC = nullptr;
        cb(true, isAdult);
    }
}

void AntiAddiction::RealNameVerified_OnFail(int Errno, const std::string& ErrMsg) {
    engine::Log::Info("RealNameVerified_OnFail " + std::to_string(Errno) + " " + ErrMsg);
    SDKUi::AddTips(engine::Format("Errno：{0} {1}", Errno, ErrMsg));
    // The callback stays stored here, so a later success can still reach it.
    if (RealNameAC) RealNameAC(false, false);
}

void AntiAddiction::GetDeviceRealNameVerifiedInfo_OnSuc(bool isRealNameVerified, bool isAdult) {
    engine::Log::Info(std::string("GetDeviceRealNameVerifiedInfo_OnSuc ") + SDKMsg::BoolText(isRealNameVerified) + " " +
                      SDKMsg::BoolText(isAdult));
    if (auto cb = std::move(RealNameInfoAC)) {
        RealNameInfoAC = nullptr;
        // Only the verified flag is passed on; isAdult is just logged.
        cb(isRealNameVerified);
    }
}

void AntiAddiction::GetDeviceRealNameVerifiedInfo_OnFail(int errno_, const std::string& errMsg) {
    engine::Log::Info("GetDeviceRealNameVerifiedInfo_OnFail " + std::to_string(errno_) + " " + errMsg);
}

void AntiAddiction::onTriggerAntiAddiction(bool autoPopup) {
    engine::Log::Info(engine::Format("防沉迷回调:防沉迷弹窗是否已弹出:{0}", SDKMsg::BoolText(autoPopup)));
    if (!autoPopup) return;
    engine::Log::Info("防沉迷弹窗已自动弹出，游戏可关闭应用！");
    SDKLinks::Get().quitApplication(0);
}

int AntiAddiction::is_realNamePlayTime(int month, int day) { return IsHolidays(month, day) ? 10 : 5; }

bool AntiAddiction::IsHolidays(int month, int day) {
    // The key has no leading zeros: with the pattern unchanged, month 5 and day 1 give "5月1日".
    // Entries of HolidaysHas must be spelled exactly as the pattern returned by GetText.
    std::string text = engine::Format(LanguageHelper::GetText("{0}月{1}日"), month, day);
    bool has = HolidaysHas.count(text) != 0;
    engine::Log::Info(text + " 是否节假日 IsHolidays" + SDKMsg::BoolText(has));
    return has;
}

void AntiAddiction::MessageBoxShow(bool isExitApp, const std::string& message, bool isOneSDK) {
    bool quitSwitch = isOneSDK ? ServerQuit_Onesdk : ServerQuit_Pentaro;
    // Either reason is enough: with isExitApp false and the chosen switch true, the button still
    // quits. The label uses the same flag, so text and action agree.
    bool quits = isExitApp || quitSwitch;
    std::string button = LanguageHelper::GetText(quits ? "退 出" : "确 定");
    SDKUi::AddMessageBox(message, [quits] {
        if (quits) SDKLinks::Get().quitApplication(0);
    }, button);
}

void AntiAddiction::SaveData(SaveDataGame& save) { save.visitorCanPlayNextTime = visitorCanPlayNextTime; }
void AntiAddiction::LoadData(SaveDataGame& save) { visitorCanPlayNextTime = save.visitorCanPlayNextTime; }

ENGINE_REGISTER_COMPONENT(AntiAddictionMananger);
