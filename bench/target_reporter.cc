#include "target_reporter.h"

#include <unistd.h>

#include <array>
#include <cstdio>

namespace kn::bench {
namespace {

// One core, wall time per iteration.
constexpr std::array<SpeedTarget, 3> kTargets = {{
    {"BM_RenderPlanarRgba", "frame conversion, planar page 640x480", 0.2},
    {"BM_RenderTextRgba", "frame conversion, text screen 720x400", 0.2},
    {"BM_IllustratedPage", "the whole illustrated page", 1.0},
}};

constexpr std::array<RatioTarget, 1> kRatioTargets = {{
    {"BM_WholeRunPeriod", "BM_WholeRun",
     "the whole run at the period PC's pace, against the instant run", 2.0},
}};

}  // namespace

TargetReporter::TargetReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

void TargetReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With repetitions the median stands for the benchmark.
    const bool plain = run.run_type == Run::RT_Iteration;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.error_occurred || !(plain || median)) continue;
    const std::string& name = run.run_name.function_name;
    if (plain && real_ms_.contains(name)) continue;  // the first repetition, until the median
    real_ms_[name] =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
  }
}

int TargetReporter::PrintTargets() const {
  int missed = 0;
  std::printf("\nTargets (one core, wall time per iteration):\n");
  for (const SpeedTarget& target : kTargets) {
    auto found = real_ms_.find(target.benchmark);
    if (found == real_ms_.end()) {
      std::printf("  %-42s under %.1f ms: not run\n", std::string(target.what).c_str(),
                  target.limit_ms);
      continue;
    }
    const bool met = found->second < target.limit_ms;
    if (!met) ++missed;
    std::printf("  %-42s under %.1f ms: %.3f ms, %s (%.0f%% of the limit)\n",
                std::string(target.what).c_str(), target.limit_ms, found->second,
                met ? "met" : "MISSED", 100 * found->second / target.limit_ms);
  }
  for (const RatioTarget& target : kRatioTargets) {
    auto found = real_ms_.find(target.benchmark);
    auto against = real_ms_.find(target.against);
    if (found == real_ms_.end() || against == real_ms_.end() || against->second <= 0) {
      std::printf("  %-42s at most %.1f times: not run\n", std::string(target.what).c_str(),
                  target.limit);
      continue;
    }
    const double ratio = found->second / against->second;
    const bool met = ratio <= target.limit;
    if (!met) ++missed;
    std::printf("  %-42s at most %.1f times: %.3f ms against %.3f ms, %.2f times, %s\n",
                std::string(target.what).c_str(), target.limit, found->second, against->second,
                ratio, met ? "met" : "MISSED");
  }
  std::fflush(stdout);
  return missed;
}

}  // namespace kn::bench
