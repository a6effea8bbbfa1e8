// The adapter's compliance checks: one request each to the publisher's compliance backend,
// read by the JSON codec (which lets no error out), answered through the stored callback.
#include <cstdio>

#include "engine/Log.h"
#include "engine/codec/Json.h"
#include "engine/net/WebRequest.h"
#include "platform/Redact.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/SDKSettings.h"

namespace {

constexpr int kTimeoutSeconds = 10;

// Percent-encodes every byte except ASCII letters, digits and - _ . ~, so an & or = inside a value
// can't split the form body or the query string. A space becomes %20, and the two UTF-8 bytes of é
// become %C3%A9.
std::string FormEncode(const std::string& text) {
    std::string out;
    // Bytes are read as unsigned because a negative char would widen to a negative int and print
    // as FFFFFFC3 instead of C3.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string Base() { return SDKSettings::Get().complianceBaseUrl; }

// A request to the backend, or none (logged) when the address is not one requests may go to.
std::shared_ptr<engine::WebRequest> Prepare(std::shared_ptr<engine::WebRequest> request, const char* check) {
    // Tested before anything is sent. On null the calling routine skips its request and reports
    // the check as failed.
    if (!SDKSettings::IsAllowedServiceUrl(request->url())) {
        KeltoPentaroChina::ShowLog(std::string(check) + ": the compliance address is not https");
        return nullptr;
    }
    request->SetTimeout(kTimeoutSeconds);
    request->SetMaxBytes(64 * 1024);
    return request;
}

// The answer's "data" object when "code" is 0; none otherwise.
std::optional<engine::Json> SuccessData(const std::string& body) {
    if (body.empty()) return std::nullopt;
    auto answer = engine::JsonText::Parse(body);
    if (!answer || !answer->is_object()) return std::nullopt;
    auto code = answer->find("code");
    // The code must be a JSON integer, so the string "0" is rejected just like a non-zero code.
    // The type test has to come before the read, since reading a string as a number would throw.
    if (code == answer->end() || !code->is_number_integer() || code->get<long long>() != 0) return std::nullopt;
    auto data = answer->find("data");
    if (data == answer->end() || !data->is_object()) return std::nullopt;
    // Returned by value, because the parsed answer it belongs to ends with this function.
    return *data;
}

// 1 or 0 for a JSON boolean flag of `data`, -1 when it is absent or no boolean.
int Flag(const engine::Json& data, const char* key) {
    // The number 1 or the string "true" also gives -1, so a flag of another type counts as a
    // failed check and not as a yes or no.
    auto it = data.find(key);
    if (it == data.end() || !it->is_boolean()) return -1;
    return it->get<bool>() ? 1 : 0;
}

// For the log lines only; the checks parse the unredacted text themselves.
std::string BodyOf(const engine::WebRequest& r) { return platform::RedactText(r.text()); }

}  // namespace

std::string KeltoPentaroChina::AREA_SECURITY_URL() { return Base() + "/game_ip_backend/v1/security"; }
std::string KeltoPentaroChina::AGE_CONFIG_URL() { return Base() + "/game_ip_backend/v1/config"; }
std::string KeltoPentaroChina::AGE_ANTI_URL() { return Base() + "/game_ip_backend/v1/anti/ip"; }

void KeltoPentaroChina::CheckAreaSecurity(std::function<void(int)> callback) {
    // Stored before the routine starts, because the routine answers through this member and takes
    // no callback of its own.
    _checkAreaSecurityCallback = std::move(callback);
    StartRoutine(StartCheckAreaSecurity());
}

void KeltoPentaroChina::CheckAgeConfig(std::function<void(int)> callback) {
    _checkAgeConfigCallback = std::move(callback);
    StartRoutine(StartCheckAgeConfig());
}

void KeltoPentaroChina::CheckAgeAnti(int age, std::function<void(int, int)> callback) {
    _checkAgeAntiCallback = std::move(callback);
    StartRoutine(StartCheckAgAnti(age));
}

// Posts the app id and package name as a form and turns one flag into the result. An answer of
// {"code":0,"data":{"is_forbidden_area":true}} gives 1; with code 5 SuccessData returns nothing
// and the result stays -1.
engine::Routine KeltoPentaroChina::StartCheckAreaSecurity() {
    std::string form = "app_id=" + FormEncode(PENTARO_APPID) + "&package=" + FormEncode(SDKSettings::Get().packageName);
    auto request = Prepare(engine::WebRequest::Post(AREA_SECURITY_URL(), engine::ToBytes(form)), "CheckAreaSecurity");
    // Starts as failed, so none of the failure paths below has to set it.
    int result = -1;
    if (request) {
        request->Send();
        co_await request;
        ShowLog("CheckAreaSecurity response:" + BodyOf(*request));
        // An HTTP error status fails the check whatever its body says.
        if (request->result() == engine::WebRequest::Result::Success) {
            if (auto data = SuccessData(request->text())) result = Flag(*data, "is_forbidden_area");
        }
    }
    // Outside the request block, so a refused address is still answered, with -1.
    if (_checkAreaSecurityCallback) _checkAreaSecurityCallback(result);
}

engine::Routine KeltoPentaroChina::StartCheckAgeConfig() {
    auto request = Prepare(engine::WebRequest::Get(AGE_CONFIG_URL() + "?package_name=" +
                                                   FormEncode(SDKSettings::Get().packageName)),
                           "CheckAgeConfig");
    int result = -1;
    if (request) {
        // The access token travels as a header and has to be set before Send.
        request->SetRequestHeader("token", SDKSettings::Get().AGE_GET_HEADER_TOKEN);
        request->Send();
        co_await request;
        ShowLog("CheckAgeConfig response:" + BodyOf(*request));
        // Only a transport error skips the body: an HTTP error status is read like any answer.
        if (!request->isNetworkError()) {
            if (auto data = SuccessData(request->text())) result = Flag(*data, "anti_addiction_age_popup_enable");
        }
    }
    if (_checkAgeConfigCallback) _checkAgeConfigCallback(result);
}

// Asks about one age and reads two flags that count only as a pair.
engine::Routine KeltoPentaroChina::StartCheckAgAnti(int age) {
    auto request = Prepare(engine::WebRequest::Get(AGE_ANTI_URL() + "?age=" + std::to_string(age) +
                                                   "&game_app_id=" + FormEncode(PENTARO_APPID)),
                           "CheckAgeAnti");
    int login = -1, pay = -1;
    if (request) {
        request->SetRequestHeader("token", SDKSettings::Get().AGE_GET_HEADER_TOKEN);
        request->Send();
        co_await request;
        ShowLog("CheckAgeAnti response:" + BodyOf(*request));
        // As in the age popup check, an HTTP error status doesn't keep the body from being read.
        if (!request->isNetworkError()) {
            if (auto data = SuccessData(request->text())) {
                login = Flag(*data, "allow_login");
                pay = Flag(*data, "allow_pay");
                // With allow_login true and allow_pay missing, the flags read 1 and -1 and both
                // become -1, so the callback never gets one valid flag beside a failed one.
                if (login < 0 || pay < 0) login = pay = -1;
            }
        }
    }
    if (_checkAgeAntiCallback) _checkAgeAntiCallback(login, pay);
}
