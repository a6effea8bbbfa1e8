// The HTTP road end to end: facade, codec and transport against a loopback server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Common.pb.h"
#include "Player.pb.h"
#include "User.pb.h"
#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/FrameCallbackHooks.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Runtime.h"
#include "net/HttpService.h"
#include "net/NetworkManager.h"
#include "tests/net/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using Msg = std::shared_ptr<google::protobuf::Message>;

// Builds the package by hand instead of through the codec, so an error in the codec's byte order
// cannot cancel itself out. The command goes in lowest byte first, 1002 giving EA 03 00 00, and
// the other eight bytes stay zero as both ids. A null body gives the head alone.
std::string Package(int cmd, const google::protobuf::Message* body) {
    std::string out(12, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(static_cast<uint32_t>(cmd) >> (8 * i));
    if (body) out += body->SerializeAsString();
    return out;
}

void Answer(httplib::Response& res, int cmd, const google::protobuf::Message* body) {
    res.set_content(Package(cmd, body), "application/octet-stream");
}

// A port on loopback with nobody listening.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port is left at 0 by the initialiser, which lets the kernel choose a free one at bind.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    // Reads back the port the kernel chose; it has to happen before the close, after which nothing
    // listens there and a connection is refused.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class HttpRoad : public ::testing::Test {
protected:
    // The services are process-wide singletons, so the runtime is reset both before and after each
    // test to keep one test's state from reaching the next.
    void SetUp() override {
        engine::Runtime::Reset();
        // Time-outs passed to HttpPost count in this unit: 10 is one second and 1 is 100 ms, so a
        // time-out case ends well inside the limit of PumpUntil.
        HttpService::Instance().SetTimeoutUnit(100ms);
        net = &NetworkManager::Instance();
    }
    void TearDown() override { engine::Runtime::Reset(); }

    // One frame: the engine runs the facade's frame hook, then the start-up object makes
    // its own call of the transport.
    void Frame() {
        engine::Application::RunFrames(1);
        // This is the second Update of the same frame. Passing the frame number lets the service
        // recognise that and count the frame's time once. Both values are read after RunFrames so
        // that they belong to the frame just run.
        HttpService::Instance().Update(engine::Time::deltaTime(), engine::Time::frameCount());
    }
    // Runs frames until the condition holds, giving up after three seconds of wall time, since
    // game time says nothing about the network. It returns false instead of failing itself, so
    // callers wrap it in ASSERT_TRUE before they index into replies. The short sleep leaves the
    // worker and server threads time to run.
    template <typename Pred>
    bool PumpUntil(Pred done) {
        auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The two vectors grow together, so entry i of one belongs to entry i of the other.
    struct Calls {
        std::vector<Msg> replies;
        std::vector<std::thread::id> threads;
    };
    // The callback keeps a reference, not a copy, so the Calls object has to outlive every request
    // recorded into it.
    NetworkManager::Response Record(Calls& calls) {
        return [&calls](Msg m) {
            calls.replies.push_back(std::move(m));
            calls.threads.push_back(std::this_thread::get_id());
        };
    }

    // As a fixture member the server is built before SetUp and destroyed after TearDown, so it
    // still exists while the runtime is being reset.
    LoopbackServer server;
    NetworkManager* net = nullptr;
};

TEST_F(HttpRoad, PostsThePackageWithItsHeadersAndDecodesTheReply) {
    PBNS::S2CPlayerInfo info;
    info.mutable_playerinfo()->set_gold(150);
    // The handler captures the reply by reference and runs while the test pumps, so the message
    // must stay alive and unchanged until then.
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) { Answer(res, 1002, &info); });

    Calls calls;
    PBNS::C2SPlayerInfo request;
    net->HttpPost(server.Url(), &request, Record(calls), 10);
    EXPECT_TRUE(calls.replies.empty());  // never before a later Update
    ASSERT_TRUE(PumpUntil([&] { return !calls.replies.empty(); }));
    // Extra frames after the reply give a duplicate delivery the chance to show up in the count
    // below.
    for (int i = 0; i < 5; ++i) Frame();

    ASSERT_EQ(calls.replies.size(), 1u);
    auto* reply = dynamic_cast<PBNS::S2CPlayerInfo*>(calls.replies[0].get());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->playerinfo().gold(), 150);
    // Callbacks must run on the thread that pumps frames, not on the transport's worker, because
    // game code touches its state without locks there.
    EXPECT_EQ(calls.threads[0], std::this_thread::get_id());

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/food");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    // An Expect header would make the client hold the body back until the server answers 100
    // Continue.
    EXPECT_EQ(seen[0].expect, "");
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after EA 03.
    EXPECT_EQ(seen[0].body, std::string("\xEA\x03\0\0\0\0\0\0\0\0\0\0", 12));
}

