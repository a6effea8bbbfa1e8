// Bad input on the request path: short heads, unknown commands, broken bodies, oversized
// bodies, and a seeded random run over every command.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "ServerFixture.h"

namespace gameserver::testing {
namespace {

using BadInputTest = ServerFixture;

std::string Head(int32_t cmd) { return Frame(cmd, PBNS::C2SPlayerInfo()); }

TEST_F(BadInputTest, ShortHeadsUnknownCommandsAndBrokenBodiesGet501) {
    std::string s = Login("bad");
    std::string full = Head(PBNS::PLAYER_INFO);
    for (size_t n = 0; n < kHeadLength; ++n) {
        Reply r = Post(full.substr(0, n), s);
        ASSERT_TRUE(r.ok) << n;
        EXPECT_EQ(r.cmd, kCommonResultCmd) << n;
    }
    for (int32_t cmd : {0, 21, 501, 503, -1, 0x7fffffff}) {
        Reply r = Post(Head(cmd), s);
        ASSERT_TRUE(r.ok) << cmd;
        EXPECT_EQ(r.cmd, kCommonResultCmd) << cmd;
        EXPECT_EQ(r.As<PBNS::S2CCommonMsgPush>().upcmdcode(), cmd);
    }
    // A length that runs past the end, an invalid wire type, a bad string.
    for (std::string body : {std::string("\x1a\x05" "ab", 4), std::string("\x0f\x01", 2), std::string("\x0a\x02\xff\xfe", 4)}) {
        Reply r = Post(Head(PBNS::PLAYER_DATA_GET) + body, s);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.cmd, kCommonResultCmd);
    }
    // Still serving afterwards.
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).cmd, PBNS::PLAYER_INFO);
}

TEST_F(BadInputTest, OversizedBodiesAreRefusedOrCutOff) {
    std::string s = Login("big");
    PBNS::C2SPlayerDataSave save;
    save.set_datakey("k");
    save.set_datavalue(std::string(HttpServer::kMaxBodyBytes + 1, 'x'));
    Reply r = Call(PBNS::PLAYER_DATA_SAVE, save, s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.cmd, kCommonResultCmd);
    // Far past the cap the server stops reading: a closed connection or a 501, nothing else.
    r = Post(std::string(HttpServer::kDrainLimitBytes + 1024 * 1024, 'x'), s);
    if (r.ok) {
        EXPECT_EQ(r.cmd, kCommonResultCmd);
    }
    // A value the body cap lets through but the store's bound does not.
    save.set_datavalue(std::string(64 * 1024, 'x'));
    EXPECT_EQ(Call(PBNS::PLAYER_DATA_SAVE, save, s).cmd, kCommonResultCmd);
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).cmd, PBNS::PLAYER_INFO);
}

// A request to another path or method is answered before its body is read: the server never
// waits for, or keeps, an upload it has no use for.
TEST_F(BadInputTest, OtherPathsAreAnsweredWithoutReadingTheBody) {
    for (const char* start : {"POST /other", "PUT /food", "GET /food"}) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        timeval wait{5, 0};  // bounds the read only; the answer comes at once
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(http_->Port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        std::string request = std::string(start) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000000\r\n\r\nxx";
        ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        char buf[64] = {};
        ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
        close(fd);
        ASSERT_GT(n, 0) << start;
        EXPECT_TRUE(std::string(buf).starts_with("HTTP/1.1 404")) << start << ": " << buf;
    }
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), Login("after")).cmd, PBNS::PLAYER_INFO);
}

// Random packages straight into the request path: each answer is a whole package under the
// request's command or 501, and the server never falls over.
TEST_F(BadInputTest, SeededRandomPackagesNeverBreakTheServer) {
    std::string s = Login("fuzz");
    const int32_t commands[] = {502,  504,  601,  1001, 1002, 1003, 1004, 1005, 1006, 1101, 1102,
                                1201, 1202, 1301, 1302, 1303, 1401, 1402, 1501, 1601, 1602, 1603,
                                1604, 1605, 1606, 1607, 1608, 1609, 1701, 1702, 0,    77};
    std::mt19937 rng(20261227);
    auto byte = [&] { return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)); };
    for (int i = 0; i < 20000; ++i) {
        int32_t cmd = commands[rng() % std::size(commands)];
        std::string body;
        int len = std::uniform_int_distribution<int>(0, 64)(rng);
        switch (rng() % 3) {
            case 0:  // raw bytes
                for (int k = 0; k < len; ++k) body.push_back(byte());
                break;
            case 1: {  // plausible fields: small tags with varints and short strings
                for (int k = 0; k < len / 4; ++k) {
                    int field = std::uniform_int_distribution<int>(1, 17)(rng);
                    if (rng() % 2) {
                        body.push_back(static_cast<char>(field << 3));
                        body.push_back(static_cast<char>(rng() % 128));
                    } else {
                        body.push_back(static_cast<char>((field << 3) | 2));
                        int n = static_cast<int>(rng() % 6);
                        body.push_back(static_cast<char>(n));
                        for (int j = 0; j < n; ++j) body.push_back(byte());
                    }
                }
                break;
            }
            default:  // a head cut short
                break;
        }
        std::string package = Frame(cmd, PBNS::C2SPlayerInfo()) + body;
        if (rng() % 3 == 2) package.resize(rng() % kHeadLength);
        std::string reply = service_->Handle(package, rng() % 8 ? s : "2");
        auto head = ReadHead(reply);
        ASSERT_TRUE(head) << i;
        EXPECT_TRUE(head->cmd == kCommonResultCmd || head->cmd == cmd) << i;
        service_->Clock().Advance(rng() % 2000);
    }
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).cmd, PBNS::PLAYER_INFO);
}

}  // namespace
}  // namespace gameserver::testing
