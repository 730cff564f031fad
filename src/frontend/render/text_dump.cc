#include "frontend/render/text_dump.h"

#include "frontend/render/cp437.h"
#include "frontend/render/render.h"

namespace kn::frontend {

uint8_t TextCodeAt(const pc::Machine& machine, int row, int column) {
  const int offset = (TextPageStart(machine.vga()) + (row * kTextColumns + column) * 2) &
                     (hardware::kTextMemorySize - 1);
  return machine.vga().text_memory()[offset];
}

std::string TextDump(const pc::Machine& machine) {
  std::string out;
  out.reserve(kTextRows * (kTextColumns + 1));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      AppendUtf8(kCp437ToUnicode[TextCodeAt(machine, row, column)], out);
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace kn::frontend
