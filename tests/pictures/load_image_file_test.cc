// LoadImageFile: BSAVE files into the picture arrays, and every way a file
// can be wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/console_test_support.h"
#include "errors/runtime_error.h"
#include "pictures/picture_array.h"
#include "pictures/picture_loader.h"
#include "support/bsave.h"
#include "support/other_user.h"
#include "support/scratch_dir.h"

namespace kn::pictures {
namespace {

using console_test::Bytes;
using console_test::Pattern;
using pc::Machine;
using pc::MachineConfig;
using test::Bsave;

inline constexpr uint8_t kGuard = 0xEE;
inline constexpr uint16_t kArraysEnd = 0x7A38;

class LoadImageFileTest : public ::testing::Test {
 protected:
  LoadImageFileTest() {
    // Guard bytes everywhere a load must not write, arrays included.
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      machine_.memory().Write8(hardware::Linear(kDataSegment, static_cast<uint16_t>(offset)),
                               kGuard);
    }
  }

  // The run-time error the load raised, or 0.
  uint16_t Load(const std::string& name, uint16_t offset, int16_t offset_given = kOffsetGiven) {
    try {
      loader_.LoadImageFile(name, offset, offset_given);
    } catch (const errors::RuntimeError& error) {
      return error.number();
    }
    return 0;
  }

  Bytes At(uint16_t segment, uint16_t offset, size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
      bytes[i] =
          machine_.memory().Peek8(hardware::Linear(segment, static_cast<uint16_t>(offset + i)));
    }
    return bytes;
  }
  Bytes At(uint16_t offset, size_t count) { return At(kDataSegment, offset, count); }

  // True when the data segment holds guard bytes everywhere but in
  // [offset, offset + bytes.size()), which holds `bytes`.
  ::testing::AssertionResult OnlyWritten(uint16_t offset, const Bytes& bytes) {
    for (uint32_t at = 0; at < 0x10000; ++at) {
      if (at >= 0xFFF0) continue;  // the header buffer
      uint8_t expected = kGuard;
      if (at >= offset && at < offset + bytes.size()) expected = bytes[at - offset];
      uint8_t actual =
          machine_.memory().Peek8(hardware::Linear(kDataSegment, static_cast<uint16_t>(at)));
      if (actual != expected) {
        return ::testing::AssertionFailure() << "byte " << std::hex << at << "h is " << int{actual}
                                             << "h, not " << int{expected} << "h";
      }
    }
    return ::testing::AssertionSuccess();
  }

  test::ScratchDir folder_;
  Machine machine_{MachineConfig{.directory = folder_.path()}};
  console::Console console_{machine_};
  PictureLoader loader_{machine_, console_.end()};
};

TEST_F(LoadImageFileTest, FillsEachArrayToItsCapacity) {
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    Bytes data = Pattern(static_cast<size_t>(slot.capacity_bytes()), slot.offset);
    folder_.Write(std::string(slot.file), Bsave{data}.Encode());
  }
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    ASSERT_EQ(Load(std::string(slot.file), slot.offset), 0) << slot.file;
  }
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    EXPECT_EQ(At(slot.offset, static_cast<size_t>(slot.capacity_bytes())),
              Pattern(static_cast<size_t>(slot.capacity_bytes()), slot.offset))
        << slot.file;
  }
  EXPECT_EQ(At(0x0000, 0x36), Bytes(0x36, kGuard)) << "before the arrays";
  EXPECT_EQ(At(kArraysEnd, 0x100), Bytes(0x100, kGuard)) << "after the arrays";
  EXPECT_EQ(machine_.dos().open_files(), 0);
}

TEST_F(LoadImageFileTest, LengthZeroLoadsNothing) {
  folder_.Write("GRAPE.BAX", Bsave{{}}.Encode());
  EXPECT_EQ(Load("GRAPE.BAX", kGrapeArray.offset), 0);
  EXPECT_TRUE(OnlyWritten(kGrapeArray.offset, {}));
}

TEST_F(LoadImageFileTest, ShorterLengthFillsOnlyTheFirstBytesAndSurplusIsIgnored) {
  Bytes data = Pattern(200);
  folder_.Write("T1.BAX", Bsave{data, 0xFD, 0x2000, 0, 120}.Encode());
  EXPECT_EQ(Load("T1.BAX", kT1Array.offset), 0);
  EXPECT_TRUE(OnlyWritten(kT1Array.offset, Bytes(data.begin(), data.begin() + 120)));
}

