// Web requests against a loopback server: replies into memory, files and bundles, errors,
// limits, abort, and completion on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Paths.h"
#include "engine/Routine.h"
#include "engine/codec/Zip.h"
#include "engine/net/WebRequest.h"
#include "tests/core/assets/FileServer.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own server and the loop that runs frames until a request completes.
class WebRequestTest : public engine::testing::RuntimeTest {
protected:
    // Frames until the request is done (the transfer itself takes real time).
    void Await(const std::shared_ptr<WebRequest>& r) {
        // Up to 15 s of real time: the machine may be busy.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Completion is delivered by a frame, so sleeping alone would never end the wait; the
        // short sleep leaves time for the transfer.
        while (!r->IsDone() && std::chrono::steady_clock::now() < deadline) {
            Frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion returns from Await only. The calling test goes on and its own checks
        // run on the unfinished request.
        ASSERT_TRUE(r->IsDone());
    }
    // The running test's name makes the folder, so tests do not meet each other's files. The
    // folder exists on return.
    fs::path Dir() {
        auto d = Paths::PersistentDataDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(d);
        return d;
    }
    FileServer server;
};

TEST_F(WebRequestTest, RepliesReachMemoryWithCodeAndHeadersOnTheMainThread) {
    server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/hello") res.set_content("hello " + req.get_header_value("X-Who"), "text/plain");
        else res.status = req.path == "/missing" ? 404 : 500;
        res.set_header("X-Served", "yes");
        return true;
    });
    struct Case {
        std::string path;
        WebRequest::Result result;
        long code;
        std::string body;
    } cases[] = {{"/hello", WebRequest::Result::Success, 200, "hello me"},
                 {"/missing", WebRequest::Result::ProtocolError, 404, ""},
                 {"/broken", WebRequest::Result::ProtocolError, 500, ""}};
    // A reply with an error status is a ProtocolError but still carries its code and headers,
    // unlike the refused connection further down, which has no reply at all.
    for (const auto& c : cases) {
        auto r = WebRequest::Get(server.Url(c.path));
        r->SetRequestHeader("X-Who", "me");
        bool called = false;
        r->OnCompleted([&](AsyncOperation&) { called = true; });
        r->Send();
        // Send only starts the transfer. Even a fast reply does not complete the request before a
        // frame has run.
        EXPECT_FALSE(r->IsDone());
        Await(r);
        EXPECT_TRUE(called);
        EXPECT_EQ(r->result(), c.result) << c.path;
        EXPECT_EQ(r->responseCode(), c.code) << c.path;
        if (c.code == 200) {
            EXPECT_EQ(r->text(), c.body);
        }
        // The server set "X-Served"; the lookup by "x-served" shows that header names are matched
        // without regard to case.
        EXPECT_EQ(r->GetResponseHeader("x-served"), "yes");
        EXPECT_EQ(r->Progress(), 1.0f);
    }
    auto refused = WebRequest::Get("http://127.0.0.1:1/none");
    // The timeout bounds the wait in case the connection attempt hangs and is not refused at once.
    refused->SetTimeout(5);
    Await(refused->Send());
    EXPECT_EQ(refused->result(), WebRequest::Result::ConnectionError);
    EXPECT_TRUE(refused->isNetworkError());
}

