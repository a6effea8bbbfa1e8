// Socket transports, dispatch and scrambler, against peers on loopback run by the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Common.pb.h"
#include "Player.pb.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/socket/Encrypt.h"
#include "net/socket/MsgHandler.h"
#include "net/socket/TcpService.h"
#include "net/socket/UdpService.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Appends the low byte first: 1006 (0x3EE) becomes EE 03 00 00. The cast to unsigned keeps the
// shift well defined for negative values.
void PutLE(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Builds a frame as it looks on the wire: a big-endian length, three little-endian head fields,
// then the body. The length counts the 12 head bytes and the body but not itself, so a 3-byte body
// gives length 15 and 19 bytes in total.
Bytes TcpFrame(int cmd, int packageId, int replyPackageId, const std::string& body) {
    Bytes f(4);
    WriteBE32(f.data(), static_cast<uint32_t>(12 + body.size()));
    PutLE(f, cmd);
    PutLE(f, packageId);
    PutLE(f, replyPackageId);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

sockaddr_in Loopback(int port = 0) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back, so test
// runs do not collide on a fixed number. The caller owns the descriptor and closes it.
int BoundSocket(int type, int* port) {
    int fd = socket(AF_INET, type, 0);
    sockaddr_in a = Loopback();
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

// Reads exactly n bytes or gives up after a short deadline.
Bytes ReadExactly(int fd, size_t n) {
    Bytes out;
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms so that the deadline is looked at even when nothing arrives.
        if (poll(&p, 1, 50) <= 0) continue;
        uint8_t buf[4096];
        // Never asks for more than is still missing, so bytes of a following frame stay in the
        // socket for the next read.
        ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        // A closed or failed socket ends the read early. The caller then gets fewer than n bytes
        // and has to notice by size or content.
        if (got <= 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// Takes the place of the game's message agent and notes what a service delivers, in order of
// arrival. Command and body are copied during the call, so tests can compare them after the
// message is gone. Registration does nothing here, because every message goes into the lists.
class Recorder : public IMessageAgent {
public:
    void HandleMessage(CNetRecvMsg& msg) override {
        cmds.push_back(msg.m_nMsgID);
        auto s = msg.m_DataMsg->stream();
        bodies.emplace_back(s.begin(), s.end());
    }
    void RegisterMessage(int, Handler) override {}
    void UnRegisterMessage(int, const Handler&) override {}
    Handler& MessageHandler() override { return handler; }
    std::vector<int> cmds;
    std::vector<std::string> bodies;
    Handler handler;
};

// Runs step about once a millisecond until done holds, for at most 3 seconds. The condition is
// tested before the first step, so one that already holds runs no step at all. A false result
// means the time ran out, and callers must check it.
template <typename Pred>
bool Pump(Pred done, const std::function<void()>& step) {
    auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Scrambler, IsItsOwnInverseAndRepeatsEvery255Bytes) {
    auto box = Encrypt::create_box(Encrypt::Settings().default_key);
    // Works on a copy, since sorting the box itself would destroy the order that does the
    // scrambling. Sorted, the 255 entries must be exactly 0 to 254.
    Bytes sorted = box;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 255; ++i) ASSERT_EQ(sorted[i], i);  // a permutation of 0..254

    Bytes msg(600, 0);
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>(i * 7);
    Bytes original = msg;
    // A length of 0 touches nothing.
    Encrypt::encrypt(box, msg, 0, 0);
    EXPECT_EQ(msg, original);
    Encrypt::encrypt(box, msg, 10, 500);
    EXPECT_NE(msg, original);
    // XOR of output and input isolates the mask at a position. Bytes 10 and 265 lie 255 apart
    // inside the scrambled range, so their masks are equal.
    EXPECT_EQ(msg[10 + 255] ^ original[10 + 255], msg[10] ^ original[10]);
    // The same start and length are needed to undo the first pass.
    Encrypt::encrypt(box, msg, 10, 500);
    EXPECT_EQ(msg, original);

    // A short key is repeated to fill the box, so "ab" and "abab" build the same one, while the
    // order of the letters still counts.
    EXPECT_EQ(Encrypt::create_box("ab"), Encrypt::create_box("abab"));
    EXPECT_NE(Encrypt::create_box("ab"), Encrypt::create_box("ba"));
}

// Runs the shared TCP service against a listener owned by the test. The service is reset before
// the recorder is attached and again in TearDown, while the recorder still exists, because it
// holds a pointer to that member.
class Tcp : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Reset();
        listener = BoundSocket(SOCK_STREAM, &port);
        listen(listener, 4);
        tcp = &TcpService::Instance();
        tcp->LogicHandleMessage(&recorder);
    }
    void TearDown() override {
        engine::Runtime::Reset();
        if (peer >= 0) close(peer);
        close(listener);
    }
    // Completes a connection from both sides. The callback is delivered from Process, so accepting
    // alone is not enough and the service is pumped until it has fired. An ASSERT that fails here
    // leaves only this helper, and the calling test goes on. The accepted socket replaces peer, so
    // a test that connects again closes the old one first.
    void ConnectAndAccept() {
        bool result = false, called = false;
        tcp->Connect("127.0.0.1", port, [&](bool ok) {
            called = true;
            result = ok;
        });
        pollfd p{listener, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 2000), 1);
        peer = accept(listener, nullptr, nullptr);
        ASSERT_TRUE(Pump([&] { return called; }, [&] { tcp->Process(); }));
        ASSERT_TRUE(result);
    }
    void PeerSend(const Bytes& b) { ASSERT_EQ(send(peer, b.data(), b.size(), 0), static_cast<ssize_t>(b.size())); }

    int listener = -1, port = 0, peer = -1;
    TcpService* tcp = nullptr;
    Recorder recorder;
};

TEST_F(Tcp, FramesRequestsAndKeepsThemUntilAnswered) {
    PBNS::C2SPlayerCdkUse q;
    q.set_cdkcode("x");
    // A send without a connection fails, takes no package number and keeps no frame.
    EXPECT_FALSE(tcp->SendNetMessage(1006, &q, false, true));  // no connection yet
    EXPECT_EQ(tcp->PackageId(), 0);

    ConnectAndAccept();
    ASSERT_TRUE(tcp->SendNetMessage(1006, &q, false, true));
    ASSERT_TRUE(tcp->SendEmptyMessage(502));
    // The request has a 3-byte body (tag, length, one letter) after its 16 bytes of length and
    // head; the heartbeat is 16 bytes alone.
    Bytes wire = ReadExactly(peer, 16 + 3 + 16);
    Bytes expected = TcpFrame(1006, 0, 0, q.SerializeAsString());
    Bytes heartbeat = TcpFrame(502, 0, 0, "");
    expected.insert(expected.end(), heartbeat.begin(), heartbeat.end());
    EXPECT_EQ(wire, expected);
    // Both sends advance the counter, although the heartbeat's head carries 0 in the package
    // field.
    EXPECT_EQ(tcp->PackageId(), 2);
    EXPECT_EQ(tcp->KeptFrameCount(), 1u);  // the heartbeat is not kept

    // Two whole frames and half of a third in one write, the rest later.
    PBNS::S2CPlayerCdkUse r;
    r.set_cdkaward("10001=1");
    Bytes stream = TcpFrame(1006, 5, 0, r.SerializeAsString());
    Bytes second = TcpFrame(501, 6, 9, "");
    Bytes third = TcpFrame(1002, 7, 9, "abc");
    stream.insert(stream.end(), second.begin(), second.end());
    // The cut after 8 bytes falls inside the third head, past the length and the command. The
    // service has to hold this piece until the remaining bytes arrive and then deliver the frame
    // once.
    stream.insert(stream.end(), third.begin(), third.begin() + 8);
    PeerSend(stream);
    PeerSend(Bytes(third.begin() + 8, third.end()));
    ASSERT_TRUE(Pump([&] { return recorder.cmds.size() == 3; }, [&] { tcp->Process(); }));
    EXPECT_EQ(recorder.cmds, (std::vector<int>{1006, 501, 1002}));
    EXPECT_EQ(recorder.bodies[0], r.SerializeAsString());
    EXPECT_EQ(recorder.bodies[2], "abc");
    EXPECT_EQ(tcp->KeptFrameCount(), 0u);  // answered by replyPackageId 0
}

TEST_F(Tcp, KeptFramesAreCapped) {
    ConnectAndAccept();
    // Command 1002 is kept, unlike the heartbeat 502, and no answer arrives to release any of it.
    // The 40 extra sends must leave the count at the cap.
    for (size_t i = 0; i < TcpService::kMaxKeptFrames + 40; ++i) tcp->SendEmptyMessage(1002);
    EXPECT_EQ(tcp->KeptFrameCount(), TcpService::kMaxKeptFrames);
}

TEST_F(Tcp, BadFrameLengthEndsTheConnection) {
    // A length must cover at least the 12 head bytes, so 0 and 11 are too small, while 600000 is
    // above what the service accepts.
    for (uint32_t length : {0u, 11u, 600000u}) {
        SCOPED_TRACE(length);
        std::vector<TcpConnection::State> ended;
        tcp->DisConnectHandle = [&](TcpConnection::State s) { ended.push_back(s); };
        ConnectAndAccept();
        Bytes bad(4);
        WriteBE32(bad.data(), length);
        // Padding to 20 bytes supplies all that the lengths 0 and 11 announce, so those frames are
        // turned down for their length and not held back as incomplete.
        bad.resize(20, 0);
        engine::LogCapture log;
        PeerSend(bad);
        ASSERT_TRUE(Pump([&] { return !ended.empty(); }, [&] { tcp->Process(); }));
        EXPECT_EQ(ended[0], TcpConnection::State::DisconRecvErr2);
        EXPECT_TRUE(recorder.cmds.empty());
        EXPECT_FALSE(tcp->SendEmptyMessage(1002));
        // Closing the socket and marking it -1 readies the next round's accept and keeps TearDown
        // from closing the same descriptor twice.
        close(peer);
        peer = -1;
    }
}

TEST_F(Tcp, ScrambledCommandsTravelScrambledAndArriveClear) {
    std::vector<int> cmds{1006};
    tcp->SetEncryptCmds(&cmds);
    tcp->SetEncryptKey("");
    ConnectAndAccept();
    PBNS::C2SPlayerCdkUse q;
    q.set_cdkcode("secret-ish");
    ASSERT_TRUE(tcp->SendNetMessage(1006, &q, false, true));
    std::string body = q.SerializeAsString();
    Bytes wire = ReadExactly(peer, 16 + body.size());
    ASSERT_EQ(wire.size(), 16 + body.size());
    auto box = Encrypt::create_box(Encrypt::Settings().default_key);
    // Only the body is scrambled; the 16 bytes before it stay readable. Unscrambling the body from
    // index 0 restores it, so the head does not shift the mask.
    Bytes clear(wire.begin() + 16, wire.end());
    EXPECT_NE(std::string(clear.begin(), clear.end()), body);
    Encrypt::encrypt(box, clear, 0, static_cast<int>(clear.size()));
    EXPECT_EQ(std::string(clear.begin(), clear.end()), body);

    Bytes reply = TcpFrame(1006, 1, 0, body);
    // The peer scrambles its reply the same way, starting after the head, and the service must
    // undo this before the recorder sees the body.
    Encrypt::encrypt(box, reply, 16, static_cast<int>(body.size()));
    PeerSend(reply);
    ASSERT_TRUE(Pump([&] { return !recorder.cmds.empty(); }, [&] { tcp->Process(); }));
    EXPECT_EQ(recorder.bodies[0], body);
}

TEST_F(Tcp, RefusedConnectReportsFalseAtTheNextProcess) {
    close(listener);
    // Holding the port without listening keeps other programs from answering on it, so the refusal
    // is certain.
    listener = BoundSocket(SOCK_STREAM, &port);  // bound, not listening: refused
    bool called = false, result = true;
    tcp->Connect("127.0.0.1", port, [&](bool ok) {
        called = true;
        result = ok;
    });
    // The refusal must not be reported from inside Connect; the callback waits for Process.
    EXPECT_FALSE(called);
    ASSERT_TRUE(Pump([&] { return called; }, [&] { tcp->Process(); }));
    EXPECT_FALSE(result);
    EXPECT_FALSE(tcp->SendEmptyMessage(1002));
}

// The datagram counterpart of the TCP fixture: peer plays the server. UDP has no accept, so the
// test can reply only after the client has sent something and revealed its address.
class Udp : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Reset();
        peer = BoundSocket(SOCK_DGRAM, &port);
        udp = &UdpService::Instance();
        udp->LogicHandleMessage(&recorder);
    }
    void TearDown() override {
        engine::Runtime::Reset();
        close(peer);
    }
    // The client's address, learnt from its first datagram.
    sockaddr_in client{};
    int peer = -1, port = 0;
    UdpService* udp = nullptr;
    Recorder recorder;
};

