// Damaged server replies and stream frames fed to the client's own readers: the HTTP reply
// road (package head and protobuf body), the TCP frame cutter, the UDP datagram reader and
// the JSON replies of the account channel. Nothing thrown or read out of bounds (ASan and
// UBSan in ci); a reply that cannot be read is answered with none and logged; a damaged
// code never reads as success.
#include <gtest/gtest.h>

#include <cmath>

#include "Player.pb.h"
#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Gzip.h"
#include "net/HttpService.h"
#include "net/NetworkManager.h"
#include "net/account/ServerManager.h"
#include "net/socket/Buffers.h"
#include "net/socket/TcpService.h"
#include "net/socket/UdpService.h"
#include "tests/net/LoopbackServer.h"
#include "tests/support/Hostile.h"

namespace {

std::string Package(int cmd, const google::protobuf::Message& body) {
    std::string out(12, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(static_cast<uint32_t>(cmd) >> (8 * i));
    return out + body.SerializeAsString();
}

PBNS::S2CPlayerInfo SampleInfo() {
    PBNS::S2CPlayerInfo info;
    auto* p = info.mutable_playerinfo();
    p->mutable_playerinfobase()->set_uid(1234567890123LL);
    p->mutable_playerinfobase()->set_provinceid(110000);
    p->mutable_showinfo()->set_showname("玩家名字");
    p->mutable_showinfo()->set_showicon(std::string(40, '\x7F'));
    p->mutable_showinfo()->set_showiconurl("https://example.invalid/a.png");
    p->set_createtime("2026-12-28 10:00:00");
    p->set_gold(150);
    return info;
}

class HttpRepliesHostile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Reset();
        HttpService::Instance().Init();
    }
    void TearDown() override { engine::Runtime::Reset(); }

    LoopbackServer server;
};

// The reply road as the client posts: every damaged package is answered exactly once,
// with a message of the bound type or with none and a logged reason.
TEST_F(HttpRepliesHostile, DamagedPackagesAreAnsweredOnceWithTheBoundTypeOrNone) {
    const std::string sound = Package(1002, SampleInfo());
    std::string reply;
    server.SetHandler([&](const httplib::Request&, httplib::Response& res) { res.set_content(reply, "application/octet-stream"); });
    // Each mutant is a request round trip over loopback: the cuts up to the head, a third of the rest.
    auto tally = hostile::Feed(hostile::Sampled(hostile::ByteMutants(sound, 31), 17, 3), [&](const std::string& bytes) {
        reply = bytes;
        int calls = 0;
        std::shared_ptr<google::protobuf::Message> got;
        PBNS::C2SPlayerInfo request;
        NetworkManager::Instance().HttpPost(server.Url(), &request, [&](std::shared_ptr<google::protobuf::Message> m) {
            ++calls;
            got = std::move(m);
        });
        // On the fixed step a frame waits for the requests in flight: one frame delivers.
        engine::Application::RunFrames(1);
        HttpService::Instance().Update(engine::Time::deltaTime(), engine::Time::frameCount());
        EXPECT_EQ(calls, 1);
        if (got) {
            EXPECT_NE(dynamic_cast<PBNS::S2CPlayerInfo*>(got.get()), nullptr) << got->GetTypeName();
        }
        return hostile::RefusedIf(!got);
    });
    EXPECT_GE(tally.refused, 15);
}

// Stream frames: the cutter never consumes more than it was given, and a length it cannot
// trust ends the stream with an error line.
TEST(StreamFramesHostile, TheCutterStaysInsideTheBytesItWasGiven) {
    engine::Runtime::Reset();
    auto frame = [](int cmd, const std::string& body) {
        std::string f(4, '\0');
        WriteBE32(reinterpret_cast<uint8_t*>(f.data()), static_cast<uint32_t>(12 + body.size()));
        for (int32_t v : {cmd, 5, 0})
            for (int i = 0; i < 4; ++i) f += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return f + body;
    };
    const std::string stream = frame(1002, SampleInfo().SerializeAsString()) + frame(502, "") + frame(1006, "abc");
    hostile::Feed(hostile::ByteMutants(stream, 32), [&](const std::string& bytes) {
        std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
        const int consumed = TcpService::Instance().OnParse(buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_LE(consumed, static_cast<int>(buffer.size()));
        EXPECT_GE(consumed, -1);
        return hostile::RefusedIf(consumed < 0);
    });
    // Datagrams: any length, the head alone included, is read inside its bytes.
    hostile::Feed(hostile::ByteMutants(stream.substr(4), 33), [&](const std::string& bytes) {
        EXPECT_EQ(UdpService::Instance().OnParse(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())), 0);
        return hostile::Outcome::Accepted;
    });
    engine::Runtime::Reset();
}

