#include "firmware/bios_keyboard.h"

#include "firmware/bios_data_area.h"
#include "firmware/keyboard_layout.h"
#include "firmware/service_costs.h"
#include "hardware/ports.h"

namespace kn::firmware {
namespace {

inline constexpr uint8_t kBreakBit = 0x80;
inline constexpr uint8_t kLastClassicScanCode = 0x84;  // F11, F12 and later are enhanced-only
inline constexpr uint8_t kGreyKeyCharacter = 0xE0;

}  // namespace

BiosKeyboard::BiosKeyboard(hardware::Board& board) : board_(board), bda_(board.memory()) {}

void BiosKeyboard::PowerOn() {
  bda_.Set(bda::kKeyboardHead, bda::kKeyboardBuffer);
  bda_.Set(bda::kKeyboardTail, bda::kKeyboardBuffer);
  bda_.Set(bda::kKeyboardFlags, 0);
  bda_.Set(bda::kKeyboardFlags2, 0);
  bda_.Set(bda::kKeyboardStatus, kbstatus::kEnhanced);
  bda_.Set(bda::kBreakFlag, 0);
  board_.memory().Write8(kModelByte, kModelAt);
  board_.SetVector(kKeyboardVector, board_.InstallHandler([this] { HandleInterrupt(); }));
  board_.SetVector(kCtrlBreakVector, board_.InstallHandler([] {}));
}

std::optional<uint16_t> BiosKeyboard::Peek() {
  uint16_t head = bda_.Get(bda::kKeyboardHead);
  if (head == bda_.Get(bda::kKeyboardTail)) return std::nullopt;
  return bda_.Get(bda::KeyboardSlot(head));
}

void BiosKeyboard::Pop() {
  uint16_t head = bda_.Get(bda::kKeyboardHead) + 2;
  if (head >= bda::kKeyboardBufferEnd) head = bda::kKeyboardBuffer;
  bda_.Set(bda::kKeyboardHead, head);
  ++keys_taken_;
}

void BiosKeyboard::Push(uint16_t word) {
  uint16_t tail = bda_.Get(bda::kKeyboardTail);
  uint16_t next = tail + 2;
  if (next >= bda::kKeyboardBufferEnd) next = bda::kKeyboardBuffer;
  if (next == bda_.Get(bda::kKeyboardHead)) return;  // full: the key is lost
  bda_.Set(bda::KeyboardSlot(tail), word);
  bda_.Set(bda::kKeyboardTail, next);
}

void BiosKeyboard::Flush() {
  keys_taken_ += static_cast<uint64_t>(waiting());
  bda_.Set(bda::kKeyboardHead, bda_.Get(bda::kKeyboardTail));
}

int BiosKeyboard::waiting() const {
  int head = bda_.Get(bda::kKeyboardHead);
  int tail = bda_.Get(bda::kKeyboardTail);
  int size = bda::kKeyboardBufferEnd - bda::kKeyboardBuffer;
  return ((tail - head + size) % size) / 2;
}

// The classic functions know only the keys of the 84-key keyboard: grey
// keys come as plain extended keys, keys the old keyboard lacks are dropped.
std::optional<uint16_t> BiosKeyboard::ForFunction(uint16_t word, bool enhanced) {
  if (enhanced) return word;
  auto scan = static_cast<uint8_t>(word >> 8);
  auto character = static_cast<uint8_t>(word);
  // Keypad Enter and keypad / come as the main keys.
  if (scan == kGreyKeyCharacter) {
    return static_cast<uint16_t>(((character == '/' ? 0x35 : 0x1C) << 8) | character);
  }
  if (scan > kLastClassicScanCode) return std::nullopt;
  if (character == kGreyKeyCharacter && scan != 0) return static_cast<uint16_t>(scan << 8);
  return word;
}

// A look for a key is no activity of the program: a loop of them is a wait.
std::optional<uint16_t> BiosKeyboard::CheckKey(bool enhanced) {
  board_.Spend(cost::kBiosCall + cost::kCheckKey);
  board_.Wait(hardware::WaitKind::kKeyPoll);
  while (std::optional<uint16_t> word = Peek()) {
    if (std::optional<uint16_t> key = ForFunction(*word, enhanced)) return key;
    Pop();
  }
  return std::nullopt;
}

uint16_t BiosKeyboard::ReadKey(bool enhanced) {
  board_.Spend(cost::kBiosCall + cost::kReadKey);
  for (;;) {
    while (std::optional<uint16_t> word = Peek()) {
      Pop();
      if (std::optional<uint16_t> key = ForFunction(*word, enhanced)) return *key;
    }
    board_.Wait(hardware::WaitKind::kKey);
  }
}

void BiosKeyboard::HandleInterrupt() {
  board_.Spend(cost::kKeyboardHandler);
  uint8_t byte = board_.In8(hardware::ports::kKeyboardData);
  KeyboardState state{bda_.Get(bda::kKeyboardFlags), bda_.Get(bda::kKeyboardFlags2),
                      bda_.Get(bda::kKeyboardStatus)};
  KeyTranslation result = TranslateScanCode(byte, state);
  bda_.Set(bda::kKeyboardFlags, state.flags);
  bda_.Set(bda::kKeyboardFlags2, state.flags2);
  bda_.Set(bda::kKeyboardStatus, state.status);
  if (result.ctrl_break) {
    bda_.Set(bda::kBreakFlag, kBreakBit);
    Flush();
    board_.Interrupt(kCtrlBreakVector);
  }
  if (result.word) Push(*result.word);
  board_.Out8(hardware::ports::kPicCommand, hardware::ports::kNonSpecificEoi);
}

}  // namespace kn::firmware
