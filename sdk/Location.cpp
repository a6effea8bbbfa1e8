#include "sdk/Location.h"

#include <algorithm>
#include <cctype>

#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/codec/Json.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Graphic.h"
#include "platform/Location.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/SDKSettings.h"

ENGINE_REGISTER_COMPONENT(GetGPS);
ENGINE_REGISTER_COMPONENT(GetLocationData);

using platform::LocationService;
using platform::LocationServiceStatus;

namespace {
[[maybe_unused]] const bool resetCity =
    (engine::Runtime::AddResetHook([] { GetLocationData::TheCurrentCity = "unknown"; }), true);
}  // namespace

// ---- GPS -----------------------------------------------------------------------------

void GetGPS::VisitFields(engine::FieldVisitor& v) { v.Field("ShowGPS", ShowGPS); }

void GetGPS::Start() { updateGps(); }

void GetGPS::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::K)) updateGps();
}

std::string GetGPS::LastFixText() {
    const platform::LocationFix fix = LocationService::lastData();
    return "N:" + engine::Format("{0}", fix.latitude) + " E:" + engine::Format("{0}", fix.longitude) +
           " Time:" + engine::Format("{0}", fix.timestamp);
}

void GetGPS::updateGps() {
    StartRoutine(StartGPS());
    GetGps = LastFixText();
    if (engine::Text* text = ShowGPS.get()) text->SetText(GetGps);
    engine::Log::Info(GetGps);
}

void GetGPS::StopGPS() { LocationService::Stop(); }

engine::Routine GetGPS::StartGPS() {
    if (!LocationService::isEnabledByUser()) {
        GetGps = "isEnabledByUser value is:" + engine::Format("{0}", LocationService::isEnabledByUser()) +
                 " Please turn on the GPS";
        co_await engine::NextFrame{};
    }
    LocationService::Start(10, 10);
    int maxWait = 20;
    while (LocationService::status() == LocationServiceStatus::Initializing && maxWait > 0) {
        co_await engine::WaitForSeconds{1};
        --maxWait;
    }
    if (maxWait < 1) {
        GetGps = "Init GPS service time out";
        co_await engine::NextFrame{};
    }
    if (LocationService::status() == LocationServiceStatus::Failed) {
        GetGps = "Unable to determine device location";
        co_await engine::NextFrame{};
        co_return;
    }
    GetGps = LastFixText();
    co_await engine::WaitForSeconds{100};
}

// ---- IP lookup -----------------------------------------------------------------------

std::string GetLocationData::RequestUrl() {
    const SDKSettings& s = SDKSettings::Get();
    return s.locationUrl + "/location/ip?ak=" + s.locationKey + "&coor=bd09ll";
}

void GetLocationData::Awake() { ToGetLocationData(); }

void GetLocationData::ToGetLocationData() {
    url = RequestUrl();
    StartRoutine(Request());
}

engine::Routine GetLocationData::Request() {
    while (KTToolPlatform::Instance().KTGetNetworkState() == 0) co_await engine::WaitForSeconds{1};
    const std::string redacted = SDKSettings::Get().locationUrl + "/location/ip?ak=***&coor=bd09ll";
    if (!SDKSettings::IsAllowedServiceUrl(url)) {
        engine::Log::Error("GetLocationData: refused a request address that is not https: " + redacted);
    } else {
        auto request = engine::WebRequest::Get(url);
        request->SetTimeout(timeoutSeconds);
        request->SetMaxBytes(64 * 1024);
        request->Send();
        co_await request;
        std::string text = request->text();
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (request->result() != engine::WebRequest::Result::Success || lower.find("error") != std::string::npos) {
            engine::Log::Warning("GetLocationData " + redacted + ": no city (" + request->error() + ")");
        } else {
            // The reply is read by the codec that lets no error out; only content/address_detail/city is used.
            auto body = engine::JsonText::Parse(text);
            const engine::Json* city = nullptr;
            if (body && body->is_object()) {
                auto content = body->find("content");
                if (content != body->end() && content->is_object()) {
                    auto detail = content->find("address_detail");
                    if (detail != content->end() && detail->is_object()) {
                        auto c = detail->find("city");
                        if (c != detail->end() && c->is_string()) city = &*c;
                    }
                }
            }
            if (city) TheCurrentCity = city->get<std::string>();
            else engine::Log::Error("GetLocationData: the reply is not the expected record");
        }
    }
    if (OnGetLocationDataOKEvent) OnGetLocationDataOKEvent();
}
