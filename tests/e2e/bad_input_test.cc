// Bad picture files through the whole program: for each of the six files,
// every way it can be wrong, run headless in a folder that holds the five
// others as the build made them. Each row names the run-time error it must
// end with (or none) and the exit code; the event log must show that error,
// raised where the script meets the file: the title screen's loads, or the
// page (its puts, and the late load of OWORD.BAX).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/picture_format.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/shell.h"

namespace kn::e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using formats::PictureSlot;
using test::BinDir;
using test::ReadBytes;
using test::RunShell;
using test::ShellQuote;
using test::WriteBytes;

inline constexpr int kExitAfterError = 255;

// Unprivileged: the nobody user and group of a Debian system.
inline constexpr char kNobody[] = "65534";

// --- files ----------------------------------------------------------------

void PutWord(Bytes& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline constexpr size_t kWidthAt = formats::kBsaveHeaderSize;
inline constexpr size_t kHeightAt = kWidthAt + 2;

// A file holding a W x H record, L cut to what the array holds.
Bytes RecordFile(const PictureSlot& slot, int width, int height) {
  const int64_t size = formats::ImageRecordSize(width, height);
  const auto length = static_cast<int>(std::min<int64_t>(size, slot.capacity_bytes()));
  Bytes file(formats::kBsaveHeaderSize + static_cast<size_t>(length));
  file[0] = formats::kBsaveIdentifier;
  PutWord(file, formats::kBsaveSegmentField, 0x1000);
  PutWord(file, formats::kBsaveOffsetField, slot.offset);
  PutWord(file, formats::kBsaveLengthField, length);
  PutWord(file, kWidthAt, width);
  PutWord(file, kHeightAt, height);
  for (size_t i = kHeightAt + 2; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 29);
  return file;
}

// --- the table ------------------------------------------------------------

enum class Fault {
  kMissing,
  kEmpty,
  kSixBytes,
  kIdentifierFE,
  kLengthBeyondArray,
  kLengthBeyondFile,
  kTooWide,
  kTooTall,
  kRightEdge,
  kBottomEdge,
  kWidthZero,
  kHeightZero,
  kWidthNegative,
  kHeightNegative,
  kDirectory,
  kNoReadPermission,
  kLowerCaseName,
};

struct FaultRow {
  Fault fault;
  std::string_view name;
  uint16_t error;  // 0: the run goes on to its end
};

inline constexpr FaultRow kFaults[] = {
    {Fault::kMissing, "Missing", 53},
    {Fault::kEmpty, "Empty", 54},
    {Fault::kSixBytes, "SixBytes", 54},
    {Fault::kIdentifierFE, "IdentifierFE", 54},
    {Fault::kLengthBeyondArray, "LengthBeyondArray", 54},
    {Fault::kLengthBeyondFile, "LengthBeyondFile", 54},
    {Fault::kTooWide, "OnePixelTooWide", 5},
    {Fault::kTooTall, "OnePixelTooTall", 5},
    {Fault::kRightEdge, "EndsAtRightEdge", 0},
    {Fault::kBottomEdge, "EndsAtBottomEdge", 0},
    {Fault::kWidthZero, "WidthZero", 5},
    {Fault::kHeightZero, "HeightZero", 5},
    {Fault::kWidthNegative, "WidthNegative", 5},
    {Fault::kHeightNegative, "HeightNegative", 5},
    {Fault::kDirectory, "Directory", 75},
    {Fault::kNoReadPermission, "NoReadPermission", 75},
    {Fault::kLowerCaseName, "LowerCaseName", 0},
};

struct Case {
  PictureSlot slot;
  FaultRow row;
};

// A record that ends at the page's edge and fits its array; the bottom edge
// of GRAPE.BAX is taller than its array can hold.
bool Representable(const Case& c) {
  const int right = formats::kPageWidth - c.slot.put_x;
  const int bottom = formats::kPageHeight - c.slot.put_y;
  switch (c.row.fault) {
    case Fault::kRightEdge:
      return formats::ImageRecordSize(right, 1) <= c.slot.capacity_bytes();
    case Fault::kBottomEdge:
      return formats::ImageRecordSize(1, bottom) <= c.slot.capacity_bytes();
    default:
      return true;
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const PictureSlot& slot : formats::kPictureSlots) {
    for (const FaultRow& row : kFaults) {
      if (Representable({slot, row})) cases.push_back({slot, row});
    }
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.slot.file << " " << c.row.name << " (error " << c.row.error << ")";
}

std::string Stem(std::string_view file) {
  return std::string(file.substr(0, file.find('.')));
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return Stem(info.param.slot.file) + "_" + std::string(info.param.row.name);
}

// Where the run meets the error: the five start-up loads on the title
// screen, before the key gate; the page's puts and the late load of
// OWORD.BAX after it.
bool RaisedOnPage(const Case& c) {
  return c.row.error == 5 || c.slot.file == "OWORD.BAX";
}

// --- running the program --------------------------------------------------

// How to run a command as a user that permissions apply to: nothing to add
// when not root; as root, another user or a user namespace, if one works
// here for this folder.
std::optional<std::string> UnprivilegedPrefix(const fs::path& folder) {
  if (geteuid() != 0) return "";
  const std::string probe = " test -w " + ShellQuote(folder.string()) + " -a -x " +
                            ShellQuote((BinDir() / "kartolin-notes").string()) + " 2>/dev/null";
  for (const std::string& prefix :
       {std::string("setpriv --reuid=") + kNobody + " --regid=" + kNobody + " --clear-groups",
        std::string("unshare --user")}) {
    if (RunShell(prefix + probe) == 0) return prefix;
  }
  return std::nullopt;
}

struct Event {
  std::string kind;
  std::string line;
};

std::vector<Event> ReadLog(const fs::path& path) {
  static const std::regex kEvent("\"event\":\"([a-z-]+)\"");
  std::vector<Event> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, kEvent)) events.push_back({match[1], line});
  }
  return events;
}

