#include "frontend/key_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kn::frontend {
namespace {

using Bytes = std::vector<uint8_t>;

struct NameCase {
  const char* name;
  Bytes press;
  Bytes release;
};

const NameCase kNameCases[] = {
    {"Esc", {0x01}, {0x81}},
    {"Enter", {0x1C}, {0x9C}},
    {"Space", {0x39}, {0xB9}},
    {"Tab", {0x0F}, {0x8F}},
    {"Backspace", {0x0E}, {0x8E}},
    {"A", {0x1E}, {0x9E}},
    {"B", {0x30}, {0xB0}},
    {"M", {0x32}, {0xB2}},
    {"Q", {0x10}, {0x90}},
    {"Z", {0x2C}, {0xAC}},
    {"0", {0x0B}, {0x8B}},
    {"1", {0x02}, {0x82}},
    {"9", {0x0A}, {0x8A}},
    {"F1", {0x3B}, {0xBB}},
    {"F10", {0x44}, {0xC4}},
    {"F11", {0x57}, {0xD7}},
    {"F12", {0x58}, {0xD8}},
    {"Up", {0xE0, 0x48}, {0xE0, 0xC8}},
    {"Down", {0xE0, 0x50}, {0xE0, 0xD0}},
    {"Left", {0xE0, 0x4B}, {0xE0, 0xCB}},
    {"Right", {0xE0, 0x4D}, {0xE0, 0xCD}},
    {"Home", {0xE0, 0x47}, {0xE0, 0xC7}},
    {"End", {0xE0, 0x4F}, {0xE0, 0xCF}},
    {"PgUp", {0xE0, 0x49}, {0xE0, 0xC9}},
    {"PgDn", {0xE0, 0x51}, {0xE0, 0xD1}},
    {"Ins", {0xE0, 0x52}, {0xE0, 0xD2}},
    {"Del", {0xE0, 0x53}, {0xE0, 0xD3}},
    {"LShift", {0x2A}, {0xAA}},
    {"RShift", {0x36}, {0xB6}},
    {"LCtrl", {0x1D}, {0x9D}},
    {"RCtrl", {0xE0, 0x1D}, {0xE0, 0x9D}},
    {"LAlt", {0x38}, {0xB8}},
    {"RAlt", {0xE0, 0x38}, {0xE0, 0xB8}},
    {"CapsLock", {0x3A}, {0xBA}},
    {"NumLock", {0x45}, {0xC5}},
    {"ScrollLock", {0x46}, {0xC6}},
    {"CtrlBreak", {0x1D, 0xE0, 0x46, 0xE0, 0xC6}, {0x9D}},
};

TEST(KeyNamesTest, NamesGiveTheirScanCodes) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.name);
    std::optional<KeyStrokes> key = FindKey(c.name);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->press, c.press);
    EXPECT_EQ(key->release, c.release);
    Bytes both = c.press;
    both.insert(both.end(), c.release.begin(), c.release.end());
    EXPECT_EQ(key->PressAndRelease(), both);
  }
}

TEST(KeyNamesTest, EveryLetterDigitAndFunctionKeyHasAName) {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
  for (int f = 1; f <= 12; ++f) names.push_back("F" + std::to_string(f));
  std::vector<Bytes> seen;
  for (const std::string& name : names) {
    std::optional<KeyStrokes> key = FindKey(name);
    ASSERT_TRUE(key.has_value()) << name;
    ASSERT_EQ(key->press.size(), 1u) << name;
    EXPECT_EQ(key->release, Bytes{static_cast<uint8_t>(key->press[0] | 0x80)}) << name;
    for (const Bytes& other : seen) EXPECT_NE(key->press, other) << name;
    seen.push_back(key->press);
  }
}

TEST(KeyNamesTest, NamesMatchInAnyCase) {
  const char* spellings[] = {"esc", "ESC", "eSc", "pgdn", "PGDN", "ctrlbreak", "f12", "a"};
  for (const char* spelling : spellings) EXPECT_TRUE(FindKey(spelling).has_value()) << spelling;
  EXPECT_EQ(FindKey("esc")->press, FindKey("Esc")->press);
}

TEST(KeyNamesTest, UnknownNamesAreNotFound) {
  const char* names[] = {"", "Escape", "F13", "F0", "Es", "Esc ", " Esc", "PageUp", "10", "\xC9sc"};
  for (const char* name : names) EXPECT_FALSE(FindKey(name).has_value()) << name;
}

TEST(KeyNamesTest, KeyNamesListsTheTable) {
  std::vector<std::string_view> names = KeyNames();
  // 5 editing keys, 26 letters, 10 digits, 12 function keys, 10 grey keys,
  // 9 modifiers and locks, and Ctrl-Break.
  EXPECT_EQ(names.size(), 73u);
  for (const NameCase& c : kNameCases) {
    EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end()) << c.name;
  }
  for (std::string_view name : names) EXPECT_TRUE(FindKey(name).has_value()) << name;
}

struct GoodList {
  const char* list;
  std::vector<std::string> names;
  std::vector<std::optional<uint64_t>> ticks;
};

