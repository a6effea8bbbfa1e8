// The platform stand-ins: the native bridge's delivery, the tool class, the publisher's
// tokens, redaction.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/NativeBridge.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "platform/Bridge.h"
#include "platform/Device.h"
#include "platform/Platform.h"
#include "platform/Publisher.h"
#include "platform/Redact.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "tests/support/RuntimeTest.h"

namespace {

// Test double on the receiving end of the bridge: for each message it records the text and the
// thread that delivered it. Take pushes to both vectors, so entry i of threads belongs to entry i
// of texts until a test clears one of them.
class Receiver : public engine::Behaviour {
public:
    void Take(const std::string& text) {
        texts.push_back(text);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
};

class PlatformTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        platform::Install();
        // A function-local static is initialised once per process, so the handler is registered in
        // the first test's SetUp and skipped in later ones. The comma expression discards what
        // Register returns and gives the static its value.
        static const bool once =
            (engine::SceneMessages::Register<Receiver>("KeltoSDKtoGameMessage", &Receiver::Take), true);
        (void)once;
    }
    // Static, so that the sender thread's captureless lambda can call it without the fixture.
    static engine::NativeResult Bridge(const std::string& method, engine::NativeArgs args) {
        return engine::NativeClass("com.kelto.bridge.KTBridgeSDK").CallStatic(method, args);
    }
};

