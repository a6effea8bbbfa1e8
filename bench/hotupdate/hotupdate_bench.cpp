// Verify + unpack throughput of the block unpacker on a generated pack of about 64 MiB (a few
// thousand files of 1 KiB to 3 MiB, half compressible, half stored raw), in MiB/s of output,
// beside (a) one plain loop of zlib inflate and the OpenSSL digest over the same entries (the
// same loop through the project's gzip reader and digest kept beside it) and (b) the
// system's gzip -d and md5sum on the same bytes written out as files; and three blocks at a
// time on threads beside one worker. Also the comparison and merge of a 20,000-entry header
// (as the resource update runs it on a worker) beside a plain map of the same pairs, the
// main thread's frames while it runs beside frames without it, and the install of 2,000
// staged files beside plain renames of as many files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ThreadManager.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/codec/Gzip.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"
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
            const fs::path file = cache / ("Range" + std::to_string(b.start) + "-" + std::to_string(b.end));
            std::FILE* out = std::fopen(file.c_str(), "wb");
            if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
            std::fclose(out);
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

// (a) The same entries: read, inflate and digest, nothing written, with plain zlib and
// OpenSSL and none of the project's code (one inflater reset for every member).
void BM_PlainZlibOpenSslLoop(benchmark::State& state) {
    auto& f = F();
    std::ifstream in(f.pack, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> out(64 * 1024);
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) std::abort();
    EVP_MD_CTX* md5 = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < f.header.fileCount; ++i) {
            const std::size_t start = static_cast<std::size_t>(f.header.headerLength + f.header.offsets[2 * i]);
            const std::size_t end = static_cast<std::size_t>(f.header.headerLength + f.header.offsets[2 * i + 1]);
            auto* entry = reinterpret_cast<unsigned char*>(all.data()) + start + 1;
            const std::size_t length = end - start;
            EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
            if (all[start] == 1) {
                inflateReset(&zs);
                zs.next_in = entry;
                zs.avail_in = static_cast<uInt>(length);
                int rc = Z_OK;
                while (rc == Z_OK) {
                    zs.next_out = out.data();
                    zs.avail_out = static_cast<uInt>(out.size());
                    rc = inflate(&zs, Z_NO_FLUSH);
                    EVP_DigestUpdate(md5, out.data(), out.size() - zs.avail_out);
                }
                if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
            } else {
                EVP_DigestUpdate(md5, entry, length);
            }
            EVP_DigestFinal_ex(md5, digest, &digestLength);
            benchmark::DoNotOptimize(digest);
        }
    }
    EVP_MD_CTX_free(md5);
    inflateEnd(&zs);
    state.SetBytesProcessed(state.iterations() * f.outputBytes);
}

// (a') The former baseline, kept beside: the same loop through the project's own gzip
// reader and digest.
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


// ---- a 20,000-entry header ------------------------------------------------------------

constexpr int kHeaderEntries = 20000;

struct Headers {
    fs::path root = fs::temp_directory_path() / ("pairtable-hotupdate-bench-h-" + std::to_string(::getpid()));
    Bytes local, remote;
    std::string record;  // 500 "path:hash" lines of verified files
    Headers() {
        fs::create_directories(root);
        RPKDict a(HashMethod::MD5), b(HashMethod::MD5);
        for (int i = 0; i < kHeaderEntries; ++i) {
            RPKFileInfo info(HashMethod::MD5);
            info.file = "AssetBundles/group" + std::to_string(i % 97) + "/bundle_" + std::to_string(i) + ".abk";
            info.hash = MD5Tool::GetMD5Bytes(engine::AsBytes(info.file));
            info.start = std::int64_t{i} * 4096;
            info.end = info.start + 4095;
            a.Add(info);
            if (i % 10 == 0) info.hash = MD5Tool::GetMD5Bytes(engine::AsBytes(info.file + "v2"));  // a tenth changed
            b.Add(info);
            if (i % 40 == 0) record += info.file + ":" + HashUtils::BytesToHexString(info.hash) + "\n";
        }
        local = a.ToRPKHeader().Write();
        remote = b.ToRPKHeader().Write();
    }
    ~Headers() { fs::remove_all(root); }
};

