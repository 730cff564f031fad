#include "frontend/keys/key_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frontend/keys/pc_keys.h"

namespace kn::frontend {
namespace {

struct GoodList {
  const char* list;
  std::vector<std::string> names;
  std::vector<std::optional<uint64_t>> ticks;  // whole ticks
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
      // Aliases, named in the table's spelling.
      {"Escape,RETURN,pageup,@3:Break",
       {"Esc", "Enter", "PgUp", "CtrlBreak"},
       {std::nullopt, std::nullopt, std::nullopt, 3}},
  };
  for (const GoodList& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<ScriptedKey> keys = ParseKeyList(c.list);
    ASSERT_EQ(keys.size(), c.names.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].name, c.names[i]);
      std::optional<hardware::MachineTime> at;
      if (c.ticks[i]) at = *c.ticks[i] * hardware::kClocksPerTick;
      EXPECT_EQ(keys[i].at, at);
      EXPECT_EQ(keys[i].bytes, StrokesOf(*FindPcKey(c.names[i])).PressAndRelease());
    }
  }
}

struct BadList {
  const char* list;
  const char* message;  // the whole error message
};

TEST(KeyListTest, RejectsBadListsNamingTheEntry) {
  const BadList cases[] = {
      {"Esc,Foo", "key list entry 2 'Foo': unknown key name 'Foo' (--list-keys lists every name)"},
      {"Escpe",
       "key list entry 1 'Escpe': unknown key name 'Escpe'; did you mean Escape? (--list-keys "
       "lists every name)"},
      {"@9:F13",
       "key list entry 1 '@9:F13': unknown key name 'F13'; did you mean F10, F11, F12 or F1? "
       "(--list-keys lists every name)"},
      {"Esc,,Enter", "key list entry 2 is empty"},
      {"Esc,", "key list entry 2 is empty"},
      {",Esc", "key list entry 1 is empty"},
      {"Esc, ,Enter", "key list entry 2 is empty"},
      {"@-5:Esc", "key list entry 1 '@-5:Esc': negative tick '-5'"},
      {"@x:Esc",
       "key list entry 1 '@x:Esc': bad tick 'x', expected a number of ticks such as 36 or 36.5"},
      {"@+5:Esc",
       "key list entry 1 '@+5:Esc': bad tick '+5', expected a number of ticks such as 36 or 36.5"},
      {"@5 :Esc",
       "key list entry 1 '@5 :Esc': bad tick '5 ', expected a number of ticks such as 36 or 36.5"},
      {"@1.:Esc",
       "key list entry 1 '@1.:Esc': bad tick '1.', expected a number of ticks such as 36 or 36.5"},
      {"@.5:Esc",
       "key list entry 1 '@.5:Esc': bad tick '.5', expected a number of ticks such as 36 or 36.5"},
      {"@1.0000000001:Esc",
       "key list entry 1 '@1.0000000001:Esc': tick '1.0000000001' has more than 9 decimals"},
      {"@1573040.00001:Esc",
       "key list entry 1 '@1573040.00001:Esc': tick too large, at most 1573040 (a day)"},
      {"+Esc",
       "key list entry 1 '+Esc': a key goes down or up by itself only at a time: '@TICK:+NAME'"},
      {"-Esc",
       "key list entry 1 '-Esc': a key goes down or up by itself only at a time: '@TICK:-NAME'"},
      {"@5:+", "key list entry 1 '@5:+': missing key name"},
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

// A time is ticks to the timer clock, and a key may go down and come up by
// itself: what --record-keys writes, read back as it was written.
TEST(KeyListTest, TimesToTheClockAndKeysDownAndUp) {
  const std::vector<ScriptedKey> keys =
      ParseKeyList("@36.5:+LShift,@36.25:+a,@36.99999:-A,@37.000015258:-lshift,@2.1:Esc");
  ASSERT_EQ(keys.size(), 5u);
  const struct {
    const char* name;
    KeyMotion motion;
    hardware::MachineTime at;
  } expected[] = {
      {"LShift", KeyMotion::kDown, 36 * 65536 + 32768}, {"A", KeyMotion::kDown, 36 * 65536 + 16384},
      {"A", KeyMotion::kUp, 36 * 65536 + 65535},   // .99999 is 65535.3 clocks
      {"LShift", KeyMotion::kUp, 37 * 65536 + 1},  // one clock is .0000152587890625
      {"Esc", KeyMotion::kTap, 2 * 65536 + 6554},  // 6553.6 clocks, rounded
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys[i].name, expected[i].name);
    EXPECT_EQ(keys[i].motion, expected[i].motion);
    EXPECT_EQ(keys[i].at, expected[i].at);
    EXPECT_EQ(keys[i].bytes.empty(), expected[i].motion != KeyMotion::kTap);
  }
  // Every clock's time, in the fewest decimals, reads back as that clock.
  for (hardware::MachineTime at : {hardware::MachineTime{0}, hardware::MachineTime{1},
                                   hardware::MachineTime{65536}, kMaxKeyTime}) {
    EXPECT_EQ(ParseKeyList(KeyListEntry("Space", KeyMotion::kTap, at)).front().at, at);
  }
  for (hardware::MachineTime at = 5 * 65536; at < 7 * 65536; ++at) {
    const std::string text = FormatKeyTime(at);
    ASSERT_EQ(ParseKeyList("@" + text + ":Space").front().at, at) << text;
  }
  EXPECT_EQ(FormatKeyTime(36 * 65536 + 32768), "36.5");
  EXPECT_EQ(FormatKeyTime(65536 + 1), "1.00002");
  EXPECT_EQ(KeyListEntry("A", KeyMotion::kRepeat, 3 * 65536), "@3:+A");
  EXPECT_EQ(KeyListEntry("A", KeyMotion::kUp, 3 * 65536), "@3:-A");
}

TEST(KeyListTest, NearestNamesAreAFewEditsAway) {
  struct Case {
    std::string typed;
    std::vector<std::string_view> near;
  };
  const Case cases[] = {
      {"Ecs", {"Esc"}},           // two letters swapped
      {"ESCAP", {"Escape"}},      // any case; one key, in its nearest spelling
      {"Spce", {"Space"}},        // a letter dropped
      {"Entre", {"Enter"}},       // swapped
      {"PageDwn", {"PageDown"}},  // an alias
      {"ctl", {"Ctrl"}},          // the alias, not LCtrl two edits away
      {"Q1", {"F1", "1", "Q"}},   // the same length first, then the table's order
      {"Kp10", {"Kp1", "Kp0"}},   //
      {"Foo", {}},                // a short name is near nothing two edits away
      {"Fnord", {}},              //
      {"", {}},                   //
      {std::string(500, 'F'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NearestKeyNames(c.typed, 4), c.near);
  }
  EXPECT_EQ(NearestKeyNames("F13", 2), (std::vector<std::string_view>{"F10", "F11"}));
}

// Every name the listing gives is taken, as the key of its line; every key
// has its line, with its table name first.
TEST(KeyListTest, TheListingNamesEveryKeyAndAlias) {
  std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    std::string text = KeyNameListing();
    EXPECT_EQ(text.back(), '\n');
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }();
  ASSERT_EQ(lines.size(), std::size(kPcKeys));
  size_t names = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::vector<std::string> words;
    for (size_t start = 0; start <= lines[i].size();) {
      size_t end = std::min(lines[i].find(' ', start), lines[i].size());
      words.push_back(lines[i].substr(start, end - start));
      start = end + 1;
    }
    EXPECT_EQ(words.front(), kPcKeys[i].name);
    for (const std::string& word : words) {
      ASSERT_FALSE(word.empty());
      std::vector<ScriptedKey> keys = ParseKeyList(word);
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0].name, kPcKeys[i].name);
    }
    names += words.size();
  }
  EXPECT_EQ(names, std::size(kPcKeys) + std::size(kPcKeyAliases));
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
  const std::string alphabet = "@:,-+.0123456789 \tAaEeSsCcFfUuPp\xFF\n" + std::string(1, '\0');
  std::mt19937 random(12345);
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    try {
      for (const ScriptedKey& key : ParseKeyList(text)) {
        EXPECT_EQ(key.bytes.empty(), key.motion != KeyMotion::kTap);
        EXPECT_EQ(FindPcKey(key.name), key.key);
        EXPECT_TRUE(key.at || key.motion == KeyMotion::kTap);
        if (key.at) {
          EXPECT_LE(*key.at, kMaxKeyTime);
        }
      }
    } catch (const KeyListError& e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kn::frontend
