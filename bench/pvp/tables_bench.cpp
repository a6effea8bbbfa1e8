// The menu's leaderboard tables: a menu frame with all 35 tables filled while the list
// scrolls (only the tables on screen hold a pooled visual), beside the same frame with the
// list hidden; and the fill of one ranking window of five provinces, beside reading the same
// reply's entries plainly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Rank.pb.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/Transform.h"
#include "player/PlayeData.h"
#include "pvp/TableObjects.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchMain.h"
#include "support/Ratio.h"
#include "ui/UIManager.h"

namespace {

// Times menu frames and ranking fills against cheaper counterparts. The three runs that need the
// menu get it from OpenMenu, which resets the engine, and reset it again when done, so no state
// passes from one to the next; the plain read touches no engine state. Window builds the replies
// used by all of them. main points the data folder at a temporary one before any run and removes
// it afterwards.
constexpr int kFree[] = {20004, 20006, 20008, 20009, 20010, 20011, 20012, 20013};
constexpr int kBooth[] = {20002, 20003, 20005, 20007};

// Both ends are inclusive. Ranks up to 34 double as province ids and a later one falls back to 1,
// so Window(1, 35) yields provinces 1 to 34, then 1 again.
PBNS::S2CRankInfo Window(int first, int last) {
    PBNS::S2CRankInfo reply;
    for (int rank = first; rank <= last; ++rank) {
        PBNS::RankInfo* info = reply.add_rankinfos();
        info->mutable_rankinfobase()->set_rankindex(rank);
        info->mutable_rankinfobase()->set_provinceorteamid(rank <= 34 ? rank : 1);
        info->mutable_rankinfobase()->set_passcount(1000 - rank);
        for (int id : kBooth) info->add_skininfos()->set_id(id);
        for (int id : kFree) info->add_skininfos()->set_id(id);
        // Runs after both id loops so that all twelve skins get a count: 42 each at rank 6.
        for (auto& s : *info->mutable_skininfos()) s.set_count(rank * 7);
    }
    return reply;
}

// Returns null when the menu does not open, so callers must check. The 30 frames run here stay
// outside the timed loops.
UIMatchMain* OpenMenu() {
    engine::Runtime::Reset();
    engine::Screen::SetResolution(720, 1280);
    ScreenOpeners::Install();
    PlayeData::Instance().provinceId = 11;
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    if (!menu) return nullptr;
    TablePanelCtr::FillTables(Window(1, 35));
    engine::Application::RunFrames(30);
    return menu;
}

void MenuFrame(benchmark::State& state, bool listShown) {
    UIMatchMain* menu = OpenMenu();
    if (!menu) {
        state.SkipWithError("no menu");
        return;
    }
    if (!listShown && menu->Table) menu->Table->SetActive(false);
    float p = 1, step = -0.01f;
    for (auto _ : state) {
        p += step;
        // p may pass an end by less than a step; the reversed step then brings it back inside, so
        // the sign cannot flip twice running. One sweep takes about 100 frames.
        if (p <= 0 || p >= 1) step = -step;
        menu->SetScrollPosition(p);
        engine::Application::RunFrames(1);
    }
    engine::Runtime::Reset();
}

void BM_MenuFrameTablesScrolling(benchmark::State& state) { MenuFrame(state, true); }
void BM_MenuFrameListHidden(benchmark::State& state) { MenuFrame(state, false); }

void BM_FillRankingWindow(benchmark::State& state) {
    if (!OpenMenu()) {
        state.SkipWithError("no menu");
        return;
    }
    // Built once, outside the timing: ranks 6 to 10 with twelve skins each.
    const PBNS::S2CRankInfo reply = Window(6, 10);
    for (auto _ : state) TablePanelCtr::FillTables(reply);
    engine::Runtime::Reset();
}

void BM_ReadRankingWindowPlain(benchmark::State& state) {
    const PBNS::S2CRankInfo reply = Window(6, 10);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& info : reply.rankinfos()) {
            sum += info.rankinfobase().passcount();
            for (const auto& s : info.skininfos()) sum += s.id() + s.count();
        }
        // Keeps the compiler from dropping the otherwise unused sum.
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_MenuFrameTablesScrolling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrameListHidden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRankingWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRankingWindowPlain)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "pairtable-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place and dir points into tmpl, which must outlive it.
    const char* dir = mkdtemp(tmpl.data());
    if (!dir) return 2;
    setenv("PAIRTABLE_DATA_DIR", dir, 1);
    // A package folder already set in the environment wins over the built-in one.
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    // These names must match the registered benchmarks.
    const int rc = bench::RunWithRatios(argc, argv, {{"BM_MenuFrameTablesScrolling", "BM_MenuFrameListHidden", 0},
                                                     {"BM_FillRankingWindow", "BM_ReadRankingWindowPlain", 0}});
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
