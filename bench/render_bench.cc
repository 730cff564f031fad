// The conversion of what the VGA shows into an RGBA frame: the planar page
// as 640x480, the text screen as 720x400. Both only peek at the machine, so
// their access counts stay at zero.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "firmware/bios_video.h"
#include "frontend/render/render.h"

namespace kn::bench {
namespace {

// The renderer's cost does not depend on what the screen shows; a pattern
// that changes every byte keeps the frame from being trivially uniform.
void FillPlanes(hardware::Vga& vga) {
  uint32_t state = 1;
  for (int offset = 0; offset < hardware::kPlaneSize; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      state = state * 1664525u + 1013904223u;
      vga.PokePlane(plane, static_cast<uint16_t>(offset), static_cast<uint8_t>(state >> 24));
    }
  }
}

// Every cell a different character and attribute.
void FillText(hardware::Vga& vga) {
  for (uint16_t cell = 0; cell < frontend::kTextColumns * frontend::kTextRows; ++cell) {
    vga.WriteText(static_cast<uint16_t>(2 * cell), static_cast<uint8_t>(cell));
    vga.WriteText(static_cast<uint16_t>(2 * cell + 1), static_cast<uint8_t>(cell * 7 + 1));
  }
}

void RenderLoop(benchmark::State& state, pc::Machine& machine) {
  const frontend::ScreenSize size = frontend::ScreenSizeOf(machine.vga());
  std::vector<frontend::Rgba> frame(static_cast<size_t>(size.pixels()));
  StartCounting(machine);
  for (auto _ : state) {
    frontend::RenderRgba(machine, frame);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  ReportAccesses(state, machine.vga().counters());
  const auto frame_bytes = static_cast<int64_t>(frame.size() * sizeof(frontend::Rgba));
  state.SetBytesProcessed(state.iterations() * frame_bytes);
  state.counters["pixels"] = static_cast<double>(size.pixels());
}

void BM_RenderPlanarRgba(benchmark::State& state) {
  auto machine = PlanarMachine();
  FillPlanes(machine->vga());
  RenderLoop(state, *machine);
}
BENCHMARK(BM_RenderPlanarRgba)->Unit(benchmark::kMicrosecond);

void BM_RenderTextRgba(benchmark::State& state) {
  pc::Machine machine;
  machine.video().SetMode(firmware::kBiosModeText);
  FillText(machine.vga());
  RenderLoop(state, machine);
}
BENCHMARK(BM_RenderTextRgba)->Unit(benchmark::kMicrosecond);

// The floor under the planar conversion: storing the same 1.2 MB frame of
// one colour, with no conversion at all.
void BM_FrameStoreOnly(benchmark::State& state) {
  std::vector<frontend::Rgba> frame(frontend::kPlanarWidth * frontend::kPlanarHeight);
  frontend::Rgba colour = 0xFF000000u;
  for (auto _ : state) {
    std::fill(frame.begin(), frame.end(), ++colour);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(frame.size() * sizeof(frontend::Rgba)));
}
BENCHMARK(BM_FrameStoreOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kn::bench