std::optional<int> Field(const std::string& line, const std::string& name) {
  const std::regex field("\"" + name + "\":([0-9]+)");
  std::smatch match;
  if (!std::regex_search(line, match, field)) return std::nullopt;
  return std::stoi(match[1]);
}

// --- a run ----------------------------------------------------------------

// A folder with the six pictures as the build made them, one of them
// broken, and a headless run of the program on it.
class RunFolder {
 public:
  explicit RunFolder(fs::path root) : root_(std::move(root)), pictures_(root_ / "pictures") {
    fs::remove_all(root_);
    fs::create_directories(pictures_);
    test::CopyShippedPictures(pictures_);
  }
  ~RunFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const fs::path& root() const { return root_; }

  // Breaks the one file of the case; the five others stay as shipped.
  void Break(const Case& c) {
    const fs::path file = pictures_ / std::string(c.slot.file);
    Bytes bytes = ReadBytes(file);
    const int right = formats::kPageWidth - c.slot.put_x;
    const int bottom = formats::kPageHeight - c.slot.put_y;
    switch (c.row.fault) {
      case Fault::kMissing:
        fs::remove(file);
        return;
      case Fault::kEmpty:
        bytes.clear();
        break;
      case Fault::kSixBytes:
        bytes.resize(6);
        break;
      case Fault::kIdentifierFE:
        bytes[0] = 0xFE;
        break;
      case Fault::kLengthBeyondArray: {
        const int length = c.slot.capacity_bytes() + 2;
        PutWord(bytes, formats::kBsaveLengthField, length);
        bytes.resize(formats::kBsaveHeaderSize + static_cast<size_t>(length));
        break;
      }
      case Fault::kLengthBeyondFile:
        bytes.pop_back();
        break;
      case Fault::kTooWide:
        bytes = RecordFile(c.slot, right + 1, 1);
        break;
      case Fault::kTooTall:
        bytes = RecordFile(c.slot, 1, bottom + 1);
        break;
      case Fault::kRightEdge:
        bytes = RecordFile(c.slot, right, 1);
        break;
      case Fault::kBottomEdge:
        bytes = RecordFile(c.slot, 1, bottom);
        break;
      case Fault::kWidthZero:
        PutWord(bytes, kWidthAt, 0);
        break;
      case Fault::kHeightZero:
        PutWord(bytes, kHeightAt, 0);
        break;
      case Fault::kWidthNegative:
        PutWord(bytes, kWidthAt, -1);
        break;
      case Fault::kHeightNegative:
        PutWord(bytes, kHeightAt, -32768);
        break;
      case Fault::kDirectory:
        fs::remove(file);
        fs::create_directory(file);
        return;
      case Fault::kNoReadPermission:
        fs::permissions(file, fs::perms::none);
        // The run writes its log here, perhaps as another user.
        fs::permissions(root_, fs::perms::all);
        return;
      case Fault::kLowerCaseName: {
        std::string lower(c.slot.file);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char ch) { return static_cast<char>(std::tolower(ch)); });
        fs::rename(file, pictures_ / lower);
        return;
      }
    }
    WriteBytes(file, bytes);
  }

  // Runs the program headless on the folder, through `prefix` (another
  // user) if given; the exit code.
  int Run(const std::string& prefix = "") const {
    std::string command = prefix.empty() ? "" : prefix + " ";
    command += ShellQuote((BinDir() / "kartolin-notes").string()) + " --headless --dir " +
               ShellQuote(pictures_.string()) + " --log " + ShellQuote(log().string()) + " >" +
               ShellQuote(output().string()) + " 2>&1";
    return RunShell(command);
  }

  std::vector<Event> Events() const { return ReadLog(log()); }
  std::string Output() const { return test::ReadText(output()); }

 private:
  fs::path log() const { return root_ / "log.jsonl"; }
  fs::path output() const { return root_ / "output.txt"; }

  fs::path root_;
  fs::path pictures_;
};