TEST_F(WebRequestTest, PostSendsItsBodyAndContentType) {
    // No handler is set here; the test relies on FileServer's own answer to /echo, which returns
    // the body and content type it received. The form type is expected although the test never
    // sets one.
    auto r = WebRequest::Post(server.Url("/echo"), ToBytes("a=1&b=2"));
    Await(r->Send());
    EXPECT_EQ(r->text(), "a=1&b=2");
    EXPECT_EQ(r->GetResponseHeader("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, FilesAreWrittenThroughATemporaryNameOnlyWhenComplete) {
    server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/ok") res.set_content(std::string(5000, 'x'), "application/octet-stream");
        else res.status = 500;
        return true;
    });
    // Dir() does not create "sub", so the download has to make the missing parent folder itself.
    fs::path good = Dir() / "sub" / "good.bin", bad = Dir() / "bad.bin";
    auto ok = WebRequest::Get(server.Url("/ok"));
    ok->DownloadToFile(good);
    auto fail = WebRequest::Get(server.Url("/fail"));
    fail->DownloadToFile(bad);
    Await(ok->Send());
    Await(fail->Send());
    EXPECT_EQ(fs::file_size(good), 5000u);
    EXPECT_EQ(ok->downloadedBytes(), 5000u);
    EXPECT_FALSE(fs::exists(bad));
    // The temporary name is the target with ".tmp" added. It must be gone in both cases: renamed
    // after success, removed after failure.
    for (const auto& f : {good, bad}) EXPECT_FALSE(fs::exists(fs::path(f.string() + ".tmp")));
}

TEST_F(WebRequestTest, BundlesLimitsAndAbort) {
    fs::path zip = Dir() / "b.abk";
    ZipWriter w(zip);
    w.Add("a.txt", ToBytes("inside"));
    // The archive has to be committed before its bytes are read back for the server to send.
    ASSERT_TRUE(w.Commit());
    std::ifstream in(zip, std::ios::binary);
    std::string zipBytes((std::istreambuf_iterator<char>(in)), {});
    server.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content(req.path == "/bundle" ? zipBytes : std::string(100, 'y'), "application/octet-stream");
        return true;
    });
    auto bundle = WebRequest::Get(server.Url("/bundle"));
    bundle->DownloadAssetBundle();
    Await(bundle->Send());
    ASSERT_TRUE(bundle->assetBundle());
    EXPECT_TRUE(bundle->assetBundle()->Contains("a.txt"));

    auto big = WebRequest::Get(server.Url("/big"));
    // The server sends 100 bytes against a limit of 10, so the request fails while handling data
    // although the server answered normally.
    big->SetMaxBytes(10);
    Await(big->Send());
    EXPECT_EQ(big->result(), WebRequest::Result::DataProcessingError);

    auto slow = WebRequest::Get(server.Url("/slow"));
    slow->Send();
    // Abort completes the request on the spot: the checks below hold without a frame, while the
    // server is still in its 300 ms delay.
    slow->Abort();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_EQ(slow->result(), WebRequest::Result::Aborted);
}

// The request is taken by value, so the coroutine keeps its own reference while suspended. The
// caller's string must outlive the routine, which writes through the pointer.
Routine AwaitText(std::shared_ptr<WebRequest> r, std::string* out) {
    auto done = co_await r->Send();
    *out = done->text();
}

TEST_F(WebRequestTest, RoutinesAwaitRequestsAndBlockingSendsAnswerAtOnce) {
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.set_content("routine", "text/plain");
        return true;
    });
    std::string text;
    Routines::Start(AwaitText(WebRequest::Get(server.Url("/r")), &text));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The routine resumes during a frame, so frames must run until it has written the text. An
    // empty text means it is not done yet.
    while (text.empty() && std::chrono::steady_clock::now() < deadline) {
        Frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(text, "routine");
    // SendAndWait returns a finished request without the test running a frame.
    auto now = WebRequest::Get(server.Url("/w"))->SendAndWait();
    EXPECT_TRUE(now->IsDone());
    EXPECT_EQ(now->text(), "routine");
    // A file URL needs no server; a file that does not exist ends as a ConnectionError.
    auto file = WebRequest::Get("file://" + (Dir() / "none.txt").string())->SendAndWait();
    EXPECT_EQ(file->result(), WebRequest::Result::ConnectionError);
}

