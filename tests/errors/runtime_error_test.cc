// Run-time errors and the call sites they name.
#include "errors/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/source_location.h"

namespace kn::errors {
namespace {

TEST(CallSite, NamesTheFileBySegmentAndTheLineByOffset) {
  SourceLocation first = SourceLocation::current();
  SourceLocation second = SourceLocation::current();
  CallSite a = CallSite::Of(first);
  CallSite b = CallSite::Of(second);
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_EQ(a.offset, first.line());
  EXPECT_EQ(b.offset, second.line());
  EXPECT_NE(a.offset, b.offset);
  EXPECT_NE(a.segment & 0x8000, 0) << "a file outside the script";
}

// The script's calls give their own addresses; any other caller is named
// by its source, the line of the call, when it gives none.
TEST(RaiseRuntimeError, ThrowsTheNumberWithTheSiteGivenOrTheCallersLine) {
  const CallSite given{0x1100, 0x004C};
  try {
    RaiseRuntimeError(kFileNotFound, given);
    FAIL() << "returned";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 53);
    EXPECT_EQ(error.site(), given);
    EXPECT_NE(std::string(error.what()).find("53"), std::string::npos) << error.what();
  }
  const SourceLocation before = SourceLocation::current();
  try {
    RaiseRuntimeError(kFileNotFound);  // two lines below `before`
    FAIL() << "returned";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.site().segment, CallSite::Of(before).segment);
    EXPECT_EQ(error.site().offset, before.line() + 2);
  }
}

// The address as the report prints it: four upper-case hex digits each,
// leading zeros kept, whatever the number's width.
TEST(RuntimeError, AddressIsSegmentColonOffsetInFourHexDigitsEach) {
  struct Case {
    uint16_t number;
    CallSite site;
    const char* address;
  };
  for (const Case& c :
       {Case{5, {0x1000, 0x0029}, "1000:0029"}, Case{65535, {0xFFFF, 0xFFFF}, "FFFF:FFFF"},
        Case{0, {0x00AB, 0x000C}, "00AB:000C"}}) {
    RuntimeError error(c.number, c.site);
    EXPECT_EQ(error.address(), c.address);
    EXPECT_EQ(std::string(error.what()),
              "run-time error " + std::to_string(c.number) + " at " + c.address);
  }
}

}  // namespace
}  // namespace kn::errors
