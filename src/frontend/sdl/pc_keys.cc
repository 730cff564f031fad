#include "frontend/sdl/pc_keys.h"

#include <cstdint>

namespace kn::frontend::sdl {
namespace {

inline constexpr uint8_t kGreyPrefix = 0xE0;
inline constexpr uint8_t kReleaseBit = 0x80;
inline constexpr uint8_t kLeftShiftCode = 0x2A;
inline constexpr uint8_t kRightShiftCode = 0x36;

enum class Kind : uint8_t {
  kPlain,        // one code
  kGrey,         // one code after E0h
  kShiftedGrey,  // a grey key that the keyboard wraps in its own Shift releases
  kPause,
  kPrintScreen,
};

struct Key {
  SDL_Scancode scancode;
  uint8_t code;
  Kind kind;
};

// Pause goes down and up in one burst and sends nothing when released;
// with Ctrl it is Break, the grey Scroll Lock.
inline constexpr uint8_t kPauseBytes[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
inline constexpr uint8_t kBreakCode = 0x46;
// Print Screen alone comes after a grey Shift press; with Shift or Ctrl
// held it is the bare grey code, and with Alt it is SysRq.
inline constexpr uint8_t kPrintScreenCode = 0x37;
inline constexpr uint8_t kSysRqCode = 0x54;

inline constexpr Key kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, Kind::kPlain},
    {SDL_SCANCODE_1, 0x02, Kind::kPlain},
    {SDL_SCANCODE_2, 0x03, Kind::kPlain},
    {SDL_SCANCODE_3, 0x04, Kind::kPlain},
    {SDL_SCANCODE_4, 0x05, Kind::kPlain},
    {SDL_SCANCODE_5, 0x06, Kind::kPlain},
    {SDL_SCANCODE_6, 0x07, Kind::kPlain},
    {SDL_SCANCODE_7, 0x08, Kind::kPlain},
    {SDL_SCANCODE_8, 0x09, Kind::kPlain},
    {SDL_SCANCODE_9, 0x0A, Kind::kPlain},
    {SDL_SCANCODE_0, 0x0B, Kind::kPlain},
    {SDL_SCANCODE_MINUS, 0x0C, Kind::kPlain},
    {SDL_SCANCODE_EQUALS, 0x0D, Kind::kPlain},
    {SDL_SCANCODE_BACKSPACE, 0x0E, Kind::kPlain},
    {SDL_SCANCODE_TAB, 0x0F, Kind::kPlain},
    {SDL_SCANCODE_Q, 0x10, Kind::kPlain},
    {SDL_SCANCODE_W, 0x11, Kind::kPlain},
    {SDL_SCANCODE_E, 0x12, Kind::kPlain},
    {SDL_SCANCODE_R, 0x13, Kind::kPlain},
    {SDL_SCANCODE_T, 0x14, Kind::kPlain},
    {SDL_SCANCODE_Y, 0x15, Kind::kPlain},
    {SDL_SCANCODE_U, 0x16, Kind::kPlain},
    {SDL_SCANCODE_I, 0x17, Kind::kPlain},
    {SDL_SCANCODE_O, 0x18, Kind::kPlain},
    {SDL_SCANCODE_P, 0x19, Kind::kPlain},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, Kind::kPlain},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, Kind::kPlain},
    {SDL_SCANCODE_RETURN, 0x1C, Kind::kPlain},
    {SDL_SCANCODE_LCTRL, 0x1D, Kind::kPlain},
    {SDL_SCANCODE_A, 0x1E, Kind::kPlain},
    {SDL_SCANCODE_S, 0x1F, Kind::kPlain},
    {SDL_SCANCODE_D, 0x20, Kind::kPlain},
    {SDL_SCANCODE_F, 0x21, Kind::kPlain},
    {SDL_SCANCODE_G, 0x22, Kind::kPlain},
    {SDL_SCANCODE_H, 0x23, Kind::kPlain},
    {SDL_SCANCODE_J, 0x24, Kind::kPlain},
    {SDL_SCANCODE_K, 0x25, Kind::kPlain},
    {SDL_SCANCODE_L, 0x26, Kind::kPlain},
    {SDL_SCANCODE_SEMICOLON, 0x27, Kind::kPlain},
    {SDL_SCANCODE_APOSTROPHE, 0x28, Kind::kPlain},
    {SDL_SCANCODE_GRAVE, 0x29, Kind::kPlain},
    {SDL_SCANCODE_LSHIFT, kLeftShiftCode, Kind::kPlain},
    {SDL_SCANCODE_BACKSLASH, 0x2B, Kind::kPlain},
    {SDL_SCANCODE_NONUSHASH, 0x2B, Kind::kPlain},  // the same key position
    {SDL_SCANCODE_Z, 0x2C, Kind::kPlain},
    {SDL_SCANCODE_X, 0x2D, Kind::kPlain},
    {SDL_SCANCODE_C, 0x2E, Kind::kPlain},
    {SDL_SCANCODE_V, 0x2F, Kind::kPlain},
    {SDL_SCANCODE_B, 0x30, Kind::kPlain},
    {SDL_SCANCODE_N, 0x31, Kind::kPlain},
    {SDL_SCANCODE_M, 0x32, Kind::kPlain},
    {SDL_SCANCODE_COMMA, 0x33, Kind::kPlain},
    {SDL_SCANCODE_PERIOD, 0x34, Kind::kPlain},
    {SDL_SCANCODE_SLASH, 0x35, Kind::kPlain},
    {SDL_SCANCODE_RSHIFT, kRightShiftCode, Kind::kPlain},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, Kind::kPlain},
    {SDL_SCANCODE_LALT, 0x38, Kind::kPlain},
    {SDL_SCANCODE_SPACE, 0x39, Kind::kPlain},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, Kind::kPlain},
    {SDL_SCANCODE_F1, 0x3B, Kind::kPlain},
    {SDL_SCANCODE_F2, 0x3C, Kind::kPlain},
    {SDL_SCANCODE_F3, 0x3D, Kind::kPlain},
    {SDL_SCANCODE_F4, 0x3E, Kind::kPlain},
    {SDL_SCANCODE_F5, 0x3F, Kind::kPlain},
    {SDL_SCANCODE_F6, 0x40, Kind::kPlain},
    {SDL_SCANCODE_F7, 0x41, Kind::kPlain},
    {SDL_SCANCODE_F8, 0x42, Kind::kPlain},
    {SDL_SCANCODE_F9, 0x43, Kind::kPlain},
    {SDL_SCANCODE_F10, 0x44, Kind::kPlain},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, Kind::kPlain},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, Kind::kPlain},
    {SDL_SCANCODE_KP_7, 0x47, Kind::kPlain},
    {SDL_SCANCODE_KP_8, 0x48, Kind::kPlain},
    {SDL_SCANCODE_KP_9, 0x49, Kind::kPlain},
    {SDL_SCANCODE_KP_MINUS, 0x4A, Kind::kPlain},
    {SDL_SCANCODE_KP_4, 0x4B, Kind::kPlain},
    {SDL_SCANCODE_KP_5, 0x4C, Kind::kPlain},
    {SDL_SCANCODE_KP_6, 0x4D, Kind::kPlain},
    {SDL_SCANCODE_KP_PLUS, 0x4E, Kind::kPlain},
    {SDL_SCANCODE_KP_1, 0x4F, Kind::kPlain},
    {SDL_SCANCODE_KP_2, 0x50, Kind::kPlain},
    {SDL_SCANCODE_KP_3, 0x51, Kind::kPlain},
    {SDL_SCANCODE_KP_0, 0x52, Kind::kPlain},
    {SDL_SCANCODE_KP_PERIOD, 0x53, Kind::kPlain},
    {SDL_SCANCODE_SYSREQ, kSysRqCode, Kind::kPlain},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, Kind::kPlain},
    {SDL_SCANCODE_F11, 0x57, Kind::kPlain},
    {SDL_SCANCODE_F12, 0x58, Kind::kPlain},
    {SDL_SCANCODE_KP_ENTER, 0x1C, Kind::kGrey},
    {SDL_SCANCODE_RCTRL, 0x1D, Kind::kGrey},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, Kind::kShiftedGrey},
    {SDL_SCANCODE_PRINTSCREEN, kPrintScreenCode, Kind::kPrintScreen},
    {SDL_SCANCODE_RALT, 0x38, Kind::kGrey},
    {SDL_SCANCODE_PAUSE, 0x45, Kind::kPause},
    {SDL_SCANCODE_HOME, 0x47, Kind::kShiftedGrey},
    {SDL_SCANCODE_UP, 0x48, Kind::kShiftedGrey},
    {SDL_SCANCODE_PAGEUP, 0x49, Kind::kShiftedGrey},
    {SDL_SCANCODE_LEFT, 0x4B, Kind::kShiftedGrey},
    {SDL_SCANCODE_RIGHT, 0x4D, Kind::kShiftedGrey},
    {SDL_SCANCODE_END, 0x4F, Kind::kShiftedGrey},
    {SDL_SCANCODE_DOWN, 0x50, Kind::kShiftedGrey},
    {SDL_SCANCODE_PAGEDOWN, 0x51, Kind::kShiftedGrey},
    {SDL_SCANCODE_INSERT, 0x52, Kind::kShiftedGrey},
    {SDL_SCANCODE_DELETE, 0x53, Kind::kShiftedGrey},
    {SDL_SCANCODE_LGUI, 0x5B, Kind::kGrey},
    {SDL_SCANCODE_RGUI, 0x5C, Kind::kGrey},
    {SDL_SCANCODE_APPLICATION, 0x5D, Kind::kGrey},
};

