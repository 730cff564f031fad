// Every call of the script that can fail, made to fail in a whole run, and
// the address its error report names. These are the addresses the program
// has always printed, which a user may have looked up: they must stay as
// they are whatever becomes of the source around the calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_test_support.h"
#include "console/run_observer.h"
#include "pc/machine.h"
#include "presentation/presentation_test_support.h"
#include "presentation/run.h"
#include "support/bsave.h"
#include "support/scan_codes.h"
#include "support/scratch_dir.h"

namespace kn::presentation {
namespace {

using console_test::Bytes;

// One row of 640 pixels: it fits every array, and no place on the page.
Bytes TooWidePicture() {
  constexpr uint16_t kWidth = 640;
  Bytes record = {static_cast<uint8_t>(kWidth), static_cast<uint8_t>(kWidth >> 8), 1, 0};
  record.resize(record.size() + 4 * kWidth / 8, 0x55);
  return test::Bsave{record}.Encode();
}

class ErrorsHeard : public console::RunObserver {
 public:
  void OnRuntimeError(uint16_t number, const std::string& address, std::string_view) override {
    heard.push_back({number, address});
  }
  struct Error {
    uint16_t number;
    std::string address;
  };
  std::vector<Error> heard;
};

struct Case {
  const char* call;
  std::string_view missing;   // a picture that is not there
  std::string_view too_wide;  // a picture too wide for its place on the page
  bool has_planar_mode;
  uint16_t number;
  const char* address;
};

// In the order of the script.
const Case kCases[] = {
    {"the load of T1.BAX", "T1.BAX", {}, true, 53, "1000:0029"},
    {"the load of LOGO.BAX", "LOGO.BAX", {}, true, 53, "1000:002A"},
    {"the load of T2.BAX", "T2.BAX", {}, true, 53, "1000:002B"},
    {"the load of GRAPE.BAX", "GRAPE.BAX", {}, true, 53, "1000:002C"},
    {"the load of 211.BAX", "211.BAX", {}, true, 53, "1000:002D"},
    {"the page's mode switch", {}, {}, false, 5, "1100:002E"},
    {"the blit of T1.BAX", {}, "T1.BAX", true, 5, "1100:0034"},
    {"the blit of GRAPE.BAX", {}, "GRAPE.BAX", true, 5, "1100:0035"},
    {"the blit of LOGO.BAX", {}, "LOGO.BAX", true, 5, "1100:003A"},
    {"the blit of T2.BAX", {}, "T2.BAX", true, 5, "1100:003D"},
    {"the blit of 211.BAX", {}, "211.BAX", true, 5, "1100:004B"},
    {"the late load of OWORD.BAX", "OWORD.BAX", {}, true, 53, "1100:004C"},
    {"the blit of OWORD.BAX", {}, "OWORD.BAX", true, 5, "1100:004D"},
};

TEST(CallSites, EachFailingCallReportsTheAddressItAlwaysHad) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    test::ScratchDir folder;
    presentation_test::WriteFixturePictures(folder.path(), c.missing);
    if (!c.too_wide.empty()) test::WriteBytes(folder.path() / c.too_wide, TooWidePicture());
    pc::Machine machine(
        pc::MachineConfig{.has_planar_mode = c.has_planar_mode, .directory = folder.path()});
    // A key for the gate, one for the closing prompt.
    auto host = console_test::ScriptedHost::Typing({test::kSpace, test::kSpace});
    machine.SetHost(&host);
    ErrorsHeard observer;
    EXPECT_EQ(presentation::Run(machine, &observer), 255);
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0].number, c.number);
    EXPECT_EQ(observer.heard[0].address, c.address);
  }
}

}  // namespace
}  // namespace kn::presentation