fs::path ScratchRoot(const std::string& what) {
  std::string name = what;
  std::replace(name.begin(), name.end(), '/', '_');
  // Other builds may run the same test at the same time.
  return fs::path(::testing::TempDir()) / ("kn-bad-input-" + std::to_string(getpid()) + "-" + name);
}

// --- the table test -------------------------------------------------------

class BadInputTest : public ::testing::TestWithParam<Case> {};

TEST_P(BadInputTest, EndsWithItsErrorAndExitCode) {
  const Case& c = GetParam();
  RunFolder folder(ScratchRoot(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  folder.Break(c);
  std::string prefix;
  if (c.row.fault == Fault::kNoReadPermission) {
    const std::optional<std::string> unprivileged = UnprivilegedPrefix(folder.root());
    if (!unprivileged) {
      GTEST_SKIP() << "skipped: running as root, and neither setpriv nor unshare --user can run "
                      "the program as another user here, so every file is readable";
    }
    prefix = *unprivileged;
  }

  const int exit_code = folder.Run(prefix);
  const std::vector<Event> events = folder.Events();
  SCOPED_TRACE("program output: " + folder.Output());
  ASSERT_FALSE(events.empty()) << "no event log";
  // The run's errors, and the keys typed before the first: none on the
  // title screen, the gate's key once the page is on.
  std::vector<int> errors;
  int keys_before_error = 0;
  for (const Event& event : events) {
    if (event.kind == "error") errors.push_back(Field(event.line, "number").value_or(-1));
    if (event.kind == "key" && errors.empty()) ++keys_before_error;
  }
  EXPECT_EQ(events.back().kind, "exit");
  const std::optional<int> logged_exit = Field(events.back().line, "code");

  if (c.row.error == 0) {
    EXPECT_TRUE(errors.empty()) << "error " << errors.front();
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(logged_exit, 0);
    return;
  }
  EXPECT_EQ(errors, std::vector<int>{c.row.error});
  EXPECT_EQ(exit_code, kExitAfterError);
  EXPECT_EQ(logged_exit, kExitAfterError);
  EXPECT_EQ(keys_before_error, RaisedOnPage(c) ? 1 : 0)
      << (RaisedOnPage(c) ? "expected on the page" : "expected on the title screen");
}

INSTANTIATE_TEST_SUITE_P(EachFileEachFault, BadInputTest, ::testing::ValuesIn(AllCases()),
                         CaseName);

// --- the report's address -------------------------------------------------

std::optional<std::string> Address(const std::string& line) {
  static const std::regex kAddress("\"address\":\"([0-9A-F]{4}:[0-9A-F]{4})\"");
  std::smatch match;
  if (!std::regex_search(line, match, kAddress)) return std::nullopt;
  return match[1];
}

const FaultRow& RowOf(Fault fault) {
  return *std::find_if(std::begin(kFaults), std::end(kFaults),
                       [fault](const FaultRow& row) { return row.fault == fault; });
}

// The report names the failing call: each of the six loads and each of the
// six puts has an address of its own.
TEST(BadInputReport, EachFailingCallHasItsOwnAddress) {
  std::map<std::string, std::string> calls;  // address: the case that failed there
  for (const PictureSlot& slot : formats::kPictureSlots) {
    for (Fault fault : {Fault::kMissing, Fault::kWidthZero}) {
      const Case c{slot, RowOf(fault)};
      const std::string what = std::string(slot.file) + " " + std::string(c.row.name);
      RunFolder folder(ScratchRoot("address"));
      folder.Break(c);
      ASSERT_EQ(folder.Run(), kExitAfterError) << what;
      std::optional<std::string> address;
      for (const Event& event : folder.Events()) {
        if (event.kind == "error" && !address) address = Address(event.line);
      }
      ASSERT_TRUE(address.has_value()) << what << ": no address in the log";
      const auto [at, added] = calls.emplace(*address, what);
      EXPECT_TRUE(added) << what << " and " << at->second << " both report " << *address;
    }
  }
}

}  // namespace
}  // namespace kn::e2e