// The engine holds a sent request until it completes: a caller keeps no reference, its
// callback runs once and is let go. A request still in flight when the runtime resets is
// stopped and let go with its callback, which never runs (LeakSanitizer checks the rest).
TEST_F(WebRequestTest, TheEngineHoldsRequestsInFlightAndLetsGoAtCompletionOrReset) {
    // Frames go on while the server holds a request, as in real time (a fixed-step frame
    // would wait for the requests in flight).
    Application::UseRealTime();
    // The lock guards release, which the test sets and the server's thread reads while it holds
    // back /hang.
    std::mutex lock;
    std::condition_variable wake;
    bool release = false;
    server.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/hang") {
            std::unique_lock l(lock);
            // The 10 second limit lets the server's thread go on even if the test never gets to
            // set release.
            wake.wait_for(l, std::chrono::seconds(10), [&] { return release; });
        }
        res.set_content("done", "text/plain");
        return true;
    });
    // The callback holds a copy of this token. Once the test drops its own, the weak pointer
    // expires exactly when the callback is destroyed, which makes its lifetime visible.
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> captured = token;
    std::weak_ptr<WebRequest> held;
    int calls = 0;
    std::string text;
    {
        auto r = WebRequest::Get(server.Url("/quick"));
        held = r;
        r->OnCompleted([&calls, &text, token](AsyncOperation& op) {
            ++calls;
            text = static_cast<WebRequest&>(op).text();
        });
        // The test's own reference ends with this block, so from here on only the engine can keep
        // the request alive.
        r->Send();
    }
    token.reset();
    ASSERT_FALSE(held.expired()) << "a request in flight is held by the engine";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
        Frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Exactly one call is expected; the loop above stops at the first.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text, "done");
    EXPECT_TRUE(held.expired()) << "a completed request is let go";
    EXPECT_TRUE(captured.expired()) << "its callback is let go once it ran";

    auto hangToken = std::make_shared<int>(2);
    std::weak_ptr<int> hangCaptured = hangToken;
    bool hangCalled = false;
    {
        auto r = WebRequest::Get(server.Url("/hang"));
        held = r;
        r->OnCompleted([&hangCalled, hangToken](AsyncOperation&) { hangCalled = true; });
        r->Send();
    }
    hangToken.reset();
    // These frames run while the server still holds the reply, so the request must survive them.
    Frames(3);
    EXPECT_FALSE(held.expired());
    Runtime::Reset();
    EXPECT_TRUE(held.expired()) << "a reset lets go of the request in flight";
    EXPECT_TRUE(hangCaptured.expired());
    EXPECT_EQ(WebRequest::RunningCount(), 0);
    {
        // Released only after the reset, so the server cannot have answered before the request was
        // dropped.
        std::lock_guard l(lock);
        release = true;
    }
    wake.notify_all();
    // A late reply gets a few frames in which it could wrongly reach the old callback.
    Frames(3);
    EXPECT_FALSE(hangCalled);
}

}  // namespace

// On the fixed step a frame waits for the transfers in flight, so the frame a reply lands
// on does not hang on how fast the server answers; in real time frames go on meanwhile.
TEST_F(WebRequestTest, OnTheFixedStepTheNextFrameDeliversAReplyHoweverSlowTheServer) {
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a slow server
        res.set_content("late", "text/plain");
        return true;
    });
    auto r = WebRequest::Get(server.Url("/late"));
    r->SetTimeout(10);
    r->Send();
    // A single frame is enough although the server takes 150 ms, because a fixed-step frame waits
    // for the transfer.
    Frames(1);
    ASSERT_TRUE(r->IsDone());
    EXPECT_EQ(r->text(), "late");

    Application::UseRealTime();
    auto live = WebRequest::Get(server.Url("/late"));
    live->Send();
    // In real time the frame returns well before the 150 ms are over, so the request is still
    // open.
    Frames(1);
    EXPECT_FALSE(live->IsDone());
    // Going back to the fixed step with the request in flight makes the next frame wait for it,
    // although it was sent in real time.
    Application::UseFixedStep(0.02f);
    Frames(1);
    EXPECT_TRUE(live->IsDone());
}
