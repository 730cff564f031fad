#include "files/printable.h"

#include <cstddef>
#include <cstdint>

namespace kn::files {
namespace {

inline constexpr char kHex[] = "0123456789ABCDEF";
inline constexpr uint32_t kFirstC1 = 0x80;
inline constexpr uint32_t kLastC1 = 0x9F;
inline constexpr uint32_t kDelete = 0x7F;

// The length of the valid UTF-8 character at the start of `text` and its
// code point; 0 when the first byte starts none (a stray continuation byte,
// an overlong form, a surrogate, beyond U+10FFFF, or cut short).
struct Character {
  size_t length = 0;
  uint32_t code = 0;
};

// The lead bytes of the characters of two, three and four bytes: the bits
// that tell the length, the bits of the code point they carry, and the
// smallest code point that needs that length (a smaller one is overlong).
struct LeadByte {
  uint8_t mask;
  uint8_t value;
  size_t length;
  uint32_t smallest;
};
inline constexpr LeadByte kLeadBytes[] = {
    {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
inline constexpr uint32_t kLastCodePoint = 0x10FFFF;
inline constexpr uint32_t kFirstSurrogate = 0xD800;
inline constexpr uint32_t kLastSurrogate = 0xDFFF;

Character Decode(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  if (byte(0) < 0x80) return {1, byte(0)};
  for (const LeadByte& lead : kLeadBytes) {
    if ((byte(0) & lead.mask) != lead.value) continue;
    if (text.size() < lead.length) return {};
    uint32_t code = byte(0) & static_cast<uint8_t>(~lead.mask);
    for (size_t i = 1; i < lead.length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return {};
      code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < lead.smallest || code > kLastCodePoint ||
        (code >= kFirstSurrogate && code <= kLastSurrogate)) {
      return {};
    }
    return {lead.length, code};
  }
  return {};
}

bool IsControl(uint32_t code) {
  return code < 0x20 || code == kDelete || (code >= kFirstC1 && code <= kLastC1);
}

void AppendEscaped(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Character c = Decode(text);
    if (c.length == 0) {
      AppendEscaped(text.substr(0, 1), out);
      text.remove_prefix(1);
      continue;
    }
    if (IsControl(c.code)) {
      AppendEscaped(text.substr(0, c.length), out);
    } else {
      out += text.substr(0, c.length);
    }
    text.remove_prefix(c.length);
  }
  return out;
}

}  // namespace kn::files