uint8_t Released(uint8_t code) {
  return static_cast<uint8_t>(code | kReleaseBit);
}

KeyStrokes Grey(uint8_t code) {
  return {{kGreyPrefix, code}, {kGreyPrefix, Released(code)}};
}

// With Shift held, the grey cursor block and keypad / arrive between a grey
// release and a grey press of each Shift held, so that a BIOS that knows no
// grey keys does not take them as shifted keypad keys.
KeyStrokes ShiftedGrey(uint8_t code, HeldModifiers held) {
  KeyStrokes strokes;
  const uint8_t shifts[] = {kLeftShiftCode, kRightShiftCode};
  const bool down[] = {held.left_shift, held.right_shift};
  for (int i = 0; i < 2; ++i) {
    if (down[i]) strokes.press.insert(strokes.press.end(), {kGreyPrefix, Released(shifts[i])});
  }
  strokes.press.insert(strokes.press.end(), {kGreyPrefix, code});
  strokes.release = {kGreyPrefix, Released(code)};
  for (int i = 1; i >= 0; --i) {
    if (down[i]) strokes.release.insert(strokes.release.end(), {kGreyPrefix, shifts[i]});
  }
  return strokes;
}

KeyStrokes PrintScreen(HeldModifiers held) {
  if (held.alt) return {{kSysRqCode}, {Released(kSysRqCode)}};
  if (held.ctrl || held.left_shift || held.right_shift) return Grey(kPrintScreenCode);
  return {{kGreyPrefix, kLeftShiftCode, kGreyPrefix, kPrintScreenCode},
          {kGreyPrefix, Released(kPrintScreenCode), kGreyPrefix, Released(kLeftShiftCode)}};
}

KeyStrokes Pause(HeldModifiers held) {
  if (held.ctrl) return {{kGreyPrefix, kBreakCode, kGreyPrefix, Released(kBreakCode)}, {}};
  return {{std::begin(kPauseBytes), std::end(kPauseBytes)}, {}};
}

}  // namespace

std::optional<KeyStrokes> StrokesOf(SDL_Scancode scancode, HeldModifiers held) {
  for (const Key& key : kKeys) {
    if (key.scancode != scancode) continue;
    switch (key.kind) {
      case Kind::kPlain:
        return KeyStrokes{{key.code}, {Released(key.code)}};
      case Kind::kGrey:
        return Grey(key.code);
      case Kind::kShiftedGrey:
        return ShiftedGrey(key.code, held);
      case Kind::kPause:
        return Pause(held);
      case Kind::kPrintScreen:
        return PrintScreen(held);
    }
  }
  return std::nullopt;
}

}  // namespace kn::frontend::sdl
