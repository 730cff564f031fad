#include "frontend/render/text_dump.h"

#include "frontend/render/cp437.h"
#include "frontend/render/render.h"

namespace kn::frontend {

std::string TextDump(const pc::Machine& machine) {
  const auto& text = machine.vga().text_memory();
  uint16_t page_start = TextPageStart(machine.vga());
  std::string out;
  out.reserve(kTextRows * (kTextColumns + 1));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      int offset =
          (page_start + (row * kTextColumns + column) * 2) & (hardware::kTextMemorySize - 1);
      AppendUtf8(kCp437ToUnicode[text[offset]], out);
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace kn::frontend
