// The event log's line format and numbers.
#include "frontend/record/json_line.h"

#include <gtest/gtest.h>

namespace kn::frontend {
namespace {

TEST(JsonLineTest, KeysInOrderOnOneLine) {
  JsonLine line;
  line.RawNumber("tick", "1.5").String("event", "key").String("name", "Space");
  EXPECT_EQ(line.str(), R"({"tick":1.5,"event":"key","name":"Space"})");
  EXPECT_EQ(JsonLine().Number("code", 255).Number("n", -3).str(), R"({"code":255,"n":-3})");
  EXPECT_EQ(JsonLine().str(), "{}");
}

TEST(JsonLineTest, StringsAreEscaped) {
  EXPECT_EQ(JsonLine().String("a", "q\"b\\s\n\x01").str(), R"({"a":"q\"b\\s\n\u0001"})");
}

TEST(JsonLineTest, TicksRoundToThousandthsWithoutTrailingZeros) {
  struct Case {
    hardware::MachineTime clocks;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {65'536, "1"},
      {32'768, "0.5"},
      {12 * 65'536 + 8'192, "12.125"},
      {3 * 65'536 + 1, "3"},   // 3.0000153
      {65'536 + 65'535, "2"},  // 1.99998 rounds up to the next tick
      {100, "0.002"},          // 0.0015259
      {32, "0"},               // 0.00049
      {33, "0.001"},           // 0.00050354
      {uint64_t{1'573'040} * 65'536, "1573040"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTicks(c.clocks), c.text) << c.clocks;
}

TEST(JsonLineTest, ToneNumbers) {
  EXPECT_EQ(FormatHertz(5'423), "220.02");
  EXPECT_EQ(FormatHertz(1'193'180), "1.00");
  EXPECT_EQ(FormatHertz(1), "1193180.00");
  EXPECT_EQ(FormatMilliseconds(33 * 2'048), "56.6");
  EXPECT_EQ(FormatMilliseconds(1'193'180), "1000.0");
  EXPECT_EQ(FormatMilliseconds(0), "0.0");
  EXPECT_EQ(FixedDecimal(5, 3), "0.005");
}

}  // namespace
}  // namespace kn::frontend
