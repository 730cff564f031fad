// The whole run recorded as --gif records it, into a file of a scratch
// folder, with the instant processor and at the period PC's pace (where the
// title's loading and the page building up add their frames). Less
// BM_WholeRun's time, what the recording costs.
#include "gif_bench.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "frontend/record/gif_recorder.h"

namespace kn::bench {
namespace {

void BM_GifOfTheRun(benchmark::State& state, const std::filesystem::path& folder,
                    hardware::Speed speed) {
  std::string scratch = (std::filesystem::temp_directory_path() / "kn-gif-bench-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  const std::filesystem::path path = std::filesystem::path(scratch) / "run.gif";
  int frames = 0;
  for (auto _ : state) {
    auto listeners = std::make_unique<frontend::RunListeners>();
    auto gif = std::make_unique<frontend::GifRecorder>(path);
    const frontend::GifRecorder& recorder = *gif;
    listeners->Add(std::move(gif));
    if (RunPresentationHeadless(folder, speed, std::move(listeners)) != 0) {
      state.SkipWithError(
          ("the run failed (are the pictures in " + folder.string() + "?)").c_str());
      break;
    }
    frames = recorder.frames_written();
  }
  state.counters["frames"] = frames;
  std::error_code ignored;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
  std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

void RegisterGifBenchmarks(const std::filesystem::path& folder) {
  benchmark::RegisterBenchmark("BM_GifOfTheRun/instant", BM_GifOfTheRun, folder,
                               hardware::Speed::Instant())
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GifOfTheRun/period", BM_GifOfTheRun, folder,
                               hardware::Speed::Reference())
      ->Unit(benchmark::kMillisecond);
}

}  // namespace kn::bench
