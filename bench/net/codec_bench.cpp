// Package framing (head + binder look-ups + codec) against the protobuf library's own
// serialise and parse of the same message: a player-info reply with every field set.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Player.pb.h"
#include "net/HttpPackage.h"
#include "net/MessageBinder.h"

namespace {

// One fixed message serves all six benchmarks below, so the library and package figures in each
// pair describe the same content.
PBNS::S2CPlayerInfo FullPlayerInfo() {
    PBNS::S2CPlayerInfo reply;
    PBNS::PlayerInfo* p = reply.mutable_playerinfo();
    auto* base = p->mutable_playerinfobase();
    // The id is 2^32 + 1, so the message carries a value that doesn't fit in 32 bits.
    base->set_uid(4294967297LL);
    base->set_provinceid(11);
    base->set_todayplaycountcommon(3);
    base->set_todaypasscountcommon(2);
    base->set_todayplaycounttopic(5);
    base->set_todaypasscounttopic(4);
    base->set_todayplaycountunlimitedtime(7);
    base->set_todaypasscountunlimitedtime(6);
    base->set_gamestatus(PBNS::PVP);
    base->set_maintaskindex(42);
    auto* show = p->mutable_showinfo();
    show->set_uid(4294967297LL);
    show->set_showname("玩家12345");
    show->set_showicon(std::string(64, '\x5A'));
    show->set_skinid(20001);
    show->set_showiconurl("https://cdn.example.invalid/head/12345.png");
    p->set_createtime("2026-12-27 10:00:00");
    p->set_passcountcommon(120);
    p->set_passcounttopic(30);
    p->set_canchangeprovince(true);
    p->set_provinceopenstatue(1);
    p->set_gold(98765);
    p->set_passcountunlimitedtime(12);
    p->set_passcountfruits(8);
    p->set_passcounthell(4);
    p->set_pvpnumallplay(55);
    p->set_pvpnumallwin(31);
    p->set_pvpscore(2450);
    p->set_pvpabilityspeed(1.75f);
    p->set_unlimitedtimeinrankcount(9);
    p->set_unlimitedtimemaxscore(9870);
    p->set_passcountshoes(6);
    p->set_passcountlipstick(3);
    p->set_diamond(320);
    // Indexing a protobuf map inserts the key, so this leaves nine entries, from 1 -> 10 to 9 ->
    // 90. Each one goes on the wire as a small nested message of its own.
    for (int mode = 1; mode <= 9; ++mode) (*p->mutable_passcountother())[mode] = mode * 10;
    return reply;
}

// Baseline for BM_PackageRoundTrip. The string and the parsed message are made anew in every
// iteration, so their allocations are part of the time.
void BM_LibraryRoundTrip(benchmark::State& state) {
    const PBNS::S2CPlayerInfo msg = FullPlayerInfo();
    for (auto _ : state) {
        std::string bytes = msg.SerializeAsString();
        // On the heap, as the package hands its message out.
        auto parsed = std::make_unique<PBNS::S2CPlayerInfo>();
        parsed->ParseFromString(bytes);
        benchmark::DoNotOptimize(parsed);
    }
    // Read after the loop and so not timed. It is the size of the bare protobuf message, without
    // the package's head.
    state.counters["bytes"] = static_cast<double>(msg.ByteSizeLong());
}
BENCHMARK(BM_LibraryRoundTrip);

// Frames the message, reads the head back, then decodes. The head must come first, because its cmd
// is what the binder turns into the s2c type that Deserialize needs.
void BM_PackageRoundTrip(benchmark::State& state) {
    const PBNS::S2CPlayerInfo msg = FullPlayerInfo();
    for (auto _ : state) {
        auto package = HttpPackage::Serialize(&msg, 0, 0);
        HttpPackHeadInfo head = HttpPackage::DeserializeHeadInfo(*package);
        auto parsed = HttpPackage::Deserialize(MessageBinder::GetBindType(head.cmd).s2c, *package);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_PackageRoundTrip);

// The two halves on their own.
void BM_LibrarySerialise(benchmark::State& state) {
    const PBNS::S2CPlayerInfo msg = FullPlayerInfo();
    for (auto _ : state) benchmark::DoNotOptimize(msg.SerializeAsString());
}
BENCHMARK(BM_LibrarySerialise);

// Stands beside BM_LibrarySerialise: the gap between the two is what framing costs on top of
// encoding.
void BM_PackageFrame(benchmark::State& state) {
    const PBNS::S2CPlayerInfo msg = FullPlayerInfo();
    for (auto _ : state) benchmark::DoNotOptimize(HttpPackage::Serialize(&msg, 0, 0));
}
BENCHMARK(BM_PackageFrame);

// The bytes are made once, before the loop, so only the parse and the heap message are timed.
void BM_LibraryParse(benchmark::State& state) {
    const std::string bytes = FullPlayerInfo().SerializeAsString();
    for (auto _ : state) {
        auto parsed = std::make_unique<PBNS::S2CPlayerInfo>();
        parsed->ParseFromString(bytes);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_LibraryParse);

// The package is framed once, and the type comes straight from the generated class.
// DeserializeHeadInfo and GetBindType are therefore not timed here, and this figure plus
// BM_PackageFrame's leaves out part of the full round trip.
void BM_PackageDecode(benchmark::State& state) {
    const PBNS::S2CPlayerInfo msg = FullPlayerInfo();
    auto package = HttpPackage::Serialize(&msg, 0, 0);
    const google::protobuf::Descriptor* type = PBNS::S2CPlayerInfo::descriptor();
    for (auto _ : state) benchmark::DoNotOptimize(HttpPackage::Deserialize(type, *package));
}
BENCHMARK(BM_PackageDecode);

}  // namespace

// No ratio limits are given here, so the paired figures are only printed for reading side by side.
BENCHMARK_MAIN();