// Whether the reply text itself says success: a "code" of 0 (or a text or number that
// reads as 0).
bool SaysSuccess(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("code")) return false;
    const auto& c = j["code"];
    if (c.is_number_integer()) return c.get<int64_t>() == 0;
    if (c.is_number_float()) return std::fabs(c.get<double>()) < 1.0;
    return c.is_string() && c.get<std::string>() == "0";
}

// The JSON replies of the account channel, through each reply class and every reader of it.
TEST(AccountRepliesHostile, DamagedRepliesNeverReadAsSuccessAndStayInRange) {
    engine::Runtime::Reset();
    Server::RecordData::DecompressData() = [](const std::string& packed, std::string& error) -> std::optional<std::string> {
        auto bytes = engine::Base64::Decode(packed);
        auto plain = bytes ? engine::Gzip::Decompress(*bytes, 1 << 20) : std::nullopt;
        if (!plain) error = "not Base64 of gzip";
        return plain ? std::optional<std::string>(engine::ToString(*plain)) : std::nullopt;
    };
    const std::string record = R"({"uid":5,"recordUpdateTime":"123","allMiniShips":[{"isUnLocked":true},{"isUnLocked":0}],)"
                               R"("shipData":[{"Unlocked":1}],"gearDatas":[1,2],"weekPrivilegeData":{"endTime":99},)"
                               R"("monthPrivilegeData":{"endTime":"100"}})";
    const std::string packed = engine::Base64::Encode(engine::Gzip::Compress(engine::AsBytes(record)));
    nlohmann::ordered_json sample = {
        {"code", 0},
        {"msg", "ok"},
        {"errMsg", "103"},
        {"outVO",
         {{"openId", "abc"},
          {"data", packed},
          {"uid", 7},
          {"passCode", "p"},
          {"timeZone", "+08:00"},
          {"clientVersion", 100},
          {"updateUrl", "https://example.invalid/u"},
          {"gameBaseInfo", R"({"openId":"abc","recordUpdateTime":"123"})"}}},
    };
    auto mutants = hostile::JsonMutants(sample.dump());
    auto bytes = hostile::ByteMutants(sample.dump(), 34);
    mutants.insert(mutants.end(), bytes.begin(), bytes.end());
    hostile::Feed(mutants, [&](const std::string& text) {
        const bool success = SaysSuccess(text);
        Server::ServerData plain(text);
        Server::RecordBaseData base(text);
        Server::RecordData full(text);
        Server::SaveRecordData saved(text);
        Server::ModifyPlayerData modified(text);
        for (const Server::ServerData* d : std::initializer_list<const Server::ServerData*>{&plain, &base, &full, &saved, &modified}) {
            if (!success) {
                EXPECT_NE(d->code, 0) << "a reply that does not say success reads as success";
            }
        }
        (void)base.GetUpdateTime();
        (void)full.GetUid();
        (void)full.GetUpdateTime();
        EXPECT_GE(full.GetMiniShipCount(), 0);
        EXPECT_GE(full.GetShipCount(), 0);
        EXPECT_GE(full.GetGearCount(), 0);
        (void)full.GetWeekCardTime();
        (void)full.GetMonthCardTime();
        (void)saved.GetNewestVersion();
        ServerManager::Instance().OnServerTimeZone(true, text);
        ServerManager::Instance().OnUpdateVersion(true, text, [](const std::string&) {});
        return hostile::Outcome::Accepted;
    });
    engine::Runtime::Reset();
}

}  // namespace
