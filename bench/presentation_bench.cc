// The illustrated page from the mode switch to the last put, and the whole
// presentation from start-up to DOS's terminate, with the instant processor
// and at the period PC's pace, all with the pictures read from their files
// as the program reads them.
#include "presentation_bench.h"

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "console/console.h"
#include "errors/runtime_error.h"
#include "pc/machine.h"
#include "pictures/picture_loader.h"
#include "presentation/page.h"
#include "presentation/run.h"
#include "presentation/script.h"
#include "space_host.h"

namespace kn::bench {
namespace {

std::string ErrorText(const errors::RuntimeError& e, const std::filesystem::path& folder) {
  return "run-time error " + std::to_string(e.number()) + " with the pictures from " +
         folder.string() + " (give their folder with --pictures=DIR)";
}

void BM_IllustratedPage(benchmark::State& state, const std::filesystem::path& folder) {
  pc::Machine machine(pc::MachineConfig{.directory = folder});
  console::Console console(machine);
  pictures::PictureLoader loader(machine, console.end());
  const presentation::Script script{machine, console, loader};
  try {
    // What the title screen loads before the page is shown.
    for (const formats::PictureSlot& slot : formats::kPictureSlots) {
      loader.LoadImageFile(slot.file, slot.offset, pictures::kOffsetGiven);
    }
    StartCounting(machine);
    for (auto _ : state) presentation::IllustratedPage(script);
  } catch (const errors::RuntimeError& e) {
    state.SkipWithError(ErrorText(e, folder).c_str());
    return;
  }
  ReportAccesses(state, machine.vga().counters());
}

void BM_WholeRun(benchmark::State& state, const std::filesystem::path& folder,
                 hardware::Speed speed) {
  hardware::VgaCounters totals;
  double machine_seconds = 0;
  for (auto _ : state) {
    pc::Machine machine(pc::MachineConfig{.speed = speed, .directory = folder});
    SpaceHost host;
    machine.SetHost(&host);
    const uint8_t code = presentation::Run(machine);
    if (host.gave_up()) {
      state.SkipWithError("the run did not end: it still waited after the keys ran out");
      return;
    }
    if (code != 0) {
      state.SkipWithError(("the run ended with exit code " + std::to_string(code) +
                           " (are the pictures in " + folder.string() + "?)")
                              .c_str());
      return;
    }
    AddCounts(totals, machine.vga().counters());
    machine_seconds = hardware::ClocksToSeconds(machine.now());
  }
  ReportAccesses(state, totals);
  state.counters["machine_seconds"] = machine_seconds;
}

}  // namespace

void RegisterPresentationBenchmarks(const std::filesystem::path& folder) {
  benchmark::RegisterBenchmark("BM_IllustratedPage", BM_IllustratedPage, folder);
  benchmark::RegisterBenchmark("BM_WholeRun", BM_WholeRun, folder, hardware::Speed::Instant())
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WholeRunPeriod", BM_WholeRun, folder,
                               hardware::Speed::Reference())
      ->Unit(benchmark::kMillisecond);
}

}  // namespace kn::bench
