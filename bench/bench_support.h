// What the benchmarks share: a machine in the planar mode, the access
// counts reported beside the time, a picture record of known size, and the
// whole presentation run headless.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "frontend/run/run_listener.h"
#include "hardware/clock.h"
#include "pc/machine.h"
#include "pictures/picture_array.h"

namespace kn::bench {

// A machine that has just switched to mode 12h: default registers, blank
// planes. Held by pointer: the machine is large and not movable.
std::unique_ptr<pc::Machine> PlanarMachine(const std::filesystem::path& directory = ".");

// Clears the machine's access counts; the benchmark loop follows.
void StartCounting(pc::Machine& machine);

// The video-memory reads and writes and the port writes of the whole loop
// (the machine's counts since StartCounting), as counts per iteration.
void ReportAccesses(benchmark::State& state, const hardware::VgaCounters& totals);

// Adds one machine's counts to a running total.
void AddCounts(hardware::VgaCounters& total, const hardware::VgaCounters& counts);

// An ImageRecord of `width` x `height` pixels of mixed colours in `array`.
// Throws std::invalid_argument when the array cannot hold it.
void WriteImageRecord(pc::Machine& machine, const pictures::PictureArray& array, int16_t width,
                      int16_t height);

// The presentation as a headless run without keys plays it: the pictures
// from `folder`, the machine at `speed`, `listeners` looking on. Its exit
// code (see frontend::RunDriver::Run).
int RunPresentationHeadless(const std::filesystem::path& folder, hardware::Speed speed,
                            std::unique_ptr<frontend::RunListeners> listeners);

}  // namespace kn::bench
