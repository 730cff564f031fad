// One JSON object on one line, keys in the order they are added, and the
// number formats of the event log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hardware/clock.h"

namespace kn::frontend {

class JsonLine {
 public:
  JsonLine& Number(std::string_view key, int64_t value);
  // `text` must already be a JSON number.
  JsonLine& RawNumber(std::string_view key, std::string_view text);
  JsonLine& String(std::string_view key, std::string_view value);
  std::string str() const { return text_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string text_ = "{";
};

// `scaled` / 10^decimals with exactly `decimals` digits after the point.
std::string FixedDecimal(uint64_t scaled, int decimals);
// Machine time in BIOS ticks (65,536 clocks), rounded to 3 decimals, with
// trailing zeros dropped: 0, 12.5, 3.142.
std::string FormatTicks(hardware::MachineTime time);
// The speaker's frequency for a channel 2 count, 2 decimals: 220.02.
std::string FormatHertz(uint32_t divisor);
// A length in clocks as milliseconds, 1 decimal: 56.6.
std::string FormatMilliseconds(hardware::MachineTime clocks);

}  // namespace kn::frontend
