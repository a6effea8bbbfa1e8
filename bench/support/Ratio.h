#pragma once
// Runs a benchmark program and prints, after the usual table, each project figure beside
// the plain baseline measured in the same run, with their ratio and the ratio it should
// stay under. The machine is shared and noisy: the ratio is the figure that holds.
//
//   int main(int argc, char** argv) {
//       return bench::RunWithRatios(argc, argv, {{"BM_Project", "BM_Plain", 1.3}});
//   }
#include <benchmark/benchmark.h>

#include <cstdio>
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
            } else if (!single_.count(name)) {
                single_[name] = r.GetAdjustedRealTime();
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

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;
};

}  // namespace detail

// Returns 0 when every ratio measured stays within its target, 1 when one does not, 2 on
// unknown arguments.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    detail::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    std::printf("\n%-44s %-36s %8s %7s\n", "project", "baseline", "ratio", "target");
    for (const Ratio& r : ratios) {
        const double project = reporter.Time(r.project);
        const double baseline = reporter.Time(r.baseline);
        if (project < 0 || baseline <= 0) {
            // A filter may leave one side out; that is not a failure of the figure.
            std::printf("%-44s %-36s %8s\n", r.project.c_str(), r.baseline.c_str(), "-");
            continue;
        }
        const double ratio = project / baseline;
        const bool ok = r.target <= 0 || ratio <= r.target;
        if (!ok) status = 1;
        std::printf("%-44s %-36s %7.2fx %6.2fx%s\n", r.project.c_str(), r.baseline.c_str(), ratio, r.target,
                    ok ? "" : "  over");
    }
    std::fflush(stdout);
    return status;
}

}  // namespace bench
