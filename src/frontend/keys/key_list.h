// The key list of a key script (--keys): keys of the PC key table by name,
// each typed at the program's next wait for a key or at a machine time
// given in ticks, to the timer clock (@12.5:NAME); at a time a key may
// also go down (@T:+NAME) and come up (@T:-NAME) by itself, so that a
// list can say exactly what a person typed in a window (--record-keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/bios_data_area.h"
#include "frontend/keys/key_motion.h"
#include "frontend/keys/pc_keys.h"
#include "hardware/clock.h"

namespace kn::frontend {

// One entry of a key list.
struct ScriptedKey {
  std::string name;  // in the spelling of the table
  const PcKey* key = nullptr;
  KeyMotion motion = KeyMotion::kTap;  // kTap, or with a time kDown or kUp
  std::vector<uint8_t> bytes;          // kTap's: press, then release
  // Machine time in timer clocks; none: typed at the program's next wait
  // for a key.
  std::optional<hardware::MachineTime> at;
};

class KeyListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxScriptedKeys = 10'000;
inline constexpr uint64_t kMaxKeyTick = firmware::kTicksPerDay;  // one day of BIOS ticks
inline constexpr hardware::MachineTime kMaxKeyTime =
    hardware::MachineTime{kMaxKeyTick} * hardware::kClocksPerTick;
// A tick's fraction is read to this many decimals (more than a timer clock
// needs: 5 tell every clock apart) and rounded to the nearest clock.
inline constexpr int kMaxTickDecimals = 9;

// Parses "NAME,@TICK:NAME,@TICK:+NAME,@TICK:-NAME,...": a plain NAME is
// pressed and released when the program next waits for a key, @TICK:NAME
// at that machine time after the start, in BIOS ticks (a decimal such as
// 36 or 36.25, rounded to the timer clock); +NAME there only presses the
// key (again, while it is down: a typematic repeat), -NAME only releases
// it. Names are those of the PC key table, in any letter case. An empty
// list gives no keys. Throws KeyListError naming the bad entry.
std::vector<ScriptedKey> ParseKeyList(std::string_view list);

// A machine time as ticks in the fewest decimals (at most 5) that a key
// list reads back as exactly that time: 0, 36.5, 12.00002.
std::string FormatKeyTime(hardware::MachineTime time);

// One timed entry of a key list: "@36.5:Space", "@36.5:+Space",
// "@38:-Space"; kRepeat is written as kDown, which a key down repeats.
std::string KeyListEntry(std::string_view name, KeyMotion motion, hardware::MachineTime at);

// Every name a key list takes, one key a line in the order of the table:
// the table's name, then the key's other names, separated by spaces.
std::string KeyNameListing();

// The names a mistyped `name` most likely meant: those a few edits away
// (letters added, dropped, changed or swapped, in any letter case), at most
// `count` of them, nearest first, one for each key; empty when none is close.
std::vector<std::string_view> NearestKeyNames(std::string_view name, size_t count);

}  // namespace kn::frontend