TEST_F(LoadImageFileTest, StoredSegmentAndOffsetPlayNoPart) {
  Bytes data = Pattern(64);
  for (auto [segment, offset] :
       {std::pair<uint16_t, uint16_t>{0xB800, 0x0000}, {0x2000, 0x1234}, {0xA000, 0xFFFF}}) {
    folder_.Write("LOGO.BAX", Bsave{data, 0xFD, segment, offset}.Encode());
    EXPECT_EQ(Load("LOGO.BAX", kLogoArray.offset), 0);
    EXPECT_TRUE(OnlyWritten(kLogoArray.offset, data)) << std::hex << segment << ":" << offset;
  }
}

TEST_F(LoadImageFileTest, ShortHeaderIsBadFileMode) {
  for (size_t size : {0, 1, 6}) {
    Bytes file = Bsave{Pattern(4)}.Encode();
    file.resize(size);
    folder_.Write("T2.BAX", file);
    EXPECT_EQ(Load("T2.BAX", kT2Array.offset), errors::kBadFileMode) << size << " bytes";
    EXPECT_TRUE(OnlyWritten(kT2Array.offset, {}));
    EXPECT_EQ(machine_.dos().open_files(), 0);
  }
}

TEST_F(LoadImageFileTest, WrongIdentifierIsBadFileModeWithNothingWritten) {
  for (uint8_t identifier : std::initializer_list<uint8_t>{0xFE, 0x00, 0xFC, 0xFF}) {
    folder_.Write("211.BAX", Bsave{Pattern(32), identifier}.Encode());
    EXPECT_EQ(Load("211.BAX", k211Array.offset), errors::kBadFileMode) << int{identifier};
    EXPECT_TRUE(OnlyWritten(k211Array.offset, {}));
    EXPECT_EQ(machine_.dos().open_files(), 0);
  }
}

TEST_F(LoadImageFileTest, ShortDataIsBadFileModeAndKeepsWhatArrived) {
  Bytes data = Pattern(40);
  folder_.Write("OWORD.BAX", Bsave{data, 0xFD, 0x2000, 0, 100}.Encode());
  EXPECT_EQ(Load("OWORD.BAX", kOwordArray.offset), errors::kBadFileMode);
  EXPECT_TRUE(OnlyWritten(kOwordArray.offset, data));
  EXPECT_EQ(machine_.dos().open_files(), 0);
}

// A length the destination cannot hold is refused before a byte is
// written: at an array's start the array's capacity counts, elsewhere the
// room to the end of the arrays.
TEST_F(LoadImageFileTest, LengthBeyondTheDestinationIsRefusedWithNothingWritten) {
  struct Case {
    uint16_t offset;
    uint32_t room;
  };
  for (Case c : {Case{kGrapeArray.offset, kGrapeArray.capacity_bytes},
                 Case{kT1Array.offset, kT1Array.capacity_bytes},
                 Case{kOwordArray.offset, kOwordArray.capacity_bytes},
                 Case{0x7000, kArraysEnd - 0x7000u}, Case{0x0010, kArraysEnd - 0x0010u}}) {
    folder_.Write("BIG.BAX", Bsave{Pattern(c.room + 1)}.Encode());
    EXPECT_EQ(Load("BIG.BAX", c.offset), errors::kBadFileMode) << std::hex << c.offset;
    EXPECT_TRUE(OnlyWritten(c.offset, {}));
    EXPECT_EQ(machine_.dos().open_files(), 0);
    folder_.Write("FITS.BAX", Bsave{Pattern(c.room)}.Encode());
    EXPECT_EQ(Load("FITS.BAX", c.offset), 0) << std::hex << c.offset;
    EXPECT_TRUE(OnlyWritten(c.offset, Pattern(c.room)));
    for (uint32_t i = 0; i < c.room; ++i) {
      machine_.memory().Write8(hardware::Linear(kDataSegment, static_cast<uint16_t>(c.offset + i)),
                               kGuard);
    }
  }
}