Headers& H() {
    static Headers h;
    return h;
}

// What the resource update's merge and comparison workers do: read the installed head
// file, fold the record into it, write the merged head, compare with the remote header and
// plan the blocks of what differs.
std::size_t CompareAndMerge(const Headers& h) {
    auto local = RPKHeader::Read(h.local);
    auto remote = RPKHeader::Read(h.remote);
    if (!local || !remote) std::abort();
    RPKDict dict(*local);
    std::size_t pos = 0;
    while (pos < h.record.size()) {
        auto nl = h.record.find('\n', pos);
        std::string line = h.record.substr(pos, nl - pos);
        pos = nl + 1;
        auto colon = line.rfind(':');
        auto hash = HashUtils::HexStringToBytes(std::string_view(line).substr(colon + 1));
        if (RPKFileInfo* known = dict.Dict().Find(line.substr(0, colon))) known->hash = *hash;
    }
    std::string why;
    if (!engine::WriteFileAtomically(h.root / "mergeHeadFile.dat", engine::ToString(dict.ToRPKHeader().Write()), why))
        std::abort();
    RPKDict remoteDict(*remote);
    std::vector<RPKFileInfo> diff;
    for (const auto& [path, info] : remoteDict.Dict()) {
        const RPKFileInfo* have = dict.Dict().Find(path);
        if (!have || !HashUtils::Validate(have->hash, info.hash)) diff.push_back(info);
    }
    auto blocks = BlockRangeListDownloader::GetBlockRanges(diff, remote->headerLength);
    return blocks.size() + diff.size();
}

void BM_HeaderCompareMerge20k(benchmark::State& state) {
    auto& h = H();
    for (auto _ : state) benchmark::DoNotOptimize(CompareAndMerge(h));
}

// Baseline: the same 20,000 path and hash pairs in a plain hash map, compared.
void BM_PlainMapCompare20k(benchmark::State& state) {
    std::vector<std::pair<std::string, std::string>> a, b;
    for (int i = 0; i < kHeaderEntries; ++i) {
        std::string file = "AssetBundles/group" + std::to_string(i % 97) + "/bundle_" + std::to_string(i) + ".abk";
        a.emplace_back(file, MD5Tool::GetMD5(engine::AsBytes(file)));
        b.emplace_back(file, i % 10 == 0 ? MD5Tool::GetMD5(engine::AsBytes(file + "v2")) : a.back().second);
    }
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> local(a.begin(), a.end());
        std::size_t differ = 0;
        for (const auto& [file, hash] : b) {
            auto it = local.find(file);
            differ += it == local.end() || it->second != hash;
        }
        benchmark::DoNotOptimize(differ);
    }
}

// The main thread's frames (stepped on the fixed step, polling for the worker's result as
// the update state does) while the comparison runs on the framework's pool; the counter is
// the longest frame. Argument 0: frames alone, the baseline.
void Frames(benchmark::State& state, bool withWork) {
    auto& h = H();
    engine::Runtime::Reset();
    double longest = 0;
    for (auto _ : state) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        if (withWork)
            KStore::ThreadManager::Instance().Run([done, &h] {
                benchmark::DoNotOptimize(CompareAndMerge(h));
                *done = true;
            }, false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(withWork ? 0 : 200);
        for (;;) {
            auto t0 = std::chrono::steady_clock::now();
            engine::Application::RunFrames(1);
            const bool over = withWork ? done->load() : t0 > until;
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (over) break;
        }
    }
    state.counters["longest_frame_ms"] = longest;
    engine::Runtime::Reset();
}

