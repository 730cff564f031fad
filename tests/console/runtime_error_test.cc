// Run-time errors and the call sites they name.
#include "console/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

#include "console/source_location.h"

namespace kn::console {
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

TEST(RaiseRuntimeError, ThrowsTheNumberWithTheCallersSite) {
  SourceLocation where = SourceLocation::current();
  try {
    RaiseRuntimeError(error::kFileNotFound, where);
    FAIL() << "returned";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 53);
    EXPECT_EQ(error.site().offset, where.line());
    EXPECT_NE(std::string(error.what()).find("53"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace kn::console
