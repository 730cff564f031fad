// kartolin check: the six shipped pictures pass, and broken copies fail with
// the line that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/picture_format.h"
#include "kartolin/clip/bsave_picture.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

namespace fs = std::filesystem;
using testing::BinDir;
using testing::CopyShippedPictures;
using testing::PatternPicture;
using testing::ReadBytes;
using testing::RunKartolin;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(CheckCliTest, TheSixShippedPicturesPass) {
  const auto result = RunKartolin({"check", BinDir().string()});
  EXPECT_EQ(result.code, 0) << result.out;
  int lines = 0;
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    EXPECT_NE(result.out.find(std::string(slot.file) + ": ok ("), std::string::npos) << result.out;
    ++lines;
  }
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), lines);
}

std::vector<uint8_t> Picture(int width, int height) {
  return WriteBsavePicture(PatternPicture(width, height), kStoredSegment, 0);
}

struct Breakage {
  const char* name;
  std::function<void(const fs::path&)> apply;
  const char* line;
};

TEST(CheckCliTest, BrokenCopiesFailWithTheRightLine) {
  const std::vector<Breakage> table = {
      {"wrong identifier",
       [](const fs::path& d) {
         std::vector<uint8_t> b = ReadBytes(d / "T1.BAX");
         b[0] = 0xFE;
         WriteBytes(d / "T1.BAX", b);
       },
       "T1.BAX: FAIL: identifier FEh, not FDh\n"},
      {"too long for its array",
       // 4 + 4 * 29 * 10 = 1164 bytes.
       [](const fs::path& d) { WriteBytes(d / "OWORD.BAX", Picture(80, 29)); },
       "OWORD.BAX: FAIL: length 1164 bytes exceeds the array's 1134\n"},
      {"too wide for the page at its place",
       [](const fs::path& d) { WriteBytes(d / "211.BAX", Picture(211, 4)); },
       "211.BAX: FAIL: 211x4 is too wide for the page at 430,352 (at most 210 pixels)\n"},
      {"too high for the page at its place",
       [](const fs::path& d) { WriteBytes(d / "LOGO.BAX", Picture(8, 397)); },
       "LOGO.BAX: FAIL: 8x397 is too high for the page at 390,84 (at most 396 pixels)\n"},
      {"truncated",
       [](const fs::path& d) {
         std::vector<uint8_t> b = ReadBytes(d / "GRAPE.BAX");
         b.resize(b.size() - 10);
         WriteBytes(d / "GRAPE.BAX", b);
       },
       "GRAPE.BAX: FAIL: truncated: 1290 of 1300 data bytes\n"},
      {"record longer than its length",
       [](const fs::path& d) {
         std::vector<uint8_t> b = Picture(16, 4);  // record 36 bytes
         b[5] = 35;
         WriteBytes(d / "T2.BAX", b);
       },
       "T2.BAX: FAIL: the 16x4 record needs 36 bytes, but only 35 are there\n"},
      {"shorter than the header",
       [](const fs::path& d) {
         WriteBytes(d / "T2.BAX", std::vector<uint8_t>{0xFD, 0, 0});
       },
       "T2.BAX: FAIL: truncated: 3 bytes, shorter than the 7-byte header\n"},
      {"missing", [](const fs::path& d) { fs::remove(d / "LOGO.BAX"); },
       "LOGO.BAX: FAIL: missing\n"},
  };
  for (const Breakage& row : table) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    CopyShippedPictures(dir.path());
    row.apply(dir.path());
    const auto result = RunKartolin({"check", dir.path().string()});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find(row.line), std::string::npos) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 6) << result.out;
    EXPECT_EQ(result.out.find("FAIL", result.out.find("FAIL") + 1), std::string::npos)
        << "only the broken file fails:\n"
        << result.out;
  }
}

TEST(CheckCliTest, NamesMatchAsDosMatchesThem) {
  ScratchDir dir;
  CopyShippedPictures(dir.path());
  fs::rename(dir / "T2.BAX", dir / "t2.bax");
  fs::rename(dir / "OWORD.BAX", dir / "Oword.Bax");
  const auto result = RunKartolin({"check", dir.path().string()});
  EXPECT_EQ(result.code, 0) << result.out;
  EXPECT_NE(result.out.find("T2.BAX: ok ("), std::string::npos) << result.out;
}

// Several names for one picture: the name as the page spells it wins, and
// no other is looked for; without it the byte-wise smallest, named with the
// others. A broken file under the name that loses shows which one was read.
TEST(CheckCliTest, OfNamesThatDifferOnlyInCaseTheOneThePageReadsIsChecked) {
  ScratchDir dir;
  CopyShippedPictures(dir.path());
  WriteBytes(dir / "t1.bax", std::vector<uint8_t>{0xFE});
  fs::rename(dir / "T2.BAX", dir / "T2.bax");
  WriteBytes(dir / "t2.BAX", std::vector<uint8_t>{0xFE});
  const auto result = RunKartolin({"check", dir.path().string()});
  EXPECT_EQ(result.code, 0) << result.out;
  EXPECT_NE(result.out.find("T1.BAX: ok (72x48, 1732 of 2698 bytes)\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("bytes); T2.bax and t2.BAX differ only in case; the first is read\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace kn::kartolin
