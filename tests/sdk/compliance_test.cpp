// The adapter's compliance checks against the loopback compliance stand-in: the result of
// each check for every kind of answer, the request forms, and callbacks of one kind shared.
#include <optional>

#include "engine/Log.h"
#include "sdk/SDKSettings.h"
#include "server/standins/StandInServer.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

// Runs the adapter's three compliance checks over HTTP against a server on loopback that each test
// starts afresh. A test scripts the answer for a path, and the helpers Area, Config and Anti start
// a check, wait for its callback and return the result, so that tests read like plain calls. A
// result is 1 or 0 for the flag in the answer and -1 for a failed check. The settings installed by
// UseBase decide which address is asked and which token is sent.
constexpr const char* kToken = "a1b2c3d4e5f6g7h8i9j0k1l2m3n4o5p6q";
constexpr const char* kArea = "/game_ip_backend/v1/security";
constexpr const char* kConfig = "/game_ip_backend/v1/config";
constexpr const char* kAnti = "/game_ip_backend/v1/anti/ip";

class ComplianceTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // The server needs the same token that UseBase puts into the settings; otherwise it
        // refuses the age checks. UseBase comes last because it takes the address from the started
        // server.
        server = standins::MakeComplianceServer(kToken);
        ASSERT_TRUE(server->Start());
        UseBase(server->BaseUrl());
    }
    void TearDown() override {
        server.reset();
        SdkTest::TearDown();
    }
    static void UseBase(const std::string& base) {
        // Starts from default settings, so a field not set here loses its earlier value.
        SDKSettings s;
        s.packageName = "com.pairtable.test";
        s.complianceBaseUrl = base;
        s.AGE_GET_HEADER_TOKEN = kToken;
        SDKSettings::Override(s);
    }
    int Area() {
        std::optional<int> r;
        adapter->CheckAreaSecurity([&](int v) { r = v; });
        EXPECT_TRUE(Until([&] { return r.has_value(); }));
        // A check that never answers gives -99, which cannot be mistaken for the -1 of a failed
        // check.
        return r.value_or(-99);
    }
    int Config() {
        std::optional<int> r;
        adapter->CheckAgeConfig([&](int v) { r = v; });
        EXPECT_TRUE(Until([&] { return r.has_value(); }));
        return r.value_or(-99);
    }
    std::pair<int, int> Anti(int age) {
        std::optional<std::pair<int, int>> r;
        adapter->CheckAgeAnti(age, [&](int login, int pay) { r = {login, pay}; });
        EXPECT_TRUE(Until([&] { return r.has_value(); }));
        return r.value_or(std::pair{-99, -99});
    }
    std::unique_ptr<standins::StandInServer> server;
    // As a fixture member it exists before SetUp runs, so it also captures what is logged there.
    engine::LogCapture log;
};

TEST_F(ComplianceTest, EachCheckReadsItsFlagAndFailsOnEverythingElse) {
    // A flag counts only if "code" is 0 and the value is a JSON boolean: "yes" and the number 1
    // both give -1, as does a missing flag.
    struct Case {
        standins::Answer answer;
        int area, config;  // what each check reports for it
    } cases[] = {
        {{200, R"({"code":0,"data":{"is_forbidden_area":true,"anti_addiction_age_popup_enable":true}})"}, 1, 1},
        {{200, R"({"code":0,"data":{"is_forbidden_area":false,"anti_addiction_age_popup_enable":false}})"}, 0, 0},
        {{200, R"({"code":1,"data":{"is_forbidden_area":true,"anti_addiction_age_popup_enable":true}})"}, -1, -1},
        {{200, R"({"code":0,"data":{}})"}, -1, -1},
        {{200, R"({"code":0,"data":{"is_forbidden_area":"yes","anti_addiction_age_popup_enable":1}})"}, -1, -1},
        {{200, ""}, -1, -1},
        {{200, "not json {"}, -1, -1},
        // An HTTP error status: the area check ignores the body, the age checks read it.
        {{500, R"({"code":0,"data":{"is_forbidden_area":true,"anti_addiction_age_popup_enable":true}})"}, -1, 1},
    };
    for (const Case& c : cases) {
        // Both paths get the same body, yet each check reads only its own flag.
        server->Script(kArea, c.answer);
        server->Script(kConfig, c.answer);
        EXPECT_EQ(Area(), c.area) << c.answer.body;
        EXPECT_EQ(Config(), c.config) << c.answer.body;
    }
    // Both flags are needed: "allow_login" alone gives -1 for both results. The 403 case shows the
    // body still being read, giving 0 and 1.
    struct AntiCase {
        standins::Answer answer;
        std::pair<int, int> result;
    } antiCases[] = {
        {{200, R"({"code":0,"data":{"allow_login":true,"allow_pay":false}})"}, {1, 0}},
        {{200, R"({"code":0,"data":{"allow_login":true}})"}, {-1, -1}},
        {{200, R"({"code":3,"data":{"allow_login":true,"allow_pay":true}})"}, {-1, -1}},
        {{403, R"({"code":0,"data":{"allow_login":false,"allow_pay":true}})"}, {0, 1}},
        {{200, ""}, {-1, -1}},
    };
    for (const AntiCase& c : antiCases) {
        server->Script(kAnti, c.answer);
        EXPECT_EQ(Anti(18), c.result) << c.answer.body;
    }
    // A transport error fails all three.
    server->Stop();
    EXPECT_EQ(Area(), -1);
    EXPECT_EQ(Config(), -1);
    EXPECT_EQ(Anti(18), std::pair(-1, -1));
}