// On the fixed step a frame starts only once the request in flight has its reply: the reply
// lands on the next frame however slow the server, and in the order the requests went out.
TEST_F(HttpRoad, AFixedStepFrameWaitsForTheRequestsInFlight) {
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(120ms);  // a slow server
        Answer(res, 1002, nullptr);
    });
    Calls calls;
    PBNS::C2SPlayerInfo request;
    net->HttpPost(server.Url(), &request, Record(calls), 10);
    net->HttpPost(server.Url(), &request, Record(calls), 10);
    // One frame and no PumpUntil: the frame itself has to block until both slow replies are in.
    // Each takes 120 ms, far below the one-second time-out.
    engine::Application::RunFrames(1);
    EXPECT_EQ(calls.replies.size(), 2u);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpRoad, FrameHooksPumpTheFacadeUntilTheApplicationQuits) {
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) { Answer(res, 1002, nullptr); });
    Calls calls;
    PBNS::C2SPlayerInfo request;
    net->HttpPost(server.Url(), &request, Record(calls));
    // Nobody but the engine's frame loop calls the transport here.
    auto deadline = std::chrono::steady_clock::now() + 3s;
    // Written out instead of using PumpUntil, because Frame also calls Update directly and would
    // hide a missing hook.
    while (calls.replies.empty() && std::chrono::steady_clock::now() < deadline) {
        engine::Application::RunFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(calls.replies.size(), 1u);
    EXPECT_NE(dynamic_cast<PBNS::S2CPlayerInfo*>(calls.replies[0].get()), nullptr);

    // At quit the facade leaves both hooks and stops the worker: a request queued now is
    // never posted.
    EXPECT_EQ(KStore::FrameCallbackHooks::UpdateEvent().Count(), 1u);
    engine::Application::Quit();
    EXPECT_EQ(KStore::FrameCallbackHooks::UpdateEvent().Count(), 0u);
    EXPECT_EQ(KStore::FrameCallbackHooks::ApplicationQuitEvent().Count(), 0u);
    net->HttpPost(server.Url(), &request, Record(calls));
    for (int i = 0; i < 20; ++i) {
        // The hooks are gone after quit, so the transport is driven by hand; even then the queued
        // request must neither reach the server nor call back.
        HttpService::Instance().Update(0.02f, i);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(calls.replies.size(), 1u);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpRoad, SessionHeaderIsTwoUntilTheLoginReplyGivesOne) {
    server.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        // The low byte is enough to tell the two commands apart: 601 ends in 0x59 and 1002 in
        // 0xEA. The cast matters because char may be signed, and the size check protects the
        // index.
        if (req.body.size() >= 4 && static_cast<uint8_t>(req.body[0]) == (601 & 0xFF)) {
            PBNS::S2CUserLogin login;
            login.set_sessionid("s-77");
            Answer(res, 601, &login);
        } else {
            Answer(res, 1002, nullptr);
        }
    });
    int done = 0;
    PBNS::C2SUserLogin login;
    net->HttpPost(server.Url(), &login, [&](Msg m) {
        // What the player data does with the login reply.
        if (auto* r = dynamic_cast<PBNS::S2CUserLogin*>(m.get())) HttpService::Instance().SetSessionId(r->sessionid());
        // Counted whatever type arrives, so a wrong reply shows up in the header check below and
        // not as a time-out here.
        ++done;
    });
    // The second request may go out only after the login callback has stored the session id,
    // otherwise both would carry the initial header.
    ASSERT_TRUE(PumpUntil([&] { return done == 1; }));
    PBNS::C2SPlayerInfo info;
    net->HttpPost(server.Url(), &info, [&](Msg) { ++done; });
    ASSERT_TRUE(PumpUntil([&] { return done == 2; }));

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].sessionId, "2");
    EXPECT_EQ(seen[1].sessionId, "s-77");
}

