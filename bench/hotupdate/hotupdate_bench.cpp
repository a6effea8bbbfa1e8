// Verify + unpack throughput of the block unpacker on a generated pack of about 64 MiB (a few
// thousand files of 1 KiB to 3 MiB, half compressible, half stored raw), in MiB/s of output,
// beside (a) one plain loop of inflate and the same digest over the same entries and (b) the
// system's gzip -d and md5sum on the same bytes written out as files; and three blocks at a
// time on threads beside one worker.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/codec/Gzip.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/rpk/ResourcesPacker.h"
#include "support/Ratio.h"

namespace fs = std::filesystem;
using namespace KStore::HotUpdate;
using namespace KStore::RPK;

namespace {

struct Fixture {
    fs::path root = fs::temp_directory_path() / ("pairtable-hotupdate-bench-" + std::to_string(::getpid()));
    fs::path pack = root / "res.rpk";
    std::vector<BlockRange> blocks;
    std::int64_t outputBytes = 0;
    RPKHeader header;

    Fixture() {
        fs::remove_all(root);
        std::uint32_t x = 12345;
        auto next = [&] { return x = x * 1664525u + 1013904223u; };
        std::int64_t total = 0;
        for (int i = 0; total < (64 << 20); ++i) {
            std::size_t size = 1024 + next() % (i % 40 == 0 ? 3u << 20 : 24u << 10);
            const bool raw = i % 2 == 1;
            std::string text(size, '\0');
            for (std::size_t k = 0; k < size; ++k) text[k] = raw ? static_cast<char>(next() >> 24) : "abcdefgh\n"[next() % 9];
            fs::path f = root / "src" / ("d" + std::to_string(i % 50)) / ("f" + std::to_string(i) + (raw ? ".zip" : ".txt"));
            fs::create_directories(f.parent_path());
            std::ofstream(f, std::ios::binary) << text;
            total += static_cast<std::int64_t>(size);
        }
        outputBytes = total;
        std::string error;
        if (!ResourcesPacker::Default().Pack(root / "src", pack, true, HashMethod::MD5, nullptr, &error)) std::abort();
        header = *RPKHeader::ReadFile(pack);
        RPKDict dict(header);
        std::vector<RPKFileInfo> all;
        for (const auto& [p, info] : dict.Dict()) all.push_back(info);
        blocks = BlockRangeListDownloader::GetBlockRanges(all, header.headerLength);
    }
    ~Fixture() { fs::remove_all(root); }

    // The block cache files a download would have left.
    void WriteCaches(const fs::path& cache) {
        fs::create_directories(cache);
        std::ifstream in(pack, std::ios::binary);
        for (const auto& b : blocks) {
            std::string bytes(static_cast<std::size_t>(b.Length()), '\0');
            in.seekg(b.start);
            in.read(bytes.data(), b.Length());
            std::ofstream(cache / ("Range" + std::to_string(b.start) + "-" + std::to_string(b.end)), std::ios::binary)
                << bytes;
        }
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void Unpack(benchmark::State& state, int threads) {
    auto& f = F();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(f.root / "out");
        f.WriteCaches(f.root / "cache");
        std::vector<std::shared_ptr<BlockRangeRequest>> requests;
        for (const auto& b : f.blocks)
            requests.push_back(std::make_shared<BlockRangeRequest>(b, f.root / "out", f.root / "cache"));
        state.ResumeTiming();
        std::atomic<std::size_t> nextBlock{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (std::size_t i; (i = nextBlock++) < requests.size();) requests[i]->Unzip(true);
            });
        for (auto& t : pool) t.join();
        for (auto& r : requests)
            if (r->state != BlockRangeRequest::State::Success) state.SkipWithError("a block failed");
    }
    state.SetBytesProcessed(state.iterations() * f.outputBytes);
}

void BM_BlockUnpackOneWorker(benchmark::State& state) { Unpack(state, 1); }
void BM_BlockUnpackThreeWorkers(benchmark::State& state) { Unpack(state, 3); }

// (a) The same entries: read, inflate and digest, nothing written.
void BM_PlainInflateDigest(benchmark::State& state) {
    auto& f = F();
    std::ifstream in(f.pack, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        for (std::int32_t i = 0; i < f.header.fileCount; ++i) {
            const std::size_t start = static_cast<std::size_t>(f.header.headerLength + f.header.offsets[2 * i]);
            const std::size_t end = static_cast<std::size_t>(f.header.headerLength + f.header.offsets[2 * i + 1]);
            engine::ByteView entry(reinterpret_cast<const std::uint8_t*>(all.data()) + start + 1, end - start);
            engine::Digest::Stream md5(engine::Digest::Stream::Kind::Md5);
            if (all[start] == 1) {
                engine::Gzip::MemberReader reader;
                reader.Feed(entry, [&](engine::ByteView piece) { return md5.Update(piece); });
            } else {
                md5.Update(entry);
            }
            benchmark::DoNotOptimize(md5.Final());
        }
    }
    state.SetBytesProcessed(state.iterations() * f.outputBytes);
}

// (b) gzip -d and md5sum over the same members written out as files.
void BM_SystemGzipMd5sum(benchmark::State& state) {
    auto& f = F();
    fs::path dir = f.root / "sys";
    fs::create_directories(dir);
    std::ifstream in(f.pack, std::ios::binary);
    for (std::int32_t i = 0; i < f.header.fileCount; ++i) {
        const std::int64_t start = f.header.headerLength + f.header.offsets[2 * i];
        const std::int64_t len = f.header.offsets[2 * i + 1] - f.header.offsets[2 * i];
        in.seekg(start);
        const int type = in.get();
        std::string bytes(static_cast<std::size_t>(len), '\0');
        in.read(bytes.data(), len);
        std::ofstream(dir / ("e" + std::to_string(i) + (type == 1 ? ".gz" : ".raw")), std::ios::binary) << bytes;
    }
    const std::string cmd = "cd '" + dir.string() + "' && gzip -dkf *.gz && md5sum * > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gzip or md5sum failed");
    state.SetBytesProcessed(state.iterations() * f.outputBytes);
}

BENCHMARK(BM_BlockUnpackOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BlockUnpackThreeWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainInflateDigest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SystemGzipMd5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Times, so the ratio targets are inverted: one worker at most 1.25x the plain loop's time
    // (>= 0.8x its throughput); three workers at most 0.5x one worker's time.
    return bench::RunWithRatios(argc, argv,
                                {{"BM_BlockUnpackOneWorker/iterations:3/real_time", "BM_PlainInflateDigest/iterations:3/real_time", 1.25},
                                 {"BM_BlockUnpackThreeWorkers/iterations:3/real_time", "BM_BlockUnpackOneWorker/iterations:3/real_time", 0.5},
                                 {"BM_BlockUnpackOneWorker/iterations:3/real_time", "BM_SystemGzipMd5sum/iterations:3/real_time", 0}});
}
