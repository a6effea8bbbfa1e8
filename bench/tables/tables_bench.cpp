// Loading and decoding every row of every packed table, against reading the files' bytes
// alone: with a plain open and read of each file (the baseline, none of the project's
// code), and, as before, through the table loader.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Paths.h"
#include "support/Ratio.h"
#include "tables/CSVTables.h"

namespace {

// Baseline: the bytes of all table files, each opened and read whole into a buffer of its
// own, nothing parsed.
void BM_PlainReadTableFiles(benchmark::State& state) {
    std::vector<std::string> files;
    for (const std::string& name : TableName::All())
        files.push_back((engine::Paths::PackageDir() / "Data" / "Table" / (name + ".bytes")).string());
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& file : files) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return state.SkipWithError(("cannot open " + file).c_str());
            struct stat st{};
            std::vector<uint8_t> data;
            if (::fstat(fd, &st) == 0) data.resize(static_cast<size_t>(st.st_size));
            size_t got = 0;
            while (got < data.size()) {
                const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            ::close(fd);
            bytes += got;
            benchmark::DoNotOptimize(data.data());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_PlainReadTableFiles);

// The bytes of all table files through the table loader, nothing parsed.
void BM_ReadTableFiles(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& name : TableName::All()) {
            auto data = CSVHelper::GetBytes(CSVHelper::TableFile(name));
            bytes += data ? data->size() : 0;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadTableFiles);

// Files read and split into rows by the registry; no cell decoded.
void BM_LoadAllTables(benchmark::State& state) {
    for (auto _ : state) {
        ForEachTableClass([]<typename T>() { T::Load(); });
        CSVManager::Instance().UnLoadALlTable();
    }
}
BENCHMARK(BM_LoadAllTables);

// Every row of every table decoded into its row object and cached, as after a full walk.
void BM_LoadAndDecodeAllTables(benchmark::State& state) {
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        ForEachTableClass([&]<typename T>() { rows += T::GetAllDic(true)->Size(); });
        CSVManager::Instance().UnLoadALlTable();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadAndDecodeAllTables);

// A cached lookup, as the game does each time it needs a tuning value.
void BM_CachedLookup(benchmark::State& state) {
    CSVGame_config::GetGame_config(1);
    for (auto _ : state) benchmark::DoNotOptimize(CSVGame_config::GetGame_config(1));
    CSVManager::Instance().UnLoadALlTable();
}
BENCHMARK(BM_CachedLookup);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) engine::Paths::SetPackageDir(PAIRTABLE_PACKAGE_DIR);
    return bench::RunWithRatios(argc, argv,
                                {{"BM_ReadTableFiles", "BM_PlainReadTableFiles", 0},
                                 {"BM_LoadAllTables", "BM_PlainReadTableFiles", 0},
                                 {"BM_LoadAndDecodeAllTables", "BM_PlainReadTableFiles", 2.0},
                                 {"BM_LoadAllTables", "BM_ReadTableFiles", 0},
                                 {"BM_LoadAndDecodeAllTables", "BM_ReadTableFiles", 0}});
}