void BM_FramesDuringCompare20k(benchmark::State& state) { Frames(state, true); }
void BM_FramesAlone(benchmark::State& state) { Frames(state, false); }

// ---- the install of 2,000 staged files ------------------------------------------------

constexpr int kCommitFiles = 2000;

void StageFiles(const fs::path& staging, RPKDict& dict) {
    std::string record;
    for (int i = 0; i < kCommitFiles; ++i) {
        const std::string path = "AssetBundles/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".abk";
        const std::string text = "content of " + path;
        fs::create_directories((staging / path).parent_path());
        std::ofstream(staging / path, std::ios::binary) << text;
        RPKFileInfo info(HashMethod::MD5);
        info.file = path;
        info.hash = MD5Tool::GetMD5Bytes(engine::AsBytes(text));
        dict.Add(info);
        record += path + ":" + HashUtils::BytesToHexString(info.hash) + "\n";
    }
    std::ofstream(staging / "ExtractRecord.dat", std::ios::binary) << record;
}

void BM_Commit2000(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / ("pairtable-hotupdate-bench-c-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        engine::Runtime::Reset();
        fs::remove_all(data);
        engine::Paths::SetPersistentDataDir(data);
        auto& m = KUManager::Instance();
        RPKDict dict(HashMethod::MD5);
        StageFiles(fs::path(KUResUpdateState::StagingFolder(m, 2)), dict);
        state.ResumeTiming();
        std::string why;
        if (!KUInstall::Commit(m, 2, dict, why)) state.SkipWithError(why.c_str());
    }
    engine::Runtime::Reset();
    engine::Paths::ResetOverrides();
    fs::remove_all(data);
}

// Baseline: as many plain renames of the same files into place, folders made as needed.
void BM_PlainRename2000(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("pairtable-hotupdate-bench-r-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root);
        RPKDict dict(HashMethod::MD5);
        StageFiles(root / "staging", dict);
        state.ResumeTiming();
        for (const auto& [path, info] : dict.Dict()) {
            fs::create_directories((root / "live" / path).parent_path());
            fs::rename(root / "staging" / path, root / "live" / path);
        }
    }
    fs::remove_all(root);
}

BENCHMARK(BM_HeaderCompareMerge20k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainMapCompare20k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FramesDuringCompare20k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FramesAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Commit2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainRename2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK(BM_BlockUnpackOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_BlockUnpackThreeWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_PlainZlibOpenSslLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_PlainInflateDigest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_SystemGzipMd5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // The unpacking and its baselines run five times each, in a random order, so a busy
    // moment of the shared machine falls on any of them; the ratios compare medians.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    // Times, so the ratio targets are inverted: one worker at most 1.25x the plain loop's time
    // (>= 0.8x its throughput); three workers at most 0.5x one worker's time.
    return bench::RunWithRatios(count, args.data(),
                                {{"BM_BlockUnpackOneWorker/iterations:3/repeats:5/real_time", "BM_PlainZlibOpenSslLoop/iterations:3/repeats:5/real_time", 1.25},
                                 {"BM_BlockUnpackOneWorker/iterations:3/repeats:5/real_time", "BM_PlainInflateDigest/iterations:3/repeats:5/real_time", 0},
                                 {"BM_BlockUnpackThreeWorkers/iterations:3/repeats:5/real_time", "BM_BlockUnpackOneWorker/iterations:3/repeats:5/real_time", 0.5},
                                 {"BM_BlockUnpackOneWorker/iterations:3/repeats:5/real_time", "BM_SystemGzipMd5sum/iterations:3/repeats:5/real_time", 0},
                                 {"BM_HeaderCompareMerge20k/iterations:5/real_time", "BM_PlainMapCompare20k/iterations:5/real_time", 0},
                                 {"BM_Commit2000/iterations:3/real_time", "BM_PlainRename2000/iterations:3/real_time", 0}});
}