TEST_F(HttpRoad, RequestsOfOneFrameArePostedAndCalledBackInOrder) {
    server.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        PBNS::S2CPlayerCdkUse r;
        PBNS::C2SPlayerCdkUse q;
        // Skips the 12-byte head to reach the protobuf body. Echoing the code back lets each reply
        // identify the request it answers.
        q.ParseFromString(req.body.substr(12));
        r.set_cdkaward(q.cdkcode());
        Answer(res, 1006, &r);
    });
    std::vector<std::string> order;
    for (const char* code : {"first", "second", "third"}) {
        PBNS::C2SPlayerCdkUse q;
        q.set_cdkcode(code);
        net->HttpPost(server.Url(), &q, [&](Msg m) {
            auto* r = dynamic_cast<PBNS::S2CPlayerCdkUse*>(m.get());
            // A failed request still adds an entry, so the wait ends and the comparison shows
            // which position went wrong.
            order.push_back(r ? r->cdkaward() : "none");
        });
    }
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].body.find("first"), std::string::npos);
    EXPECT_NE(seen[2].body.find("third"), std::string::npos);
}

TEST_F(HttpRoad, EveryFailureCallsBackOnceWithNoMessage) {
    struct Case {
        const char* name;
        // All cases share the fixture's server, so a case that needs certain behaviour installs
        // its own handler, replacing the one before.
        std::function<std::string(LoopbackServer&)> setUp;  // gives the address to post to
    };
    const Case cases[] = {
        {"short reply",
         [](LoopbackServer& s) {
             s.SetHandler([](const httplib::Request&, httplib::Response& res) {
                 // One byte less than the 12-byte head, the longest reply that still cannot be
                 // framed.
                 res.set_content(std::string(11, '\0'), "application/octet-stream");
             });
             return s.Url();
         }},
        {"status 500",
         [](LoopbackServer& s) {
             s.SetHandler([](const httplib::Request&, httplib::Response& res) {
                 res.status = 500;
                 // The body is a well-formed package, so only the status can make this case fail.
                 res.set_content(Package(1002, nullptr), "application/octet-stream");
             });
             return s.Url();
         }},
        {"status 304",
         [](LoopbackServer& s) {
             s.SetHandler([](const httplib::Request&, httplib::Response& res) { res.status = 304; });
             return s.Url();
         }},
        {"refused", [](LoopbackServer&) { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/food"; }},
        {"time-out",
         [](LoopbackServer& s) {
             s.HoldReplies();
             return s.Url();
         }},
        {"empty address", [](LoopbackServer&) { return std::string(); }},
        {"reply too large",
         [](LoopbackServer& s) {
             s.SetHandler([](const httplib::Request&, httplib::Response& res) {
                 // One byte past the limit, the smallest reply that has to be turned down.
                 res.set_content(std::string(HttpService::kMaxReplyBytes + 1, 'x'), "application/octet-stream");
             });
             return s.Url();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = c.setUp(server);
        // Created anew for each case, so the error count below starts from zero.
        engine::LogCapture log;
        Calls calls;
        PBNS::C2SPlayerInfo request;
        net->HttpPost(url, &request, Record(calls), 1);
        // Even an empty address is reported on a later frame, never from inside HttpPost. Only a
        // request that cannot be framed calls back at once.
        EXPECT_TRUE(calls.replies.empty());
        ASSERT_TRUE(PumpUntil([&] { return !calls.replies.empty(); }));
        // Three more frames would expose a failure that is delivered twice, for example once by
        // the time-out and once by the closed connection.
        for (int i = 0; i < 3; ++i) Frame();
        ASSERT_EQ(calls.replies.size(), 1u);
        EXPECT_EQ(calls.replies[0], nullptr);
        EXPECT_EQ(log.Count(" ▼ [HTTP] <color=#ff00ff>PlayerInfo</color> Error"), 1u);
        if (std::string(c.name) == "refused") {
            // The address that could not be reached is named, once while it stays so.
            net->HttpPost(url, &request, Record(calls), 1);
            ASSERT_TRUE(PumpUntil([&] { return calls.replies.size() == 2; }));
            // Cuts the path off, leaving scheme, host and port, which is the form the log line
            // uses.
            const std::string origin = url.substr(0, url.find("/food"));
            // Two requests have failed by now, yet the line is there once, because the address
            // stayed unreachable in between.
            EXPECT_EQ(log.Count(std::string("[HTTP] ") + origin + " could not be reached: Couldn't connect to server"), 1u)
                << origin;
        }
    }
}

TEST_F(HttpRoad, CommonResultReachesTheCallerInsteadOfTheReply) {
    PBNS::S2CCommonMsgPush push;
    push.set_resultinfo("busy");
    // The request is command 1002 but the reply's head says 501. The reply is decoded by its own
    // command, so the caller gets the general message and has to test the type.
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) { Answer(res, 501, &push); });

    Calls calls;
    PBNS::C2SPlayerInfo request;
    net->HttpPost(server.Url(), &request, Record(calls));
    ASSERT_TRUE(PumpUntil([&] { return !calls.replies.empty(); }));
    auto* got = dynamic_cast<PBNS::S2CCommonMsgPush*>(calls.replies[0].get());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->resultinfo(), "busy");

    // The typed variant logs it and calls back with none.
    engine::LogCapture log;
    int typedCalls = 0;
    // Starts out non-null, so the null found later can only have been assigned by the callback.
    std::shared_ptr<PBNS::S2CPlayerInfo> typed = std::make_shared<PBNS::S2CPlayerInfo>();
    net->HttpPost<PBNS::S2CPlayerInfo>(server.Url(), &request, [&](std::shared_ptr<PBNS::S2CPlayerInfo> r) {
        typed = r;
        ++typedCalls;
    });
    ASSERT_TRUE(PumpUntil([&] { return typedCalls == 1; }));
    EXPECT_EQ(typed, nullptr);
    EXPECT_TRUE(log.Has("收到通用错误：{\"resultInfo\":\"busy\"}"));
}

TEST_F(HttpRoad, UnframeableOrUnboundRepliesGiveNoMessage) {
    // Framing fails: called back at once, before HttpPost returns.
    Calls calls;
    // A null message fails to serialise, so nothing is queued and the callback runs inside the
    // call; that is why no frame is pumped before the check.
    net->HttpPost(server.Url(), nullptr, Record(calls));
    ASSERT_EQ(calls.replies.size(), 1u);
    EXPECT_EQ(calls.replies[0], nullptr);

    // The request itself is bound and goes out normally. The lookup of the reply's command is what
    // fails, and the caller must still get its callback.
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) { Answer(res, 503, nullptr); });
    engine::LogCapture log;
    Calls unbound;
    PBNS::C2SPlayerInfo request;
    net->HttpPost(server.Url(), &request, Record(unbound));
    ASSERT_TRUE(PumpUntil([&] { return !unbound.replies.empty(); }));
    EXPECT_EQ(unbound.replies[0], nullptr);
    EXPECT_TRUE(log.Has("GetBindType Failed! cmdCode=CommonClientDebug, Please Add Binding!"));
}