TEST_F(PlatformTest, TheBridgeDeliversEveryTextOnceInOrderOnTheMainThread) {
    // The texts are sent without naming a target; they are expected at the component on the object
    // called Main, under the message name registered in SetUp.
    Receiver* r = engine::SceneObject::Create("Main")->AddComponent<Receiver>();
    std::thread sender([] {
        for (int i = 0; i < 3; ++i) Bridge("sendMsgToGame", {"{\"n\":" + std::to_string(i) + "}"});
    });
    // Joining first means all three sends are over before the texts are read, so the main thread
    // doesn't race the sender, and the single frame below has to deliver all three.
    sender.join();
    EXPECT_TRUE(r->texts.empty());  // not in the sender's call
    Frames(1);
    EXPECT_EQ(r->texts, (std::vector<std::string>{R"({"n":0})", R"({"n":1})", R"({"n":2})"}));
    for (auto id : r->threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Further frames would expose a text left in the queue and delivered twice.
    Frames(3);
    EXPECT_EQ(r->texts.size(), 3u);
    EXPECT_EQ(platform::BridgeHistory().delivered, 3);
}

TEST_F(PlatformTest, PostedLoginParametersBecomeTheLoginReply) {
    Receiver* r = engine::SceneObject::Create("Main")->AddComponent<Receiver>();
    struct Case {
        const char* params;
        const char* reply;
        int failures;
    } cases[] = {
        {R"({"token":"v1.a.1.ff","openId":"a","nick_name":"Ann","type":"1001"})",
         R"({"type":"1001","status":"0","userId":"a","token":"v1.a.1.ff","username":"Ann"})", 0},
        {R"({"token":"","openId":"a"})",
         R"({"type":"1001","status":"-1","errorCode":-4002,"errorMsg":"login parameters incomplete"})", 0},
        {R"({"token":"v1.a.1.ff","openId":"a"})",
         R"({"type":"1001","status":"-1","errorCode":-4001,"errorMsg":"account service refused the login"})", 1},
    };
    // The replies are compared as whole strings, so field order counts as well as values. In the
    // first case openId comes back as userId and nick_name as username. The empty token yields
    // -4002 with no failure scripted, while the third case has complete parameters and gets -4001
    // only because loginFailures is 1. The call itself reports ok each time: a refused login shows
    // in the reply, not in the call's result.
    for (auto& c : cases) {
        platform::BridgeScripting().loginFailures = c.failures;
        // One receiver serves all the cases, so the old reply has to go before the count of
        // exactly one means anything.
        r->texts.clear();
        ASSERT_TRUE(Bridge("postClientLoginParame", {c.params}).ok);
        Frames(1);
        ASSERT_EQ(r->texts.size(), 1u) << c.params;
        EXPECT_EQ(r->texts[0], c.reply);
    }
    // A missing argument, an unknown method and an unknown class each come back as a result that
    // is not ok.
    EXPECT_FALSE(Bridge("postClientLoginParame", {}).ok);
    EXPECT_FALSE(Bridge("noSuchMethod", {"x"}).ok);
    EXPECT_FALSE(engine::NativeClass("com.example.Missing").CallStatic("x").ok);
}

TEST_F(PlatformTest, TheToolClassAnswersFromTheDevice) {
    platform::Device().brand = "Brand";
    platform::Device().model = "Model";
    platform::Device().networkState = 1;
    engine::NativeClass tool("com.kelto.tool.KTToolUtils");
    EXPECT_EQ(tool.CallStatic("getMobileBrand").AsString(), "Brand");
    EXPECT_EQ(tool.CallStatic("getMobileModel").AsString(), "Model");
    EXPECT_EQ(tool.CallStatic("getNetworkState").AsInt(), 1);
    EXPECT_EQ(tool.CallStatic("getNetworkStateName").AsString(), "4G");
    EXPECT_FALSE(tool.CallStatic("getDeviceID").AsString().empty());
    ASSERT_TRUE(tool.CallStatic("setTextToClipboard", {"invite 42"}).ok);
    EXPECT_EQ(tool.CallStatic("getTextFromClipboard").AsString(), "invite 42");
    tool.CallStatic("setFullScreen");
    EXPECT_TRUE(platform::Device().fullScreen);
    ASSERT_TRUE(engine::NativeClass("android.os.Vibrator").CallStatic("vibrate", {std::int64_t{40}}).ok);
    // The braces make a list holding the one value 40; parentheses would make forty zeros.
    EXPECT_EQ(platform::Device().vibrations, std::vector<std::int64_t>{40});
    platform::Device().networkState = 0;
    EXPECT_FALSE(platform::NetworkReachable());
    // The notch answers later, from another thread.
    platform::Device().hasNotch = true;
    std::string answer;
    std::thread::id answerThread;
    // The proxy writes the captured locals from its own thread, so the checks below depend on the
    // answer being made during Frames(1) and finished before it returns.
    tool.CallStatic("hasNotch", {engine::NativeProxy::Make("com.kelto.tool.OnKTToolCallback",
                                                           [&](const std::string&, const engine::NativeArgs& a) {
                                                               answer = engine::NativeArgText(a, 0).value_or("");
                                                               answerThread = std::this_thread::get_id();
                                                           })});
    EXPECT_TRUE(answer.empty());
    Frames(1);
    EXPECT_EQ(answer, R"({"function":"hasNotch","status":"1"})");
    EXPECT_NE(answerThread, std::this_thread::get_id());
}

TEST_F(PlatformTest, EachInstallFolderIsADeviceOfItsOwnAndKeepsItsIdHoweverSpelt) {
    // The destructor clears the install folder even when an ASSERT leaves the test early.
    // Runtime::Reset keeps the folder, so it would otherwise carry over into later tests.
    struct Forget {
        ~Forget() { platform::SetInstallFolder({}); }
    } forget;
    auto id = [] { return engine::NativeClass("com.kelto.tool.KTToolUtils").CallStatic("getDeviceID").AsString(); };
    // The id with no install folder set, which each folder's id must differ from.
    const std::string machine = id();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "pairtable-install-id";
    platform::SetInstallFolder(root / "a");
    const std::string a = id();
    EXPECT_NE(a, machine);
    EXPECT_EQ(a.size(), machine.size());
    engine::Runtime::Reset();  // the stand-ins' reset keeps the install
    platform::Install();
    EXPECT_EQ(id(), a);
    // A trailing slash, a detour through b and a leading dot all spell the folder a, so they must
    // give its id. The sibling b and the parent folder are different installs, and neither may
    // fall back to the machine's id.
    struct Case {
        std::filesystem::path folder;
        bool sameAsA;
    } cases[] = {{root / "a/", true}, {root / "b/../a", true}, {root / "./a", true}, {root / "b", false}, {root, false}};
    for (const auto& c : cases) {
        platform::SetInstallFolder(c.folder);
        EXPECT_EQ(id() == a, c.sameAsA) << c.folder;
        EXPECT_NE(id(), machine) << c.folder;
    }
    platform::SetInstallFolder({});
    EXPECT_EQ(id(), machine);
}

TEST_F(PlatformTest, PublisherTokensAreSignedWithTheSecret) {
    // The environment belongs to the whole process, so the secret is set just for the signing and
    // removed straight after; the token service test below needs a publisher without one.
    setenv("PAIRTABLE_PUBLISHER_SECRET", "s3cret", 1);
    std::string token = platform::SignPublisherToken("kt_abc", 1700000000123);
    unsetenv("PAIRTABLE_PUBLISHER_SECRET");
    // The signed body is the version, open id and time joined by dots. The dot before the
    // signature is not part of what is signed.
    std::string body = "v1.kt_abc.1700000000123";
    EXPECT_EQ(token, body + "." + engine::Digest::HmacSha256Hex(engine::AsBytes("s3cret"), engine::AsBytes(body)));
}

// Without a secret of its own the publisher asks the servers' token service (its path in the
// package's deployment settings, on the game server's address) and logs in with that token;
// a service that gives none fails the login.
TEST_F(PlatformTest, PublisherLoginsTakeTheirTokenFromTheTokenService) {
    httplib::Server service;
    std::string asked;
    bool answers = true;
    // The handler runs on the serving thread. The test reads asked after waiting for the first
    // login and changes answers between the two logins.
    service.Post("/publisher/token", [&](const httplib::Request& req, httplib::Response& res) {
        asked = req.body;
        if (answers) res.set_content(R"({"token":"v1.kt_served.1.00"})", "application/json");
        else res.status = 500;
    });
    int port = service.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { service.listen_after_bind(); });
    // The address ends in a slash and the route is matched as /publisher/token, so joining address
    // and path must not leave a double slash.
    platform::SetPublisherGameServer([port] { return "http://127.0.0.1:" + std::to_string(port) + "/"; });
    platform::PublisherScripting().openId = "kt_served";
    std::optional<std::string> token;
    std::optional<int> failure;
    platform::Publisher::SetLoginHandlers([&](const platform::PublisherUser& u, platform::PublisherLoginMode) { token = u.token; },
                                          [&](int code, const std::string&, platform::PublisherLoginMode) { failure = code; });
    // One ten-second deadline covers both waits. Each loop keeps running frames until a handler
    // has fired, and a login that never answers ends in a failed check instead of a hang.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    platform::Publisher::Login();
    while (!token && !failure && std::chrono::steady_clock::now() < until) Frames(1);
    EXPECT_EQ(token, "v1.kt_served.1.00");
    auto request = engine::JsonText::Parse(asked);
    ASSERT_TRUE(request && request->is_object()) << asked;
    EXPECT_EQ((*request)["openId"], "kt_served");
    EXPECT_TRUE(request->contains("publicKey") && request->contains("requestMs") && request->contains("signature"));
    answers = false;
    // Without this the second wait would end at once on the first login's token.
    token.reset();
    platform::Publisher::Login();
    while (!token && !failure && std::chrono::steady_clock::now() < until) Frames(1);
    // The service's 500 gives -201, distinct from the -200 the identity tests expect for an
    // unreadable key.
    EXPECT_EQ(failure, -201);
    platform::SetPublisherGameServer(nullptr);
    // Stopping makes listen_after_bind return; joining before that would wait forever.
    service.stop();
    serving.join();
}

