// The console report of Google Benchmark, followed by the speed targets
// and whether this run met them.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kn::bench {

struct SpeedTarget {
  std::string_view benchmark;  // function name as registered
  std::string_view what;
  double limit_ms;
};

// One benchmark's time against another's, at most `limit` times it.
struct RatioTarget {
  std::string_view benchmark;
  std::string_view against;
  std::string_view what;
  double limit;
};

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter();  // colours only on a terminal
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints the targets; returns how many were missed.
  int PrintTargets() const;

 private:
  std::map<std::string, double, std::less<>> real_ms_;  // by function name
};

}  // namespace kn::bench