TEST_F(HttpRoad, AFailingCallbackDoesNotStopTheOtherDeliveries) {
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) { Answer(res, 1002, nullptr); });
    int later = 0;
    PBNS::C2SPlayerInfo request;
    // Queued first, so the exception is thrown before the second delivery; if it escaped, the
    // later callback would be lost.
    net->HttpPost(server.Url(), &request, [](Msg) { throw std::runtime_error("boom"); });
    net->HttpPost(server.Url(), &request, [&](Msg) { ++later; });
    // Can start after the posts because callbacks run only while frames are pumped.
    engine::LogCapture log;
    ASSERT_TRUE(PumpUntil([&] { return later == 1; }));
    EXPECT_TRUE(log.Has("HTTP callback failed: boom"));
}

TEST_F(HttpRoad, RedirectsAreFollowedOnlyWithinTheOrigin) {
    LoopbackServer other;  // another port: another origin
    other.SetHandler([&](const httplib::Request&, httplib::Response& res) { Answer(res, 1002, nullptr); });
    server.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/food") {
            // Status 307 obliges the client to repeat the same method and body, whereas a 302 may
            // turn a POST into a GET.
            res.set_redirect(server.Url("/moved"), 307);
        } else if (req.path == "/away") {
            res.set_redirect(other.Url(), 307);
        } else {
            Answer(res, 1002, nullptr);
        }
    });
    Calls same, away;
    PBNS::C2SPlayerInfo request;
    net->HttpPost(server.Url(), &request, Record(same));
    net->HttpPost(server.Url("/away"), &request, Record(away));
    ASSERT_TRUE(PumpUntil([&] { return !same.replies.empty() && !away.replies.empty(); }));
    EXPECT_NE(dynamic_cast<PBNS::S2CPlayerInfo*>(same.replies[0].get()), nullptr);
    EXPECT_EQ(away.replies[0], nullptr);
    // The foreign server must not even see the request; dropping its reply would be too late, as
    // headers and body would already have been sent.
    EXPECT_TRUE(other.Requests().empty());
    auto seen = server.Requests();
    // The three are /food, its redirect target /moved, and /away. The redirect is finished before
    // the next queued request starts, so /moved comes second.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].path, "/moved");
    // The session header has to be sent again with the redirected request.
    EXPECT_EQ(seen[1].sessionId, "2");
}

