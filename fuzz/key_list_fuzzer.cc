// The --keys list parser: a KeyListError in one line, or one key for each
// entry, each a key of the table with its own scan codes, and a tick within
// a day where the entry asks for one. Names are read in any letter case, so
// the list in capitals parses to the same keys.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/keys/key_list.h"
#include "frontend/keys/pc_keys.h"
#include "fuzz_check.h"

namespace kn::fuzz {
namespace {

using frontend::ScriptedKey;

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Entries(std::string_view list) {
  std::vector<std::string_view> entries;
  if (TrimBlanks(list).empty()) return entries;
  for (;;) {
    const size_t comma = list.find(',');
    entries.push_back(TrimBlanks(list.substr(0, comma)));
    if (comma == std::string_view::npos) return entries;
    list.remove_prefix(comma + 1);
  }
}

std::string Capitals(std::string_view list) {
  std::string out(list);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<std::vector<ScriptedKey>> Parse(std::string_view list) {
  try {
    return frontend::ParseKeyList(list);
  } catch (const frontend::KeyListError& error) {
    Require(IsOneLineMessage(error.what()), "a bad key list is reported in one line");
    return std::nullopt;
  }
}

bool SameKeys(const std::vector<ScriptedKey>& a, const std::vector<ScriptedKey>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const ScriptedKey& x, const ScriptedKey& y) {
        return x.name == y.name && x.motion == y.motion && x.bytes == y.bytes && x.at == y.at;
      });
}

void CheckKeys(std::string_view list, const std::vector<ScriptedKey>& keys) {
  const std::vector<std::string_view> entries = Entries(list);
  Require(keys.size() == entries.size(), "one key for each entry");
  Require(keys.size() <= frontend::kMaxScriptedKeys, "no more keys than the limit");
  for (size_t i = 0; i < keys.size(); ++i) {
    const ScriptedKey& key = keys[i];
    const frontend::PcKey* table_key = frontend::FindPcKey(key.name);
    Require(table_key != nullptr && table_key->name == key.name,
            "a key is named in the spelling of the table");
    const bool tap = key.motion == frontend::KeyMotion::kTap;
    Require(
        tap ? frontend::StrokesOf(*table_key).PressAndRelease() == key.bytes : key.bytes.empty(),
        "a key pressed and released sends the scan codes of its name");
    Require(key.at.has_value() == entries[i].starts_with('@'),
            "a key has a time exactly when its entry starts with '@'");
    Require(tap || key.at.has_value(), "a key goes down or up by itself only at a time");
    Require(key.at.value_or(0) <= frontend::kMaxKeyTime, "a time lies within a day");
  }
}

}  // namespace
}  // namespace kn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kn::fuzz;
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const auto keys = Parse(list);
  if (keys) CheckKeys(list, *keys);
  const auto capitals = Parse(Capitals(list));
  Require(keys.has_value() == capitals.has_value() && (!keys || SameKeys(*keys, *capitals)),
          "a list in capitals parses to the same keys");
  return 0;
}
