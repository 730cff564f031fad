#include "frontend/key_names.h"

#include <algorithm>
#include <array>

namespace kn::frontend {
namespace {

inline constexpr uint8_t kGreyPrefix = 0xE0;
inline constexpr uint8_t kReleaseBit = 0x80;

enum class Kind : uint8_t {
  kPlain,      // one scan code
  kGrey,       // a scan code after E0h
  kCtrlBreak,  // left Ctrl held around the enhanced keyboard's Break
};

struct KeyName {
  std::string_view name;
  uint8_t scan;
  Kind kind;
};

inline constexpr uint8_t kCtrlScan = 0x1D;
inline constexpr uint8_t kBreakScan = 0x46;

inline constexpr KeyName kKeys[] = {
    {"Esc", 0x01, Kind::kPlain},
    {"Enter", 0x1C, Kind::kPlain},
    {"Space", 0x39, Kind::kPlain},
    {"Tab", 0x0F, Kind::kPlain},
    {"Backspace", 0x0E, Kind::kPlain},
    {"A", 0x1E, Kind::kPlain},
    {"B", 0x30, Kind::kPlain},
    {"C", 0x2E, Kind::kPlain},
    {"D", 0x20, Kind::kPlain},
    {"E", 0x12, Kind::kPlain},
    {"F", 0x21, Kind::kPlain},
    {"G", 0x22, Kind::kPlain},
    {"H", 0x23, Kind::kPlain},
    {"I", 0x17, Kind::kPlain},
    {"J", 0x24, Kind::kPlain},
    {"K", 0x25, Kind::kPlain},
    {"L", 0x26, Kind::kPlain},
    {"M", 0x32, Kind::kPlain},
    {"N", 0x31, Kind::kPlain},
    {"O", 0x18, Kind::kPlain},
    {"P", 0x19, Kind::kPlain},
    {"Q", 0x10, Kind::kPlain},
    {"R", 0x13, Kind::kPlain},
    {"S", 0x1F, Kind::kPlain},
    {"T", 0x14, Kind::kPlain},
    {"U", 0x16, Kind::kPlain},
    {"V", 0x2F, Kind::kPlain},
    {"W", 0x11, Kind::kPlain},
    {"X", 0x2D, Kind::kPlain},
    {"Y", 0x15, Kind::kPlain},
    {"Z", 0x2C, Kind::kPlain},
    {"0", 0x0B, Kind::kPlain},
    {"1", 0x02, Kind::kPlain},
    {"2", 0x03, Kind::kPlain},
    {"3", 0x04, Kind::kPlain},
    {"4", 0x05, Kind::kPlain},
    {"5", 0x06, Kind::kPlain},
    {"6", 0x07, Kind::kPlain},
    {"7", 0x08, Kind::kPlain},
    {"8", 0x09, Kind::kPlain},
    {"9", 0x0A, Kind::kPlain},
    {"F1", 0x3B, Kind::kPlain},
    {"F2", 0x3C, Kind::kPlain},
    {"F3", 0x3D, Kind::kPlain},
    {"F4", 0x3E, Kind::kPlain},
    {"F5", 0x3F, Kind::kPlain},
    {"F6", 0x40, Kind::kPlain},
    {"F7", 0x41, Kind::kPlain},
    {"F8", 0x42, Kind::kPlain},
    {"F9", 0x43, Kind::kPlain},
    {"F10", 0x44, Kind::kPlain},
    {"F11", 0x57, Kind::kPlain},
    {"F12", 0x58, Kind::kPlain},
    {"Up", 0x48, Kind::kGrey},
    {"Down", 0x50, Kind::kGrey},
    {"Left", 0x4B, Kind::kGrey},
    {"Right", 0x4D, Kind::kGrey},
    {"Home", 0x47, Kind::kGrey},
    {"End", 0x4F, Kind::kGrey},
    {"PgUp", 0x49, Kind::kGrey},
    {"PgDn", 0x51, Kind::kGrey},
    {"Ins", 0x52, Kind::kGrey},
    {"Del", 0x53, Kind::kGrey},
    {"LShift", 0x2A, Kind::kPlain},
    {"RShift", 0x36, Kind::kPlain},
    {"LCtrl", kCtrlScan, Kind::kPlain},
    {"RCtrl", kCtrlScan, Kind::kGrey},
    {"LAlt", 0x38, Kind::kPlain},
    {"RAlt", 0x38, Kind::kGrey},
    {"CapsLock", 0x3A, Kind::kPlain},
    {"NumLock", 0x45, Kind::kPlain},
    {"ScrollLock", 0x46, Kind::kPlain},
    {"CtrlBreak", kBreakScan, Kind::kCtrlBreak},
};

// Error messages quote at most this much of an entry.
inline constexpr size_t kMaxQuoted = 40;

uint8_t Released(uint8_t scan) {
  return static_cast<uint8_t>(scan | kReleaseBit);
}

KeyStrokes StrokesOf(const KeyName& key) {
  switch (key.kind) {
    case Kind::kPlain:
      return {{key.scan}, {Released(key.scan)}};
    case Kind::kGrey:
      return {{kGreyPrefix, key.scan}, {kGreyPrefix, Released(key.scan)}};
    case Kind::kCtrlBreak:
      break;
  }
  // Break sends its make and break codes together, as the key goes down.
  return {{kCtrlScan, kGreyPrefix, key.scan, kGreyPrefix, Released(key.scan)},
          {Released(kCtrlScan)}};
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

const KeyName* Lookup(std::string_view name) {
  for (const KeyName& key : kKeys) {
    if (SameName(key.name, name)) return &key;
  }
  return nullptr;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Text from the list, printable and short enough for a one-line message.
std::string Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < kMaxQuoted; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  if (text.size() > kMaxQuoted) out += "...";
  return out + "'";
}

[[noreturn]] void Fail(size_t index, std::string_view entry, const std::string& what) {
  throw KeyListError("key list entry " + std::to_string(index) + " " + Quote(entry) + ": " + what);
}

uint64_t ParseTick(size_t index, std::string_view entry, std::string_view text) {
  if (text.empty()) Fail(index, entry, "missing tick after '@'");
  if (text.front() == '-') Fail(index, entry, "negative tick " + Quote(text));
  uint64_t tick = 0;
  for (char c : text) {
    if (!IsDigit(c)) Fail(index, entry, "bad tick " + Quote(text) + ", expected a whole number");
    tick = tick * 10 + static_cast<uint64_t>(c - '0');
    if (tick > kMaxKeyTick) {
      Fail(index, entry, "tick too large, at most " + std::to_string(kMaxKeyTick) + " (a day)");
    }
  }
  return tick;
}

ScriptedKey ParseEntry(size_t index, std::string_view entry) {
  ScriptedKey key;
  std::string_view rest = entry;
  if (rest.front() == '@') {
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) Fail(index, entry, "expected '@TICK:NAME'");
    key.at_tick = ParseTick(index, entry, rest.substr(1, colon - 1));
    rest.remove_prefix(colon + 1);
  }
  size_t name_length = std::find_if_not(rest.begin(), rest.end(), IsNameChar) - rest.begin();
  std::string_view name = rest.substr(0, name_length);
  std::string_view garbage = rest.substr(name_length);
  if (name.empty()) Fail(index, entry, "missing key name");
  const KeyName* found = Lookup(name);
  if (found == nullptr) Fail(index, entry, "unknown key name " + Quote(name));
  if (!garbage.empty()) Fail(index, entry, "unexpected " + Quote(garbage) + " after the key name");
  key.name = found->name;
  key.bytes = StrokesOf(*found).PressAndRelease();
  return key;
}

}  // namespace

std::vector<uint8_t> KeyStrokes::PressAndRelease() const {
  std::vector<uint8_t> bytes = press;
  bytes.insert(bytes.end(), release.begin(), release.end());
  return bytes;
}

std::optional<KeyStrokes> FindKey(std::string_view name) {
  const KeyName* key = Lookup(name);
  if (key == nullptr) return std::nullopt;
  return StrokesOf(*key);
}

std::vector<std::string_view> KeyNames() {
  std::vector<std::string_view> names;
  for (const KeyName& key : kKeys) names.push_back(key.name);
  return names;
}

std::vector<ScriptedKey> ParseKeyList(std::string_view list) {
  std::vector<ScriptedKey> keys;
  if (Trim(list).empty()) return keys;
  size_t index = 0;
  for (;;) {
    size_t comma = list.find(',');
    std::string_view entry = Trim(list.substr(0, comma));
    ++index;
    if (index > kMaxScriptedKeys) {
      throw KeyListError("key list too long: at most " + std::to_string(kMaxScriptedKeys) +
                         " entries");
    }
    if (entry.empty()) throw KeyListError("key list entry " + std::to_string(index) + " is empty");
    keys.push_back(ParseEntry(index, entry));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return keys;
}

}  // namespace kn::frontend