TEST_F(Udp, SendsUnderTheSessionHeadAndDropsShortOrForeignDatagrams) {
    // As with TCP, a send before Connect fails and uses up no package number.
    EXPECT_FALSE(udp->SendEmptyMessage(1603));
    EXPECT_EQ(udp->PackageId(), 0);
    udp->Init(77);
    ASSERT_TRUE(udp->Connect("127.0.0.1", port));
    PBNS::C2SPlayerCdkUse q;
    q.set_cdkcode("u");
    ASSERT_TRUE(udp->SendNetMessage(1006, &q, false));

    uint8_t buf[256];
    socklen_t len = sizeof client;
    pollfd p{peer, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    // Besides the data this stores the sender's address in client, which sendFrom below needs.
    ssize_t n = recvfrom(peer, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&client), &len);
    Bytes expected;
    // The outgoing head is session 77, package number 0 and the command, each low byte first.
    // There is no length field, since a datagram carries its own size.
    PutLE(expected, 77);
    PutLE(expected, 0);
    PutLE(expected, 1006);
    std::string body = q.SerializeAsString();
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(Bytes(buf, buf + n), expected);
    EXPECT_EQ(udp->PackageId(), 1);

    auto sendFrom = [&](int fd, const Bytes& d) {
        sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
    };
    int strangerPort = 0;
    int stranger = BoundSocket(SOCK_DGRAM, &strangerPort);
    Bytes reply;
    // Replies put the command first, unlike the outgoing head, where it comes last.
    PutLE(reply, 1006);
    PutLE(reply, 1);
    PutLE(reply, 2);
    reply.push_back('z');
    Bytes headOnly(reply.begin(), reply.begin() + 12);
    engine::LogCapture log;
    // The stranger sends the same bytes as the valid reply, so only the sender's address tells
    // them apart. Four datagrams go out and two are delivered: the bare 12-byte head with an empty
    // body, and the full reply with "z".
    sendFrom(stranger, reply);         // not the server: dropped
    sendFrom(peer, Bytes{1, 2, 3});    // too short: dropped, receiving goes on
    sendFrom(peer, headOnly);          // empty body
    sendFrom(peer, reply);
    ASSERT_TRUE(Pump([&] { return recorder.cmds.size() == 2; }, [&] { udp->Process(); }));
    EXPECT_EQ(recorder.bodies, (std::vector<std::string>{"", "z"}));
    EXPECT_TRUE(log.HasSubstring("has no head"));
    close(stranger);
}

