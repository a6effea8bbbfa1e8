#pragma once
// Runs a benchmark program and prints, after the usual table, each project figure beside
// the plain baseline measured in the same run, with their ratio and the ratio it should
// stay under. The machine is shared and noisy: the ratio is the figure that holds. Run with
// repetitions interleaved (--benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true), the ratio is the median of the rounds'
// ratios (the n-th run of the one beside the n-th of the other), printed with their range
// and the load average.
//
//   int main(int argc, char** argv) {
//       return bench::RunWithRatios(argc, argv, {{"BM_Project", "BM_Plain", 1.3}});
//   }
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
    std::string project;   // benchmark names as the table prints them
    std::string baseline;
    double target = 0;     // the ratio the project should stay at or under; 0: none
};

namespace detail {

// The console table as usual, remembering each run's real time per iteration (the median
// when the program runs repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") medians_[name] = r.GetAdjustedRealTime();
            } else {
                if (!single_.count(name)) single_[name] = r.GetAdjustedRealTime();
                rounds_[name].push_back(r.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration in the table's unit of the run, or a negative number if absent.
    double Time(const std::string& name) const {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        if (auto it = single_.find(name); it != single_.end()) return it->second;
        return -1;
    }

    // Every run's time per iteration, in the order they ran.
    const std::vector<double>& Rounds(const std::string& name) const {
        static const std::vector<double> kNone;
        auto it = rounds_.find(name);
        return it == rounds_.end() ? kNone : it->second;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;
    std::map<std::string, std::vector<double>> rounds_;
};

inline void PrintLoadAverage(const char* when) {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("Load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace detail

// Returns 0 when every ratio measured stays within its target, 1 when one does not, 2 on
// unknown arguments.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    detail::PrintLoadAverage("before");
    detail::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    detail::PrintLoadAverage("after");

    int status = 0;
    std::printf("\n%-44s %-36s %8s %7s  %s\n", "project", "baseline", "ratio", "target", "rounds [range]");
    for (const Ratio& r : ratios) {
        const double project = reporter.Time(r.project);
        const double baseline = reporter.Time(r.baseline);
        if (project < 0 || baseline <= 0) {
            // A filter may leave one side out; that is not a failure of the figure.
            std::printf("%-44s %-36s %8s\n", r.project.c_str(), r.baseline.c_str(), "-");
            continue;
        }
        // The rounds' own ratios, when there are several of each.
        const auto& a = reporter.Rounds(r.project);
        const auto& b = reporter.Rounds(r.baseline);
        std::vector<double> perRound;
        for (size_t i = 0; i < std::min(a.size(), b.size()) && a.size() > 1; ++i)
            if (b[i] > 0) perRound.push_back(a[i] / b[i]);
        std::sort(perRound.begin(), perRound.end());
        double ratio = project / baseline;
        char range[64] = "";
        if (!perRound.empty()) {
            const size_t mid = perRound.size() / 2;
            ratio = perRound.size() % 2 ? perRound[mid] : (perRound[mid - 1] + perRound[mid]) / 2;
            std::snprintf(range, sizeof range, "%zu [%.2f-%.2f]", perRound.size(), perRound.front(), perRound.back());
        }
        const bool ok = r.target <= 0 || ratio <= r.target;
        if (!ok) status = 1;
        std::printf("%-44s %-36s %7.2fx %6.2fx  %s%s\n", r.project.c_str(), r.baseline.c_str(), ratio, r.target, range,
                    ok ? "" : "  over");
    }
    std::fflush(stdout);
    return status;
}

}  // namespace bench
