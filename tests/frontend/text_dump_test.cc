// The text dump: the 25 rows of the active page as UTF-8, code page 437.
#include "frontend/render/text_dump.h"

#include <gtest/gtest.h>

#include "frontend/render/cp437.h"
#include "pc/machine.h"

namespace kn::frontend {
namespace {

TEST(Utf8Test, EncodesEachLength) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"}, {0x00DF, "\xC3\x9F"}, {0x263A, "\xE2\x98\xBA"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(c.code_point, out);
    EXPECT_EQ(out, c.bytes) << std::hex << static_cast<uint32_t>(c.code_point);
  }
}

TEST(TextDumpTest, BlankScreenIs25RowsOf80Spaces) {
  pc::Machine machine;
  std::string expected;
  for (int row = 0; row < 25; ++row) expected += std::string(80, ' ') + "\n";
  EXPECT_EQ(TextDump(machine), expected);
}

TEST(TextDumpTest, CodePage437BecomesUnicode) {
  struct Case {
    uint8_t code;
    std::string utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x20, " "},      {0x41, "A"},      {0x7E, "~"},      {0x01, "\u263A"},
      {0x10, "\u25BA"}, {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB0, "\u2591"}, {0xC4, "\u2500"},
      {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  pc::Machine machine;
  int column = 0;
  std::string expected;
  for (const Case& c : cases) {
    machine.memory().Write8(hardware::kTextMemoryStart + 2 * 80 * 3 + 2 * column++, c.code);
    expected += c.utf8;
  }
  expected += std::string(80 - column, ' ');  // trailing blanks kept
  std::string dump = TextDump(machine);
  size_t start = 0;
  for (int row = 0; row < 3; ++row) start = dump.find('\n', start) + 1;
  EXPECT_EQ(dump.substr(start, dump.find('\n', start) - start), expected);
}

}  // namespace
}  // namespace kn::frontend
