/*
 * Builds a JSON object by appending to one string, and formats machine quantities as decimals
 * using integer arithmetic only. Each adder writes the comma and key through Key and then its
 * value, returning the object so that calls chain. The closing brace is left to str(), so fields
 * can still be added after it was called. The formatters scale a value up to an integer, round it
 * once and let FixedDecimal place the point.
 */
#include "frontend/record/json_line.h"

#include <cstdio>

namespace kn::frontend {
namespace {

void AppendEscaped(std::string_view value, std::string& out) {
  out.push_back('"');
  for (char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
        // taken for control characters, but here they pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// Rounds numerator / denominator to the nearest integer, halves up.
uint64_t RoundedQuotient(uint64_t numerator, uint64_t denominator) {
  // 7 / 2 gives (7 + 1) / 2 = 4. The denominator must not be 0.
  return (numerator + denominator / 2) / denominator;
}

}  // namespace

void JsonLine::Key(std::string_view key) {
  // The text starts as a lone brace, so a longer one already has a member to separate from.
  if (text_.size() > 1) text_.push_back(',');
  AppendEscaped(key, text_);
  text_.push_back(':');
}

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::RawNumber(std::string_view key, std::string_view text) {
  Key(key);
  text_ += text;
  return *this;
}

JsonLine& JsonLine::String(std::string_view key, std::string_view value) {
  Key(key);
  AppendEscaped(value, text_);
  return *this;
}

std::string FixedDecimal(uint64_t scaled, int decimals) {
  uint64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  std::string out = std::to_string(scaled / unit);
  if (decimals > 0) {
    // The remainder loses its leading zeros and is padded back: 1205 with 2 decimals has remainder
    // 5, which becomes "05", giving 12.05.
    std::string fraction = std::to_string(scaled % unit);
    out += '.' + std::string(decimals - fraction.size(), '0') + fraction;
  }
  return out;
}

std::string FormatTicks(hardware::MachineTime time) {
  // Whole ticks and the thousandths of the rest, apart, so nothing overflows.
  uint64_t whole = time / hardware::kClocksPerTick;
  // This can round up to 1000: 65,535 clocks give 0 whole ticks and 1000 thousandths, and the sum
  // below carries that into "1".
  uint64_t thousandths =
      RoundedQuotient((time % hardware::kClocksPerTick) * 1000, hardware::kClocksPerTick);
  std::string out = FixedDecimal(whole * 1000 + thousandths, 3);
  while (out.back() == '0') out.pop_back();
  // The point stops the loop above, so zeros of the whole part survive: "10.000" becomes "10." and
  // then "10".
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string FormatHertz(uint32_t divisor) {
  // Guards the division below.
  if (divisor == 0) return "0.00";
  return FixedDecimal(RoundedQuotient(uint64_t{hardware::kPitHz} * 100, divisor), 2);
}

std::string FormatMilliseconds(hardware::MachineTime clocks) {
  // A thousand milliseconds to the second, times ten for the one decimal: a quotient of 566 prints
  // as 56.6.
  return FixedDecimal(RoundedQuotient(clocks * 10'000, hardware::kPitHz), 1);
}

}  // namespace kn::frontend