TEST_F(Udp, ConnectReportsASocketThatCouldNotOpen) {
    engine::LogCapture log;
    // Unlike the TCP service, failure comes back directly as the return value, and later sends
    // fail too.
    EXPECT_FALSE(udp->Connect("", port));
    EXPECT_TRUE(log.HasSubstring("udp connect Error ====================="));
    EXPECT_FALSE(udp->SendEmptyMessage(1603));
}

TEST(Dispatch, HandlerChainsRunInRegistrationOrder) {
    engine::Runtime::Reset();
    HandleMessageAgent agent;
    std::vector<std::string> calls;
    IMessageAgent::Handler a = [&](CNetRecvMsg&) { calls.push_back("a"); };
    // The chain is a, b, a, and the same handler may stand in it twice. The three dispatches add a
    // b a, then a b, then b, because each removal takes the latest a that is left.
    agent.RegisterMessage(1006, a);
    agent.RegisterMessage(1006, [&](CNetRecvMsg&) { calls.push_back("b"); });
    agent.RegisterMessage(1006, a);
    BufferReader body(1006);
    CNetRecvMsg msg;
    msg.m_nMsgID = 1006;
    // The message only points at the reader, so body has to outlive each dispatch that uses it.
    msg.m_DataMsg = &body;
    agent.HandleMessage(msg);
    // The handler itself takes back its most recent registration, then the earlier one.
    agent.UnRegisterMessage(1006, a);
    agent.HandleMessage(msg);
    agent.UnRegisterMessage(1006, a);
    agent.HandleMessage(msg);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "a", "b", "b"}));

    // A handler may take itself out while its chain runs; the others still run.
    calls.clear();
    // Declared before it is assigned because the lambda refers to the variable itself to take
    // itself out. The variable must therefore live as long as the registration.
    IMessageAgent::Handler once;
    once = [&](CNetRecvMsg&) {
        calls.push_back("once");
        agent.UnRegisterMessage(1006, once);
    };
    agent.RegisterMessage(1006, once);
    // The first dispatch runs b and once; by the second, once has gone and only b is left.
    agent.HandleMessage(msg);
    agent.HandleMessage(msg);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "once", "b"}));

    calls.clear();
    msg.m_nMsgID = 0;
    agent.HandleMessage(msg);  // below 1: dropped
    msg.m_nMsgID = 1002;
    agent.HandleMessage(msg);  // nobody listens: dropped
    EXPECT_TRUE(calls.empty());

    engine::LogCapture log;
    // Taking out a handler from a command that has none changes nothing and logs the command
    // number.
    agent.UnRegisterMessage(1002, a);
    EXPECT_TRUE(log.Has("UnRegisterMessage Failed！msgId=1002"));
    engine::Runtime::Reset();
}