TEST(Reachability, AnnouncesEachChangeOnceAndCountsEachFrameOnce) {
    engine::Runtime::Reset();
    auto& http = HttpService::Instance();
    bool reachable = true;
    std::vector<bool> events;
    // The probe and the listener below both refer to locals of this test, so neither may be called
    // once it has returned.
    http.SetReachabilityProbe([&] { return reachable; });
    KStore::EventManager::Instance().AddEventListener(EventDefine::OnNetTypeChange, [&](const KStore::ObjectArray* a) {
        // A fatal assertion in a lambda leaves only the lambda, so a malformed event is reported
        // and not added to the list.
        ASSERT_TRUE(a && a->size() == 1);
        events.push_back(std::any_cast<bool>((*a)[0]));
    });

    int64_t frame = 0;
    // Advances frame time in steps of 0.1 s, so 9 s is 90 frames and 180 calls of Update. The
    // frame number lives outside and keeps rising between calls; starting again at 0 would make
    // new frames look already counted.
    auto seconds = [&](float s) {
        for (int i = 0; i < static_cast<int>(s * 10); ++i, ++frame) {
            http.Update(0.1f, frame);
            http.Update(0.1f, frame);  // reached twice in the frame
        }
    };
    reachable = false;
    seconds(9.0f);
    EXPECT_TRUE(events.empty());  // 9 s of frame time, not 18
    // Brings the total to 10.5 s, past the point where the probe is consulted. Stopping at 9 s and
    // not at exactly 10 keeps rounding in the float sum from deciding the result.
    seconds(1.5f);
    EXPECT_EQ(events, std::vector<bool>{false});
    // Later checks in these 20 s find the same state, and an unchanged state is not announced
    // again.
    seconds(20.0f);
    EXPECT_EQ(events, std::vector<bool>{false});
    reachable = true;
    seconds(10.5f);
    EXPECT_EQ(events, (std::vector<bool>{false, true}));

    // A time scale of 0 stops the timer.
    reachable = false;
    // A thousand frames of zero length add no time, so the probe is not consulted and the loss of
    // connection goes unannounced.
    for (int i = 0; i < 1000; ++i, ++frame) http.Update(0.0f, frame);
    EXPECT_EQ(events.size(), 2u);
    engine::Runtime::Reset();
}

}  // namespace