TEST_F(ComplianceTest, TheRequestsCarryTheirFormQueryAndTokenAndNoLogHoldsTheToken) {
    // Nothing is scripted here, so these are the server's default answers. Each helper waits for
    // its result, which keeps the recorded requests in calling order.
    EXPECT_EQ(Area(), 0);
    EXPECT_EQ(Config(), 1);
    EXPECT_EQ(Anti(17), std::pair(1, 1));
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kArea);
    EXPECT_EQ(requests[0].body, "app_id=test-app&package=com.pairtable.test");
    // The area check must not carry the token; only the two age checks send it.
    EXPECT_EQ(requests[0].headers.count("token"), 0u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].query, "package_name=com.pairtable.test");
    EXPECT_EQ(requests[1].headers["token"], kToken);
    EXPECT_EQ(requests[2].path, kAnti);
    EXPECT_EQ(requests[2].query, "age=17&game_app_id=test-app");
    EXPECT_EQ(requests[2].headers["token"], kToken);
    // Finding this line proves that the capture works, so the missing token in the next check
    // means something.
    EXPECT_TRUE(log.HasSubstring("CheckAgeAnti response:"));
    EXPECT_FALSE(log.HasSubstring(kToken));

    // Without the token the backend refuses the age checks.
    SDKSettings s = SDKSettings::Get();
    s.AGE_GET_HEADER_TOKEN = "wrong";
    SDKSettings::Override(s);
    EXPECT_EQ(Anti(17), std::pair(-1, -1));
}

TEST_F(ComplianceTest, TwoChecksOfOneKindInFlightBothAnswerTheLaterCaller) {
    server->Script(kConfig, {200, R"({"code":0,"data":{"anti_addiction_age_popup_enable":false}})", 200});
    std::vector<std::string> answers;
    adapter->CheckAgeConfig([&](int v) { answers.push_back("first:" + std::to_string(v)); });
    adapter->CheckAgeConfig([&](int v) { answers.push_back("second:" + std::to_string(v)); });
    ASSERT_TRUE(Until([&] { return answers.size() == 2; }));
    // Callbacks are held per kind of check, not per request. The second call replaces the first
    // callback before any answer arrives, so it runs for both answers and the first never runs.
    EXPECT_EQ(answers, (std::vector<std::string>{"second:0", "second:0"}));
}

TEST_F(ComplianceTest, APlainHttpAddressOutsideLoopbackIsNeverAsked) {
    UseBase("http://compliance.example.com");
    // A refused address still reaches the callback, with the same -1 as a failed request, so
    // callers have no extra case to handle.
    EXPECT_EQ(Area(), -1);
    EXPECT_EQ(Anti(20), std::pair(-1, -1));
    EXPECT_TRUE(server->Requests().empty());
}

}  // namespace
}  // namespace sdktest
