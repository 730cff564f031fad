// kn_bench: Google Benchmark over the kit, the blit, the script, the
// renderer, the shots' PNG encoding and the GIF recording, then the speed
// targets. One option of its own, --pictures=DIR, the folder holding the
// six .BAX files (default: the folder the benchmark program is in, where
// the build lays them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>

#include "gif_bench.h"
#include "presentation_bench.h"
#include "shot_bench.h"
#include "target_reporter.h"

namespace {

constexpr std::string_view kPicturesFlag = "--pictures=";

// Takes --pictures=DIR out of the arguments, leaving the rest to the library.
std::filesystem::path TakePicturesFolder(int& argc, char** argv) {
  std::filesystem::path folder = std::filesystem::absolute(argv[0]).parent_path();
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kPicturesFlag)) {
      folder = arg.substr(kPicturesFlag.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path pictures = TakePicturesFolder(argc, argv);
  kn::bench::RegisterPresentationBenchmarks(pictures);
  kn::bench::RegisterShotBenchmarks(pictures);
  kn::bench::RegisterGifBenchmarks(pictures);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kn::bench::TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTargets();  // a missed target is a figure to report, not a failure
  benchmark::Shutdown();
  return 0;
}
