#include "frontend/keys/key_list.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>

#include "frontend/keys/pc_keys.h"

namespace kn::frontend {
namespace {

// Error messages quote at most this much of an entry.
inline constexpr size_t kMaxQuoted = 40;
// An unknown name's error suggests at most this many names.
inline constexpr size_t kMaxSuggestions = 4;
// Edits allowed for a suggestion: one for names of up to four letters, two
// up to seven, three beyond, so that a short name is not "near" half the
// keyboard.
inline constexpr size_t kMaxEdits = 3;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

size_t EditsAllowed(size_t length) {
  return std::clamp<size_t>((length + 1) / 3, 1, kMaxEdits);
}

// The edits (insertions, deletions, substitutions and swaps of neighbours,
// letter case ignored) that turn `a` into `b`: the optimal string alignment
// distance.
size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the table: two rows back (for a swap), the last, this one.
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
          AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

// Every spelling of a key: its name in the table, then its aliases.
template <typename Visit>
void ForEachName(const PcKey& key, Visit visit) {
  visit(key.name);
  for (const PcKeyAlias& alias : kPcKeyAliases) {
    if (alias.key == &key) visit(alias.name);
  }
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

std::string UnknownName(std::string_view name) {
  std::string message = "unknown key name " + Quote(name);
  std::vector<std::string_view> near = NearestKeyNames(name, kMaxSuggestions);
  for (size_t i = 0; i < near.size(); ++i) {
    message += i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ";
    message += near[i];
  }
  if (!near.empty()) message += "?";
  return message + " (--list-keys lists every name)";
}

// Ticks, perhaps with a fraction, as timer clocks, rounded to the nearest.
hardware::MachineTime ParseTime(size_t index, std::string_view entry, std::string_view text) {
  if (text.empty()) Fail(index, entry, "missing tick after '@'");
  if (text.front() == '-') Fail(index, entry, "negative tick " + Quote(text));
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), IsDigit);
  };
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction) ||
      (point != std::string_view::npos && fraction.empty())) {
    Fail(index, entry,
         "bad tick " + Quote(text) + ", expected a number of ticks such as 36 or 36.5");
  }
  if (fraction.size() > static_cast<size_t>(kMaxTickDecimals)) {
    Fail(
        index, entry,
        "tick " + Quote(text) + " has more than " + std::to_string(kMaxTickDecimals) + " decimals");
  }
  const std::string too_large =
      "tick too large, at most " + std::to_string(kMaxKeyTick) + " (a day)";
  uint64_t ticks = 0;
  for (char c : whole) {
    ticks = ticks * 10 + static_cast<uint64_t>(c - '0');
    if (ticks > kMaxKeyTick) Fail(index, entry, too_large);
  }
  uint64_t numerator = 0;
  uint64_t denominator = 1;
  for (char c : fraction) {
    numerator = numerator * 10 + static_cast<uint64_t>(c - '0');
    denominator *= 10;
  }
  const hardware::MachineTime time =
      ticks * hardware::kClocksPerTick +
      (numerator * hardware::kClocksPerTick + denominator / 2) / denominator;
  if (time > kMaxKeyTime) Fail(index, entry, too_large);
  return time;
}

ScriptedKey ParseEntry(size_t index, std::string_view entry) {
  ScriptedKey key;
  std::string_view rest = entry;
  if (rest.front() == '@') {
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) Fail(index, entry, "expected '@TICK:NAME'");
    key.at = ParseTime(index, entry, rest.substr(1, colon - 1));
    rest.remove_prefix(colon + 1);
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      key.motion = rest.front() == '+' ? KeyMotion::kDown : KeyMotion::kUp;
      rest.remove_prefix(1);
    }
  } else if (rest.front() == '+' || rest.front() == '-') {
    Fail(index, entry,
         "a key goes down or up by itself only at a time: '@TICK:" + std::string(1, rest.front()) +
             "NAME'");
  }
  size_t name_length = std::find_if_not(rest.begin(), rest.end(), IsNameChar) - rest.begin();
  std::string_view name = rest.substr(0, name_length);
  std::string_view garbage = rest.substr(name_length);
  if (name.empty()) Fail(index, entry, "missing key name");
  const PcKey* found = FindPcKey(name);
  if (found == nullptr) Fail(index, entry, UnknownName(name));
  if (!garbage.empty()) Fail(index, entry, "unexpected " + Quote(garbage) + " after the key name");
  key.name = found->name;
  key.key = found;
  if (key.motion == KeyMotion::kTap) key.bytes = StrokesOf(*found).PressAndRelease();
  return key;
}

}  // namespace

std::string KeyNameListing() {
  std::string text;
  for (const PcKey& key : kPcKeys) {
    ForEachName(key, [&text, &key](std::string_view name) {
      if (name != key.name) text += ' ';
      text += name;
    });
    text += '\n';
  }
  return text;
}

std::vector<std::string_view> NearestKeyNames(std::string_view name, size_t count) {
  struct Near {
    size_t edits;
    size_t length_difference;
    size_t order;  // in the table
    std::string_view name;
  };
  std::vector<std::string_view> names;
  if (name.empty()) return names;
  const size_t allowed = EditsAllowed(name.size());
  std::vector<Near> near;
  for (size_t order = 0; order < std::size(kPcKeys); ++order) {
    std::optional<Near> best;
    ForEachName(kPcKeys[order], [&](std::string_view spelling) {
      // Far longer or shorter names are further than the edits allowed.
      size_t difference = spelling.size() > name.size() ? spelling.size() - name.size()
                                                        : name.size() - spelling.size();
      if (difference > allowed) return;
      size_t edits = EditDistance(name, spelling);
      if (edits <= allowed && (!best || edits < best->edits)) {
        best = Near{edits, difference, order, spelling};
      }
    });
    if (best) near.push_back(*best);
  }
  std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    return std::tie(a.edits, a.length_difference, a.order) <
           std::tie(b.edits, b.length_difference, b.order);
  });
  for (size_t i = 0; i < near.size() && i < count; ++i) names.push_back(near[i].name);
  return names;
}

std::string FormatKeyTime(hardware::MachineTime time) {
  constexpr int kExactDecimals = 5;
  uint64_t unit = 1;
  for (int decimals = 0;; ++decimals, unit *= 10) {
    // The nearest number of that many decimals, and the clock it is read as.
    const uint64_t scaled = (time * unit + hardware::kClocksPerTick / 2) / hardware::kClocksPerTick;
    const uint64_t whole = scaled / unit;
    const uint64_t back = whole * hardware::kClocksPerTick +
                          ((scaled % unit) * hardware::kClocksPerTick + unit / 2) / unit;
    if (back != time && decimals < kExactDecimals) continue;
    std::string text = std::to_string(whole);
    if (decimals > 0) {
      const std::string fraction = std::to_string(scaled % unit);
      text += '.' + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
  }
}

std::string KeyListEntry(std::string_view name, KeyMotion motion, hardware::MachineTime at) {
  const char* sign = motion == KeyMotion::kUp                                     ? "-"
                     : motion == KeyMotion::kDown || motion == KeyMotion::kRepeat ? "+"
                                                                                  : "";
  return "@" + FormatKeyTime(at) + ":" + sign + std::string(name);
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
