#include "bench_support.h"

#include <stdexcept>

#include "firmware/bios_video.h"
#include "formats/picture_format.h"
#include "frontend/headless/virtual_host.h"
#include "frontend/keys/key_script.h"
#include "frontend/run/run_driver.h"
#include "presentation/run.h"

namespace kn::bench {

std::unique_ptr<pc::Machine> PlanarMachine(const std::filesystem::path& directory) {
  pc::MachineConfig config;
  config.directory = directory;
  auto machine = std::make_unique<pc::Machine>(config);
  machine->video().SetMode(firmware::kBiosModePlanar);
  return machine;
}

void StartCounting(pc::Machine& machine) {
  machine.vga().ResetCounters();
}

void ReportAccesses(benchmark::State& state, const hardware::VgaCounters& totals) {
  auto per_iteration = [](uint64_t total) {
    return benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
  };
  state.counters["vram_reads"] = per_iteration(totals.reads);
  state.counters["vram_writes"] = per_iteration(totals.writes);
  state.counters["port_writes"] = per_iteration(totals.port_writes);
}

void AddCounts(hardware::VgaCounters& total, const hardware::VgaCounters& counts) {
  total.reads += counts.reads;
  total.writes += counts.writes;
  total.port_writes += counts.port_writes;
}

void WriteImageRecord(pc::Machine& machine, const pictures::PictureArray& array, int16_t width,
                      int16_t height) {
  if (formats::ImageRecordSize(width, height) > array.capacity_bytes) {
    throw std::invalid_argument("the picture array is too small for the record");
  }
  hardware::Memory& memory = machine.memory();
  const uint32_t base = array.address().Linear();
  memory.Write16(base, static_cast<uint16_t>(width));
  memory.Write16(base + 2, static_cast<uint16_t>(height));
  const int row_bytes = formats::PlaneRowBytes(width);
  const int data_bytes = formats::kPlaneCount * height * row_bytes;
  // Any byte pattern costs the blit the same; this one varies every plane.
  for (int i = 0; i < data_bytes; ++i) {
    memory.Write8(base + formats::kImageRecordHeaderSize + static_cast<uint32_t>(i),
                  static_cast<uint8_t>(i * 37 + (i >> 8)));
  }
}

int RunPresentationHeadless(const std::filesystem::path& folder, hardware::Speed speed,
                            std::unique_ptr<frontend::RunListeners> listeners) {
  frontend::RunSettings settings;
  settings.machine.directory = folder;
  settings.machine.speed = speed;
  frontend::RunDriver driver(settings, std::move(listeners));
  frontend::VirtualHost host(driver, frontend::KeyScript(std::nullopt));
  return driver.Run(host, presentation::Run);
}

}  // namespace kn::bench
