// Placeholder translation (letters, Esc, Enter, Space); replaced by the full
// US table.
#include "platform/keyboard_layout.h"

#include <array>

namespace kn::platform {

KeyTranslation TranslateScanCode(uint8_t byte, KeyboardState& state) {
  (void)state;
  if (byte & 0x80) return {};
  switch (byte) {
    case 0x01: return {0x011B};
    case 0x1C: return {0x1C0D};
    case 0x39: return {0x3920};
    default: return {};
  }
}

}  // namespace kn::platform
