// The key names of the headless key script, the set-1 scan-code bytes a
// PC keyboard sends for each, and the parser of a script's key list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kn::frontend {

// What a keyboard sends when a key goes down and when it comes up. For a
// combination, send the presses in order and the releases in reverse.
struct KeyStrokes {
  std::vector<uint8_t> press;
  std::vector<uint8_t> release;

  std::vector<uint8_t> PressAndRelease() const;
};

// The key of a name such as "Esc", "F12" or "PgUp", in any letter case;
// nothing for an unknown name.
std::optional<KeyStrokes> FindKey(std::string_view name);

// Every key name, in the spelling of the table.
std::vector<std::string_view> KeyNames();

// One entry of a key list.
struct ScriptedKey {
  std::string name;                 // in the spelling of the table
  std::vector<uint8_t> bytes;       // press, then release
  std::optional<uint64_t> at_tick;  // none: typed at the program's next wait for a key
};

class KeyListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxScriptedKeys = 10'000;
inline constexpr uint64_t kMaxKeyTick = 1'573'040;  // one day of BIOS ticks

// Parses "NAME,@TICK:NAME,...": a plain NAME is typed when the program next
// waits for a key, @TICK:NAME at that BIOS tick after the start. An empty
// list gives no keys. Throws KeyListError naming the bad entry.
std::vector<ScriptedKey> ParseKeyList(std::string_view list);

}  // namespace kn::frontend