TEST(Dispatch, TypedItemsDecodeAndReachabilityWaitsForALink) {
    engine::Runtime::Reset();
    // The item decodes the body into the bound message type before calling the lambda. The lambda
    // captures this, so the processor has to be removed before it goes out of scope.
    struct Processor : Game::Network::INetMessageBase {
        std::optional<std::vector<Game::Network::MessageHandlerItem>> RegisterMessages() override {
            return std::vector{Game::Network::MakeMessageHandlerItem<PBNS::S2CCommonMsgPush>(
                PBNS::COMMON_RESULT, [this](std::shared_ptr<PBNS::S2CCommonMsgPush> m) { texts.push_back(m->resultinfo()); })};
        }
        std::vector<std::string> texts;
    } processor;
    Game::Network::NetworkEventHandler::Instance().AddProcessor(processor);
    PBNS::S2CCommonMsgPush push;
    push.set_resultinfo("hi");
    // Local messages wait in a queue until doProcess. This one is queued before Connect, whose
    // reset discards it, so the same push is posted again afterwards and only that copy arrives.
    Game::Network::GameServer::Instance().PostLocalMessage(501, push);
    TcpService::Instance().Connect("", 1, nullptr);  // a connection (that failed) lets Process deliver
    auto& handler = MsgHandler::Instance();
    handler.doProcess();
    EXPECT_EQ(processor.texts, std::vector<std::string>{});  // the reset of Connect dropped it
    Game::Network::GameServer::Instance().PostLocalMessage(501, push);
    handler.doProcess();
    EXPECT_EQ(processor.texts, std::vector<std::string>{"hi"});
    Game::Network::NetworkEventHandler::Instance().RemoveProcessor(processor);
    // Removal also clears the processor's own list of items, and a push posted later finds no
    // handler.
    EXPECT_FALSE(processor.Messages.has_value());
    Game::Network::GameServer::Instance().PostLocalMessage(501, push);
    handler.doProcess();
    EXPECT_EQ(processor.texts, std::vector<std::string>{"hi"});  // its handler is gone

    // Without a TCP link a reachability change is copied, never acted on.
    int reach = 2;
    // The probe reads reach by reference, so changing the variable later simulates a change of
    // network.
    handler.SetReachabilityProbe([&] { return reach; });
    TcpService::Instance().Close();
    reach = 0;
    // The new value 0 is copied into lastConnType even after Close, but doProcess must not start a
    // connection check without a link.
    handler.UpdateCurConnType();
    EXPECT_EQ(handler.lastConnType, 0);
    handler.doProcess();
    EXPECT_FALSE(handler.isCheckConnect);
    engine::Runtime::Reset();
}

}  // namespace