TEST_F(LoadImageFileTest, LoadSegmentNamesWhereTheDataGo) {
  Bytes data = Pattern(16);
  folder_.Write("A.BAX", Bsave{data}.Encode());
  loader_.SetLoadSegment(0x3000);
  EXPECT_EQ(Load("A.BAX", 0x0100), 0);
  EXPECT_EQ(At(0x3000, 0x0100, 16), data);
  EXPECT_TRUE(OnlyWritten(0, {}));
  // Never past the end of the segment.
  EXPECT_EQ(Load("A.BAX", 0xFFF8), errors::kBadFileMode);
  EXPECT_EQ(At(0x3000, 0xFFF8, 8), Bytes(8, 0));
  loader_.SetLoadSegment(kDataSegment);
  EXPECT_EQ(loader_.load_segment(), kDataSegment);
}

TEST_F(LoadImageFileTest, ExactlyTwoReadsStraightIntoTheArray) {
  folder_.Write("GRAPE.BAX", Bsave{Pattern(500)}.Encode());
  uint64_t before = machine_.Activity();
  EXPECT_EQ(Load("GRAPE.BAX", kGrapeArray.offset), 0);
  EXPECT_EQ(machine_.Activity() - before, 4u) << "open, read 7, read L, close";
}

TEST_F(LoadImageFileTest, NameIsTakenInCapitals) {
  folder_.Write("T1.BAX", Bsave{Pattern(8)}.Encode());
  EXPECT_EQ(Load("t1.bax", kT1Array.offset), 0);
  EXPECT_TRUE(OnlyWritten(kT1Array.offset, Pattern(8)));
}

TEST_F(LoadImageFileTest, OpenFailuresByDosError) {
  std::filesystem::create_directory(folder_.path() / "T1.BAX");
  EXPECT_EQ(Load("MISSING.BAX", kT1Array.offset), errors::kFileNotFound);
  EXPECT_EQ(Load("NOWHERE\\T1.BAX", kT1Array.offset), errors::kPathNotFound);
  EXPECT_EQ(Load("T1.BAX", kT1Array.offset), errors::kPathFileAccessError)
      << "a directory where the file should be";
  EXPECT_EQ(Load("", kT1Array.offset), errors::kFileNotFound);
  EXPECT_TRUE(OnlyWritten(0, {}));
  EXPECT_EQ(machine_.dos().open_files(), 0);
}

TEST_F(LoadImageFileTest, NoHandleFreeIsTooManyFiles) {
  folder_.Write("A.BAX", Bsave{Pattern(8)}.Encode());
  while (machine_.dos().Open("A.BAX", firmware::kOpenReadOnly).ok()) {
  }
  EXPECT_EQ(Load("A.BAX", kT1Array.offset), errors::kTooManyFiles);
}

// As a user whom the file's permissions bind (as root, in a child that is
// the nobody user), to whom the folder is open.
TEST_F(LoadImageFileTest, UnreadableFileIsAccessDenied) {
  folder_.Write("T2.BAX", Bsave{Pattern(8)}.Encode());
  std::filesystem::permissions(folder_.path() / "T2.BAX", std::filesystem::perms::none);
  test::LetOthersIn(folder_.path());
  std::optional<int> error =
      test::AsUnprivilegedUser([this] { return Load("T2.BAX", kT2Array.offset); });
  if (!error) {
    GTEST_SKIP() << test::kNoUnprivilegedUser;
  }
  EXPECT_EQ(*error, errors::kPathFileAccessError);
}

TEST_F(LoadImageFileTest, CriticalErrorGivesTheHandlersNumber) {
  folder_.Write("T2.BAX", Bsave{Pattern(8)}.Encode());
  machine_.dos().InjectCriticalError(firmware::critical::kNotReady);
  EXPECT_EQ(Load("T2.BAX", kT2Array.offset), errors::kDiskNotReady);
  EXPECT_EQ(machine_.dos().open_files(), 0);
  EXPECT_TRUE(OnlyWritten(0, {}));
}

TEST_F(LoadImageFileTest, OffsetMustBeMarkedAsGiven) {
  folder_.Write("T1.BAX", Bsave{Pattern(8)}.Encode());
  EXPECT_EQ(Load("T1.BAX", kT1Array.offset, 0), errors::kIllegalFunctionCall);
  EXPECT_EQ(machine_.dos().open_files(), 0);
}

TEST_F(LoadImageFileTest, ErrorNamesTheCallersSite) {
  const errors::CallSite where{0x1000, 0x0029};
  try {
    loader_.LoadImageFile("MISSING.BAX", kT1Array.offset, kOffsetGiven, where);
    FAIL() << "loaded";
  } catch (const errors::RuntimeError& error) {
    EXPECT_EQ(error.site(), where);
  }
}

}  // namespace
}  // namespace kn::pictures