TEST_F(PlatformTest, RedactionHidesTokensMobilesAndKeys) {
    std::string mac(64, 'a');
    // Loose text keeps enough to recognise: the token its version and open id, the mobile its
    // first three digits. Twelve digits in a row are left alone. In JSON the key name decides, so
    // even "t" and "k" are hidden whole, also inside JSON held as an escaped string, whose
    // escaping must survive. An empty token stays empty.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"token v1.kt_1.1700.abc" + mac + " end", "token v1.kt_1.*** end"},
        {"手机号：13812345678", "手机号：138********"},
        {"id 123456789012", "id 123456789012"},  // not a mobile number
        {R"({"token":"t","mobile":"13812345678","appKey":"k","name":"n"})",
         R"({"token":"***","mobile":"***","appKey":"***","name":"n"})"},
        {R"({"type":"9007","result":"{\"mobile\":\"13812345678\"}"})",
         R"({"type":"9007","result":"{\"mobile\":\"***\"}"})"},
        {R"({"token":""})", R"({"token":""})"},
    };
    // The first three inputs are not JSON, so RedactJsonText has to cope with plain text too.
    for (auto& c : cases) EXPECT_EQ(platform::RedactJsonText(c.in), c.out) << c.in;
}

}  // namespace

namespace {

// The agreement and privacy pages are the stand-in's own page over the game: it shows the
// page's title and text, takes the touches below it, and its close button takes it away.
TEST_F(PlatformTest, TheAgreementAndPrivacyPagesShowUntilClosed) {
    using namespace engine;
    struct Case {
        void (*open)();
        const char* title;
    };
    for (const Case& c : {Case{&platform::Publisher::OpenUserProtocol, "用户协议"},
                          Case{&platform::Publisher::OpenPrivacyProtocol, "隐私政策"}}) {
        c.open();
        Frames(1);
        SceneObject* page = SceneObject::Find("PublisherPage");
        ASSERT_NE(page, nullptr) << c.title;
        Canvas* canvas = page->GetComponent<Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_GE(canvas->sortingOrder(), 30000) << "over the screens and the loading overlay";
        std::vector<std::string> texts;
        // The checks below rely on the order of the children: title first, body second.
        for (Text* t : page->GetComponentsInChildren<Text>()) texts.push_back(t->text());
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], c.title);
        // The size counts bytes, and a Chinese character usually takes three in UTF-8, so 20 is
        // only about seven characters.
        EXPECT_GT(texts[1].size(), 20u) << "the page has its text";
        Button* close = nullptr;
        // Keeps the last button found, so a button added to the page after the close button would
        // be clicked instead.
        for (Button* b : page->GetComponentsInChildren<Button>()) close = b;
        ASSERT_NE(close, nullptr);
        close->onClick.Invoke();
        Frames(1);
        EXPECT_EQ(SceneObject::Find("PublisherPage"), nullptr) << c.title;
    }
    // Closing a page does not remove it from the history, which lists both in the order they were
    // opened.
    EXPECT_EQ(platform::PublisherHistory().pagesOpened, (std::vector<std::string>{"userProtocol", "privacyProtocol"}));
}

}  // namespace
