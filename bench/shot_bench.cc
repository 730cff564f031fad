// The encoding of the shots of a whole run (the title screen, the page
// twice, the screen left at the end) as PNG files in memory: as the shots
// are written, 4-bit palette PNGs at each zlib level worth comparing, and
// beside them the 24-bit RGB PNGs at libpng's default level that they
// replaced.
#include "shot_bench.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "frontend/render/render.h"
#include "png/palette_png.h"

namespace kn::bench {
namespace {

struct Screen {
  frontend::ScreenSize size;
  std::vector<uint8_t> numbers;
  frontend::ShownColours colours;
  std::vector<formats::Rgb8> rgb;
};

// Keeps the screen at every wait for a key and at the exit, as the shots do.
class ScreenKeeper : public frontend::RunListener {
 public:
  explicit ScreenKeeper(std::vector<Screen>& screens) : screens_(screens) {}
  void OnKeyWait(const pc::Machine& machine) override { Keep(machine); }
  void OnExit(const pc::Machine& machine, int /*code*/) override { Keep(machine); }

 private:
  void Keep(const pc::Machine& machine) {
    Screen screen;
    screen.size = frontend::ScreenSizeOf(machine.vga());
    screen.numbers.resize(static_cast<size_t>(screen.size.pixels()));
    screen.rgb.resize(static_cast<size_t>(screen.size.pixels()));
    frontend::RenderColourNumbers(machine, screen.numbers);
    frontend::RenderRgb(machine, screen.rgb);
    screen.colours = frontend::ShownColoursOf(machine.vga());
    screens_.push_back(std::move(screen));
  }
  std::vector<Screen>& screens_;
};

std::vector<Screen> ScreensOfARun(const std::filesystem::path& folder) {
  std::vector<Screen> screens;
  auto listeners = std::make_unique<frontend::RunListeners>();
  listeners->Add(std::make_unique<ScreenKeeper>(screens));
  if (RunPresentationHeadless(folder, hardware::Speed::Instant(), std::move(listeners)) != 0) {
    screens.clear();
  }
  return screens;
}

void BM_ShotsPalettePng(benchmark::State& state, const std::filesystem::path& folder) {
  const std::vector<Screen> screens = ScreensOfARun(folder);
  if (screens.empty()) {
    state.SkipWithError(
        ("the run did not end well (are the pictures in " + folder.string() + "?)").c_str());
    return;
  }
  const int level = static_cast<int>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const Screen& s : screens) {
      bytes +=
          png::EncodePalettePng({s.size.width, s.size.height, s.numbers, s.colours}, level).size();
    }
  }
  state.counters["shots"] = static_cast<double>(screens.size());
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_ShotsRgbPng(benchmark::State& state, const std::filesystem::path& folder) {
  const std::vector<Screen> screens = ScreensOfARun(folder);
  if (screens.empty()) {
    state.SkipWithError(
        ("the run did not end well (are the pictures in " + folder.string() + "?)").c_str());
    return;
  }
  size_t bytes = 0;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    bytes = 0;
    for (const Screen& s : screens) {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      image.width = static_cast<png_uint_32>(s.size.width);
      image.height = static_cast<png_uint_32>(s.size.height);
      image.format = PNG_FORMAT_RGB;
      // Room for the pixels unpacked and more: one encoding, never a retry.
      out.resize(s.rgb.size() * 2 + 4096);
      png_alloc_size_t size = out.size();
      if (!png_image_write_to_memory(&image, out.data(), &size, 0, s.rgb.data(), 0, nullptr)) {
        state.SkipWithError(image.message);
        return;
      }
      bytes += size;
    }
  }
  state.counters["shots"] = static_cast<double>(screens.size());
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

}  // namespace

void RegisterShotBenchmarks(const std::filesystem::path& folder) {
  benchmark::RegisterBenchmark("BM_ShotsPalettePng", BM_ShotsPalettePng, folder)
      ->ArgName("level")
      ->Arg(1)
      ->Arg(3)
      ->Arg(4)
      ->Arg(6)
      ->Arg(9)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ShotsRgbPng", BM_ShotsRgbPng, folder)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace kn::bench
