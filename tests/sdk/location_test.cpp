// The two location lookups: the device's location service and the IP lookup against the
// loopback geolocation stand-in.
#include "engine/Log.h"
#include "platform/Device.h"
#include "platform/Location.h"
#include "sdk/Location.h"
#include "sdk/SDKSettings.h"
#include "server/standins/StandInServer.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

// Exercises two scene components that find the player's location: one asks an HTTP server started
// by the fixture, the other reads the device's scripted location service. The fixture points the
// SDK settings at that server and counts end events, so a test scripts an answer, creates the
// component, steps frames until the count moves and then reads the static city. Device state,
// settings and location script are reached through static accessors, so each has to be set before
// the component that reads it runs.
constexpr const char* kKey = "Ab12Cd34Ef56Gh78Ij90Kl12Mn34Op56";

class LocationTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        server = standins::MakeIpLocationServer("杭州市");
        // A failed start ends SetUp here, before the settings are pointed at a server that is not
        // running.
        ASSERT_TRUE(server->Start());
        SDKSettings s;
        s.locationUrl = server->BaseUrl();
        s.locationKey = kKey;
        SDKSettings::Override(s);
    }
    void TearDown() override {
        server.reset();
        SdkTest::TearDown();
    }
    // A lookup component; counts its end events.
    GetLocationData* Lookup(int timeoutSeconds = 10) {
        engine::SceneObject* go = engine::SceneObject::Create("Location");
        // The object stays inactive until the time-out and the end callback are set, so activation
        // finds both in place.
        go->SetActive(false);
        auto* c = go->AddComponent<GetLocationData>();
        c->timeoutSeconds = timeoutSeconds;
        c->OnGetLocationDataOKEvent = [this] { ++ends; };
        go->SetActive(true);
        return c;
    }
    std::unique_ptr<standins::StandInServer> server;
    int ends = 0;
    // Captures from the fixture's construction on, so the check for the key covers the whole
    // lookup.
    engine::LogCapture log;
};

TEST_F(LocationTest, TheLookupWaitsForTheNetworkThenStoresTheCity) {
    // Network state 0 holds the lookup back: three seconds pass without a request. Changing it to
    // 2 releases the same component.
    platform::Device().networkState = 0;
    Lookup();
    Seconds(3);
    EXPECT_TRUE(server->Requests().empty());
    platform::Device().networkState = 2;
    ASSERT_TRUE(Until([&] { return ends > 0; }));
    // Until returns at the first end event; five more frames would expose a second one.
    Frames(5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(GetLocationData::TheCurrentCity, "杭州市");
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].query, std::string("ak=") + kKey + "&coor=bd09ll");
    // The key is part of the request's query, so a log line quoting the full URL would fail here.
    EXPECT_FALSE(log.HasSubstring(kKey));
}

TEST_F(LocationTest, EveryFailedLookupStillEndsOnceAndKeepsTheCity) {
    struct Case {
        const char* what;
        standins::Answer answer;
        int timeout;
    } cases[] = {
        {"error anywhere", {200, R"({"content":{"address_detail":{"city":"ERRORville"}},"status":0})"}, 10},
        {"not JSON", {200, "<html>busy</html>"}, 10},
        {"no address_detail", {200, R"({"content":{},"status":0})"}, 10},
        {"HTTP error", {502, R"({"content":{"address_detail":{"city":"x"}}})"}, 10},
        {"time-out", {200, R"({"content":{"address_detail":{"city":"late"}}})", 4000}, 1},
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture, so without this reset Until would return at once on
        // the previous case's event.
        ends = 0;
        server->Script("/location/ip", c.answer);
        Lookup(c.timeout);
        ASSERT_TRUE(Until([&] { return ends > 0; })) << c.what;
        Frames(5);
        EXPECT_EQ(ends, 1) << c.what;
        // The city is static and carries over from case to case, so one wrongly stored value would
        // also show in the cases after it.
        EXPECT_EQ(GetLocationData::TheCurrentCity, "unknown") << c.what;
    }
}

TEST_F(LocationTest, TheGpsTextFollowsTheService) {
    auto& script = platform::LocationScripting();
    // Latitude, longitude and time. 30.25 and 120.5 are exact as floats, so the text below has no
    // rounding digits.
    script.lastFix = {30.25f, 120.5f, 1700000000.5};
    engine::SceneObject* go = engine::SceneObject::Create("Gps");
    auto* gps = go->AddComponent<GetGPS>();
    Frames(1);
    // The last known fix shows at once.
    EXPECT_EQ(gps->GetGps, "N:30.25 E:120.5 Time:1700000000.5");
    EXPECT_EQ(platform::LocationHistory().desiredAccuracy, 10);
    EXPECT_EQ(platform::LocationHistory().updateDistance, 10);

    // Switched off: the text names the setting, and the service still starts a frame later.
    script.enabledByUser = false;
    const int starts = platform::LocationHistory().starts;
    // The routine already running is stopped first; otherwise two of them would write the same
    // text.
    gps->StopAllRoutines();
    gps->StartRoutine(gps->StartGPS());
    // No frame has passed: the routine runs up to its first wait inside StartRoutine, so the text
    // is set before the service is started.
    EXPECT_EQ(gps->GetGps, "isEnabledByUser value is:False Please turn on the GPS");
    EXPECT_EQ(platform::LocationHistory().starts, starts);
    Frames(1);
    EXPECT_EQ(platform::LocationHistory().starts, starts + 1);

    script.enabledByUser = true;
    script.statusAfterStart = platform::LocationServiceStatus::Initializing;
    gps->StopAllRoutines();
    gps->StartRoutine(gps->StartGPS());
    // Twenty one-second waits, then the time-out text for a frame, then the last fix.
    bool sawTimeout = false;
    // Steps one frame at a time because the time-out text lasts a single frame and a longer step
    // could miss it. The 1100 limit ends the loop if it never appears.
    for (int i = 0; i < 1100 && !sawTimeout; ++i) {
        Frames(1);
        sawTimeout = gps->GetGps == "Init GPS service time out";
    }
    EXPECT_TRUE(sawTimeout);
    Frames(1);
    EXPECT_EQ(gps->GetGps, "N:30.25 E:120.5 Time:1700000000.5");

    script.statusAfterStart = platform::LocationServiceStatus::Failed;
    gps->StopAllRoutines();
    gps->StartRoutine(gps->StartGPS());
    EXPECT_EQ(gps->GetGps, "Unable to determine device location");
}

}  // namespace
}  // namespace sdktest
