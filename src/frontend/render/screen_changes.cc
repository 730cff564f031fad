#include "frontend/render/screen_changes.h"

#include "frontend/render/render.h"

namespace kn::frontend {

bool ScreenChanges::Moved(const pc::Machine& machine) const {
  const hardware::Vga& vga = machine.vga();
  return !looked_ || vga.display_mode() != mode_ || DisplayStart(machine.vga()) != start_;
}

bool ScreenChanges::Pending(const pc::Machine& machine) const {
  return Moved(machine) || machine.vga().changes().last() > generation_;
}

hardware::ScanLines ScreenChanges::Take(const pc::Machine& machine) {
  const hardware::Vga& vga = machine.vga();
  hardware::ScanLines lines;
  if (Moved(machine)) {
    for (int y = 0; y < vga.scan_lines(); ++y) lines.set(static_cast<size_t>(y));
  } else {
    lines = vga.ChangedScanLines(generation_, start_);
  }
  looked_ = true;
  generation_ = vga.generation();
  mode_ = vga.display_mode();
  start_ = DisplayStart(machine.vga());
  return lines;
}

}  // namespace kn::frontend
