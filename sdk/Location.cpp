/*
 * Runs two independent lookups as engine routines, one against the device's location service and
 * one against a web service that maps the caller's IP address to a city. The GPS side polls the
 * service status and leaves its outcome in GetGps. The IP side builds its address from
 * SDKSettings, waits for a network, sends the request and parses the JSON reply. Its result goes
 * into the static TheCurrentCity, which outlives the component and is put back to "unknown" by a
 * reset hook, and the completion callback runs last.
 */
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

// Does not wait for the routine: the label gets the fix known at this moment, while what the
// routine finds later goes into GetGps alone.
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
    // Allows 20 polls one second apart and leaves the loop early once the status is no longer
    // Initializing.
    int maxWait = 20;
    while (LocationService::status() == LocationServiceStatus::Initializing && maxWait > 0) {
        co_await engine::WaitForSeconds{1};
        --maxWait;
    }
    // The status is checked again because the service may have finished during the last wait, when
    // maxWait has already dropped to 0.
    if (maxWait < 1 && LocationService::status() == LocationServiceStatus::Initializing) {
        GetGps = "Init GPS service time out";
        co_await engine::NextFrame{};
    }
    if (LocationService::status() == LocationServiceStatus::Failed) {
        GetGps = "Unable to determine device location";
        co_await engine::NextFrame{};
        // Ends here so that the failure text is not overwritten by the last fix below.
        co_return;
    }
    GetGps = LastFixText();
    co_await engine::WaitForSeconds{100};
}

// ---- IP lookup -----------------------------------------------------------------------

std::optional<GetLocationData::ResponseBody> GetLocationData::ResponseBody::Parse(std::string_view text) {
    // Read by the codec that lets no error out.
    auto json = engine::JsonText::Parse(text);
    if (!json || !json->is_object()) return std::nullopt;
    // Both readers leave the target at its default when the key is absent or has another type, so
    // an optional field cannot fail the parse.
    auto textOf = [](const engine::Json& o, const char* key, std::string& out) {
        if (auto it = o.find(key); it != o.end() && it->is_string()) out = it->get<std::string>();
    };
    auto intOf = [](const engine::Json& o, const char* key, int& out) {
        if (auto it = o.find(key); it != o.end() && it->is_number_integer()) {
            const auto v = it->get<long long>();
            // Read as a 64-bit value first, so that a number too large for int is dropped rather
            // than cut down: 3000000000 leaves the field at 0.
            if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
        }
    };
    auto content = json->find("content");
    if (content == json->end() || !content->is_object()) return std::nullopt;
    auto detail = content->find("address_detail");
    if (detail == content->end() || !detail->is_object()) return std::nullopt;
    ResponseBody body;
    textOf(*json, "address", body.address);
    intOf(*json, "status", body.status);
    textOf(*content, "address", body.content.address);
    Address_Detail& d = body.content.address_detail;
    textOf(*detail, "city", d.city);
    intOf(*detail, "city_code", d.city_code);
    textOf(*detail, "district", d.district);
    textOf(*detail, "province", d.province);
    textOf(*detail, "street", d.street);
    textOf(*detail, "street_number", d.street_number);
    if (auto point = content->find("point"); point != content->end() && point->is_object()) {
        textOf(*point, "x", body.content.point.x);
        textOf(*point, "y", body.content.point.y);
    }
    return body;
}

// The result contains the service key, so it must not be logged; Request builds a masked copy for
// its messages.
std::string GetLocationData::RequestUrl() {
    const SDKSettings& s = SDKSettings::Get();
    return s.locationUrl + "/location/ip?ak=" + s.locationKey + "&coor=bd09ll";
}

void GetLocationData::Awake() { ToGetLocationData(); }

void GetLocationData::ToGetLocationData() {
    // Set before the routine starts, since Request reads the address from this member and not from
    // an argument.
    url = RequestUrl();
    StartRoutine(Request());
}

// Polls once a second for as long as the network state is 0, then makes a single attempt without
// retry. TheCurrentCity changes only when a reply parses; a refused address, a failed request or
// an unexpected reply keeps the earlier city.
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
        // The search for "error" ignores case by using a lowered copy, while the parser gets the
        // untouched text. A reply with "Error" anywhere in it counts as a failure even if the
        // transfer succeeded.
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (request->result() != engine::WebRequest::Result::Success || lower.find("error") != std::string::npos) {
            engine::Log::Warning("GetLocationData " + redacted + ": no city (" + request->error() + ")");
        } else {
            // A reply that parses but has no text under "city" stores an empty string here, not
            // "unknown".
            if (auto body = ResponseBody::Parse(text)) TheCurrentCity = body->content.address_detail.city;
            else engine::Log::Error("GetLocationData: the reply is not the expected record");
        }
    }
    // Runs after the city is stored, so the callback can read TheCurrentCity, and on the failure
    // paths too, so a caller waiting for it is not left hanging.
    if (OnGetLocationDataOKEvent) OnGetLocationDataOKEvent();
}
