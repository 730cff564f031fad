#include "frontend/render/cp437.h"

namespace kn::frontend {

void AppendUtf8(char32_t code_point, std::string& out) {
  auto byte = [&out](uint32_t v) { out.push_back(static_cast<char>(v)); };
  uint32_t c = code_point;
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6);
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12);
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18);
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace kn::frontend