TEST(KeyListTest, ParsesGoodLists) {
  const GoodList cases[] = {
      {"", {}, {}},
      {"   ", {}, {}},
      {"Esc", {"Esc"}, {std::nullopt}},
      {"esc,ENTER", {"Esc", "Enter"}, {std::nullopt, std::nullopt}},
      {"@0:Space", {"Space"}, {0}},
      {"@36:esc, Enter ,@1573040:f1", {"Esc", "Enter", "F1"}, {36, std::nullopt, 1573040}},
      {"@007:A", {"A"}, {7}},
      {"\tUp\t,Down", {"Up", "Down"}, {std::nullopt, std::nullopt}},
      {"@5:CtrlBreak,@5:CtrlBreak", {"CtrlBreak", "CtrlBreak"}, {5, 5}},
  };
  for (const GoodList& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<ScriptedKey> keys = ParseKeyList(c.list);
    ASSERT_EQ(keys.size(), c.names.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].name, c.names[i]);
      EXPECT_EQ(keys[i].at_tick, c.ticks[i]);
      EXPECT_EQ(keys[i].bytes, FindKey(c.names[i])->PressAndRelease());
    }
  }
}

struct BadList {
  const char* list;
  const char* message;  // the whole error message
};

TEST(KeyListTest, RejectsBadListsNamingTheEntry) {
  const BadList cases[] = {
      {"Esc,Foo", "key list entry 2 'Foo': unknown key name 'Foo'"},
      {"Esc,,Enter", "key list entry 2 is empty"},
      {"Esc,", "key list entry 2 is empty"},
      {",Esc", "key list entry 1 is empty"},
      {"Esc, ,Enter", "key list entry 2 is empty"},
      {"@-5:Esc", "key list entry 1 '@-5:Esc': negative tick '-5'"},
      {"@x:Esc", "key list entry 1 '@x:Esc': bad tick 'x', expected a whole number"},
      {"@+5:Esc", "key list entry 1 '@+5:Esc': bad tick '+5', expected a whole number"},
      {"@5 :Esc", "key list entry 1 '@5 :Esc': bad tick '5 ', expected a whole number"},
      {"@1.5:Esc", "key list entry 1 '@1.5:Esc': bad tick '1.5', expected a whole number"},
      {"@:Esc", "key list entry 1 '@:Esc': missing tick after '@'"},
      {"@5Esc", "key list entry 1 '@5Esc': expected '@TICK:NAME'"},
      {"@5:", "key list entry 1 '@5:': missing key name"},
      {"@1573041:Esc", "key list entry 1 '@1573041:Esc': tick too large, at most 1573040 (a day)"},
      {"@99999999999999999999999999:A",
       "key list entry 1 '@99999999999999999999999999:A': tick too large, at most 1573040 (a "
       "day)"},
      {"Esc x", "key list entry 1 'Esc x': unexpected ' x' after the key name"},
      {"@5:Esc:Enter", "key list entry 1 '@5:Esc:Enter': unexpected ':Enter' after the key name"},
      {"Esc@5", "key list entry 1 'Esc@5': unexpected '@5' after the key name"},
      {"Enter;Esc", "key list entry 1 'Enter;Esc': unexpected ';Esc' after the key name"},
      {"Esc\n", "key list entry 1 'Esc\\x0A': unexpected '\\x0A' after the key name"},
      {"\xFF", "key list entry 1 '\\xFF': missing key name"},
  };
  for (const BadList& c : cases) {
    SCOPED_TRACE(c.list);
    try {
      ParseKeyList(c.list);
      ADD_FAILURE() << "no error";
    } catch (const KeyListError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(KeyListTest, LongEntriesAreQuotedShort) {
  std::string entry(1000, 'x');
  try {
    ParseKeyList("A," + entry);
    ADD_FAILURE() << "no error";
  } catch (const KeyListError& e) {
    std::string what = e.what();
    EXPECT_LT(what.size(), 200u);
    EXPECT_NE(what.find("entry 2 'xxxx"), std::string::npos) << what;
    EXPECT_NE(what.find("...'"), std::string::npos) << what;
  }
}

TEST(KeyListTest, ListLengthIsCapped) {
  std::string list = "A";
  for (size_t i = 1; i < kMaxScriptedKeys; ++i) list += ",a";
  EXPECT_EQ(ParseKeyList(list).size(), kMaxScriptedKeys);
  list += ",A";
  EXPECT_THROW(
      {
        try {
          ParseKeyList(list);
        } catch (const KeyListError& e) {
          EXPECT_EQ(std::string(e.what()), "key list too long: at most 10000 entries");
          throw;
        }
      },
      KeyListError);
}

// Arbitrary text either parses or fails with a KeyListError, never another way.
TEST(KeyListTest, ArbitraryTextParsesOrFailsCleanly) {
  const std::string alphabet = "@:,-0123456789 \tAaEeSsCcFfUuPp\xFF\n" + std::string(1, '\0');
  std::mt19937 random(12345);
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    try {
      for (const ScriptedKey& key : ParseKeyList(text)) {
        EXPECT_FALSE(key.bytes.empty());
        EXPECT_TRUE(FindKey(key.name).has_value());
        if (key.at_tick) {
          EXPECT_LE(*key.at_tick, kMaxKeyTick);
        }
      }
    } catch (const KeyListError& e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kn::frontend
