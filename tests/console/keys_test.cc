// ReadKey, CharString and CompareStrings.
#include <gtest/gtest.h>

#include <array>
#include <compare>
#include <string>

#include "console/console.h"
#include "console/console_test_support.h"
#include "firmware/bios_data_area.h"

namespace kn::console {
namespace {

using console_test::Bytes;
using pc::Machine;
using namespace std::string_literals;

inline const Bytes kF11 = {0x57, 0xD7};

void Type(Machine& machine, const Bytes& key) {
  machine.keyboard_controller().Send(key, machine.now());
}

void MakeKeyboardClassic(Machine& machine) {
  // A PCjr model byte: the BIOS's enhanced-keyboard bit is not to be trusted.
  machine.memory().Write8(firmware::kModelByte, 0xFD);
}

struct KeyCase {
  const char* name;
  Bytes bytes;
  bool enhanced;
  std::string expected;
};

class ReadKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReadKeyTest, GivesTheKeyAsAString) {
  const KeyCase& c = GetParam();
  Machine machine;
  if (!c.enhanced) MakeKeyboardClassic(machine);
  Console console(machine);
  ASSERT_EQ(console.keys().enhanced_keyboard(), c.enhanced);
  Type(machine, c.bytes);
  EXPECT_EQ(console.keys().ReadKey(), c.expected);
  EXPECT_EQ(console.keys().ReadKey(), "") << "the key was taken out of the buffer";
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadKeyTest,
                         ::testing::Values(KeyCase{"Esc", test::kEsc, true, "\x1B"},
                                           KeyCase{"F1", test::kF1, true, "\0\x3B"s},
                                           KeyCase{"Up", test::kUp, true, "\0\x48"s},
                                           KeyCase{"CtrlBreak", test::kCtrlBreak, true, "\0\0"s},
                                           KeyCase{"LetterA", test::kLetterA, true, "a"},
                                           KeyCase{"Space", test::kSpace, true, " "},
                                           KeyCase{"ShiftAlone", test::kLeftShift, true, ""},
                                           KeyCase{"F11", kF11, true, "\0\x85"s},
                                           KeyCase{"ClassicEsc", test::kEsc, false, "\x1B"},
                                           KeyCase{"ClassicUp", test::kUp, false, "\0\x48"s},
                                           KeyCase{"ClassicF1", test::kF1, false, "\0\x3B"s},
                                           KeyCase{"ClassicF11", kF11, false, ""}),
                         [](const ::testing::TestParamInfo<KeyCase>& test) {
                           return std::string(test.param.name);
                         });

TEST(ReadKey, NothingWaitingGivesTheEmptyStringWithoutWaiting) {
  Machine machine;
  console_test::ScriptedHost host;
  machine.SetHost(&host);
  Console console(machine);
  hardware::MachineTime before = machine.now();
  EXPECT_EQ(console.keys().ReadKey(), "");
  EXPECT_EQ(machine.now(), before);
  EXPECT_TRUE(host.key_waits().empty());
}

TEST(ReadKey, OldestKeyFirst) {
  Machine machine;
  Console console(machine);
  Type(machine, test::kLetterA);
  Type(machine, test::kEsc);
  Type(machine, test::kF1);
  EXPECT_EQ(console.keys().ReadKey(), "a");
  EXPECT_EQ(console.keys().ReadKey(), "\x1B");
  EXPECT_EQ(console.keys().ReadKey(), "\0\x3B"s);
  EXPECT_EQ(console.keys().ReadKey(), "");
}

TEST(CharString, OneByteForCodesUpTo255) {
  Machine machine;
  Console console(machine);
  EXPECT_EQ(CharString(27), "\x1B");
  EXPECT_EQ(CharString(0), "\0"s);
  EXPECT_EQ(CharString(255), "\xFF");
  for (int32_t code : {256, -1, 65535, 1 << 20}) {
    try {
      CharString(code);
      ADD_FAILURE() << code << " accepted";
    } catch (const errors::RuntimeError& error) {
      EXPECT_EQ(error.number(), errors::kIllegalFunctionCall) << code;
    }
  }
}

TEST(CompareStrings, UnsignedBytesThenLength) {
  struct Case {
    std::string a, b;
    std::strong_ordering order;
  };
  const std::array<Case, 10> kCases = {{
      {"", "", std::strong_ordering::equal},
      {"\x1B", "\x1B", std::strong_ordering::equal},
      {"", "\x1B", std::strong_ordering::less},
      {"\x1B", "", std::strong_ordering::greater},
      {"\0\x1B"s, "\x1B", std::strong_ordering::less},
      {"\x1B\0"s, "\x1B", std::strong_ordering::greater},
      {"\x80", "\x7F", std::strong_ordering::greater},
      {"\xFF", "\x01\x01", std::strong_ordering::greater},
      {"ab", "ac", std::strong_ordering::less},
      {"\0\0"s, "\0"s, std::strong_ordering::greater},
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(CompareStrings(c.a, c.b), c.order)
        << testing::PrintToString(c.a) << " " << testing::PrintToString(c.b);
  }
}

}  // namespace
}  // namespace kn::console
