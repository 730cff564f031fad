// What the page and grape tests share, through the machine and through the
// program: pictures as colour grids (fixtures the tests write, or the
// shipped files read back), the page and the animation worked out from the
// page's steps and the grape's moves, and a host that plays a whole run and
// keeps the planes at the waits the tests look at.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/bios_data_area.h"
#include "firmware/font.h"
#include "formats/picture_format.h"
#include "hardware/clock.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "support/bsave.h"
#include "support/files.h"
#include "support/page.h"
#include "support/scan_codes.h"

namespace kn::presentation_test {

using Bytes = std::vector<uint8_t>;

inline constexpr hardware::MachineTime kTick = hardware::kClocksPerTick;

using test::ColourAt;
using test::Grid;
using test::kBytesPerLine;
using test::kPageHeight;
using test::kPageWidth;
using test::PageOf;
using test::Planes;
using test::PlanesOf;
using test::SamePage;

// --- Pictures -------------------------------------------------------------

// A memory image: the BSAVE header, then the ImageRecord (width, height,
// and per row the four plane rows).
inline Bytes EncodePicture(const Grid& picture) {
  const int row_bytes = (picture.width() + 7) / 8;
  Bytes record = {static_cast<uint8_t>(picture.width()), static_cast<uint8_t>(picture.width() >> 8),
                  static_cast<uint8_t>(picture.height()),
                  static_cast<uint8_t>(picture.height() >> 8)};
  for (int y = 0; y < picture.height(); ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int b = 0; b < row_bytes; ++b) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = 8 * b + bit;
          if (x < picture.width() && (picture.at(x, y) >> plane) & 1) {
            byte |= static_cast<uint8_t>(0x80 >> bit);
          }
        }
        record.push_back(byte);
      }
    }
  }
  return test::Bsave{record}.Encode();
}

inline Grid DecodePicture(const Bytes& file) {
  auto word = [&file](size_t at) { return file.at(at) | file.at(at + 1) << 8; };
  constexpr size_t kRecord = 7;
  Grid picture(word(kRecord), word(kRecord + 2));
  const int row_bytes = (picture.width() + 7) / 8;
  size_t at = kRecord + 4;
  for (int y = 0; y < picture.height(); ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int b = 0; b < row_bytes; ++b, ++at) {
        for (int bit = 0; bit < 8; ++bit) {
          const int x = 8 * b + bit;
          if (x < picture.width() && file.at(at) & (0x80 >> bit)) {
            picture.at(x, y) |= static_cast<uint8_t>(1 << plane);
          }
        }
      }
    }
  }
  return picture;
}

using Pictures = std::map<std::string, Grid, std::less<>>;

// The six picture files of `dir`.
inline Pictures ReadPictures(const std::filesystem::path& dir) {
  Pictures pictures;
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    pictures.emplace(slot.file, DecodePicture(test::ReadBytes(dir / slot.file)));
  }
  return pictures;
}

// The grape block: picture columns 2 to 9, rows 27 to 38 of "GRAPE.BAX".
inline constexpr int kGrapeBlockColumn = 2;
inline constexpr int kGrapeBlockRow = 27;

// Fixtures: patterned pictures of sizes that fit their arrays and, at
// their places, the page. T2 reaches under the text of rows 14 to 16,
// which is written after it. GRAPE is plain green but for its grape block,
// whose pixels each have a colour of their own place.
struct Fixture {
  std::string_view file;
  int width;
  int height;
  int seed;
};
inline constexpr std::array<Fixture, 6> kFixtures = {{
    {"T1.BAX", 76, 40, 1},
    {"LOGO.BAX", 200, 60, 2},
    {"T2.BAX", 130, 48, 3},
    {"GRAPE.BAX", 40, 60, 4},
    {"211.BAX", 120, 80, 5},
    {"OWORD.BAX", 64, 30, 6},
}};
inline constexpr uint8_t kGrapeBackground = 2;

inline uint8_t GrapeBlockColour(int i, int r) {
  return static_cast<uint8_t>(1 + (i + 8 * r) % 15);
}

inline Grid FixturePicture(const Fixture& fixture) {
  Grid picture(fixture.width, fixture.height);
  for (int y = 0; y < fixture.height; ++y) {
    for (int x = 0; x < fixture.width; ++x) {
      if (fixture.file == "GRAPE.BAX") {
        const int i = x - kGrapeBlockColumn, r = y - kGrapeBlockRow;
        const bool block = i >= 0 && i < 8 && r >= 0 && r < 12;
        picture.at(x, y) = block ? GrapeBlockColour(i, r) : kGrapeBackground;
      } else {
        picture.at(x, y) = static_cast<uint8_t>(1 + (fixture.seed * 5 + x / 3 + 2 * (y / 2)) % 15);
      }
    }
  }
  return picture;
}

inline Pictures FixturePictures() {
  Pictures pictures;
  for (const Fixture& fixture : kFixtures) pictures.emplace(fixture.file, FixturePicture(fixture));
  return pictures;
}

// Writes the fixture files into `dir`, all but `except`.
inline void WriteFixturePictures(const std::filesystem::path& dir, std::string_view except = {}) {
  for (const Fixture& fixture : kFixtures) {
    if (fixture.file == except) continue;
    test::WriteBytes(dir / fixture.file, EncodePicture(FixturePicture(fixture)));
  }
}

// --- The page ---------------------------------------------------------------

// One drawing step of the page, in order: a text at its row and column,
// with the pixels its cells cover, or a picture at its corner.
struct PageStep {
  std::string_view picture;  // empty: a text
  int row_or_x;
  int column_or_y;
  std::string_view text = {};
  uint8_t colour = 0;
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// clang-format off
inline constexpr std::array<PageStep, 27> kPageSteps = {{
    {{}, 3, 25, "he first thing you see are the pictures.", 15, 192, 511, 32, 47},
    {{}, 4, 26, "Color Bit Map illustrations in BASIC text.", 15, 200, 535, 48, 63},
    {{}, 5, 26, "This is uncommon stuff,  made with KARTOLIN.", 15, 200, 551, 64, 79},
    {"T1.BAX", 116, 32},
    {"GRAPE.BAX", 54, 63},
    {{}, 7, 26, "Your PCPaintbrush .PCX", 15, 200, 375, 96, 111},
    {{}, 8, 15, "files can be a source of clip art", 15, 112, 375, 112, 127},
    {{}, 9, 15, "for BASIC.  It is easy,  but the", 15, 112, 367, 128, 143},
    {{}, 10, 15, "simple steps are rarely published.", 15, 112, 383, 144, 159},
    {"LOGO.BAX", 390, 84},
    {{}, 12, 15, "BASIC was not  dedicated forever  to boxes and text.", 15, 112, 527, 176, 191},
    {{}, 13, 15, "Vanity should be reason enough to want your programs", 15, 112, 527, 192, 207},
    {"T2.BAX", 94, 210},
    {{}, 14, 27, "to look distinctive.  In a more practical", 15, 208, 535, 208, 223},
    {{}, 15, 27, "sense, illustration is clearly needed to", 15, 208, 527, 224, 239},
    {{}, 16, 27, "help describe any difficult process.", 15, 208, 495, 240, 255},
    {{}, 18, 34, "The bright things on this page", 15, 264, 503, 272, 287},
    {{}, 19, 34, "are 16 color bit map graphics at", 15, 264, 519, 288, 303},
    {{}, 20, 15, "VGA resolution.  The KRATOLIN utility clips any part", 15, 112, 527, 304, 319},
    {{}, 21, 15, "of the painted screen and  BSAVEs the art to be used", 15, 112, 527, 320, 335},
    {{}, 22, 15, "later, anywhere, in your BASIC programs.  It is just", 15, 112, 527, 336, 351},
    {{}, 23, 15, "that simple and quick.", 15, 112, 287, 352, 367},
    {{}, 25, 13, "For more information on KARTOLIN and", 7, 96, 383, 384, 399},
    {{}, 26, 13, "graphics loading read KARTOLIN . DOC.", 7, 96, 391, 400, 415},
    {{}, 28, 30, "Press any key to exit", 6, 232, 399, 432, 447},
    {"211.BAX", 430, 352},
    {"OWORD.BAX", 400, 404},
}};
// clang-format on

inline constexpr uint8_t kFrameColour = 4;

// Opaque 8x16 cells from the machine's font, rows and columns 1-based.
inline void PaintText(Grid& grid, int row, int column, std::string_view text, uint8_t foreground,
                      uint8_t background = 0) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int x0 = 8 * (column - 1 + static_cast<int>(i)), y0 = 16 * (row - 1);
    for (int line = 0; line < 16; ++line) {
      const uint8_t bits = firmware::kFont8x16[static_cast<uint8_t>(text[i]) * 16 + line];
      for (int bit = 0; bit < 8; ++bit) {
        grid.at(x0 + bit, y0 + line) = bits & (0x80 >> bit) ? foreground : background;
      }
    }
  }
}

inline void PaintPicture(Grid& grid, const Grid& picture, int x0, int y0) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) grid.at(x0 + x, y0 + y) = picture.at(x, y);
  }
}

// The page as its steps draw it, later steps over earlier ones: the frame
// on (1, 1) to (639, 479), then the texts and pictures; with
// `steps` < kPageSteps.size(), only the first `steps` of them.
inline Grid ExpectedPage(const Pictures& pictures, size_t steps = kPageSteps.size()) {
  Grid page;
  for (int x = 1; x < kPageWidth; ++x) page.at(x, 1) = page.at(x, kPageHeight - 1) = kFrameColour;
  for (int y = 1; y < kPageHeight; ++y) page.at(1, y) = page.at(kPageWidth - 1, y) = kFrameColour;
  for (size_t i = 0; i < steps; ++i) {
    const PageStep& step = kPageSteps[i];
    if (step.picture.empty()) {
      PaintText(page, step.row_or_x, step.column_or_y, step.text, step.colour);
    } else {
      PaintPicture(page, pictures.find(step.picture)->second, step.row_or_x, step.column_or_y);
    }
  }
  return page;
}

// --- The animation ----------------------------------------------------------

// An 8 x 12 block at a byte column.
using Block = std::array<uint8_t, 8 * 12>;
inline constexpr int kBlockRows = 12;

inline Block BlockAt(const Grid& grid, int column, int y) {
  Block block{};
  for (int r = 0; r < kBlockRows; ++r) {
    for (int i = 0; i < 8; ++i) block[r * 8 + i] = grid.at(8 * column + i, y + r);
  }
  return block;
}

// Only the rows on the visible page show.
inline void PutBlock(Grid& grid, const Block& block, int column, int y) {
  for (int r = 0; r < kBlockRows && y + r < kPageHeight; ++r) {
    for (int i = 0; i < 8; ++i) grid.at(8 * column + i, y + r) = block[r * 8 + i];
  }
}

// The grape's top after fall frame n (0: its place in the picture).
constexpr int FallY(int n) {
  return 90 + n * (n + 2);
}
inline constexpr int kFallFrames = 19;
inline constexpr int kGrapeColumn = 7;
inline constexpr int kPatchColumn = 4;
inline constexpr int kLandingColumn = 9;
inline constexpr int kLandingY = 457;
inline constexpr int kLandingPatchY = 460;
inline constexpr int kRollY = 463;
inline constexpr int kRollSteps = 6;
inline constexpr int kEndColumn = 16;

// The page at every wait for time of the animation, from the page at its
// key wait: 19 fall frames, the landing, six roll steps. The last one
// stands through the final pause.
inline std::vector<Grid> AnimationPages(const Grid& page) {
  const Block grape = BlockAt(page, kGrapeColumn, FallY(0));
  const Block patch = BlockAt(page, kPatchColumn, FallY(0));
  std::vector<Grid> pages;
  Grid grid = page;
  for (int n = 1; n <= kFallFrames; ++n) {
    PutBlock(grid, patch, kGrapeColumn, FallY(n - 1));
    PutBlock(grid, grape, kGrapeColumn, FallY(n));
    pages.push_back(grid);
  }
  PutBlock(grid, grape, kLandingColumn, kLandingY);
  pages.push_back(grid);
  PutBlock(grid, patch, kLandingColumn, kLandingPatchY);
  for (int column = kLandingColumn + 1; column < kEndColumn; ++column) {
    PutBlock(grid, patch, column, kRollY);
    PutBlock(grid, grape, column + 1, kRollY);
    pages.push_back(grid);
  }
  return pages;
}

// --- Planes -----------------------------------------------------------------

// The block at a byte column and scan line, which may lie beyond the page.
inline Block BlockIn(const Planes& planes, int column, int y) {
  Block block{};
  for (int r = 0; r < kBlockRows; ++r) {
    for (int i = 0; i < 8; ++i) block[r * 8 + i] = ColourAt(planes, 8 * column + i, y + r);
  }
  return block;
}

// --- A host for whole runs ---------------------------------------------------

// What the host kept at one wait: when, and all of video memory.
struct Shot {
  hardware::MachineTime at = 0;
  Planes planes;
};

// Plays a whole run on a virtual clock as a person who types Space at
// every wait for a key, and keeps the planes at the animation's key wait,
// at the first idle of each of its waits for time and at the final pause.
//
// On the page, the first key check is the key flush's. The animation's key
// wait is a check that follows a check with nothing done in between, not
// even taking a key: the flush never makes one, as it takes the key it
// finds or stops.
class RunHost : public pc::Host {
 public:
  // Typed at the key flush's first check.
  std::vector<Bytes> at_flush;

  std::optional<Shot> key_wait;  // the animation's key wait, when it came to one
  std::vector<Shot> time_waits;  // each wait for time after the key flush, at its start
  std::optional<Shot> final_pause;

  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait) override {
    using hardware::WaitKind;
    if (++idles_ > kMaxIdles) throw std::runtime_error("the run does not come to an end");
    const bool on_page = machine.vga().display_mode() == hardware::DisplayMode::kPlanar640x480;
    switch (wait.kind) {
      case WaitKind::kKey:  // the gate's pause, the closing prompt
        machine.keyboard_controller().Send(test::kSpace, wait.now);
        return wait.now;
      case WaitKind::kKeyPoll:
        if (!on_page) return wait.now;
        if (!flush_seen_) {
          flush_seen_ = true;
          for (const Bytes& key : at_flush) machine.keyboard_controller().Send(key, wait.now);
          return wait.now;
        }
        page_polled_ = true;
        if (wait.new_wait || wait.took_key) return wait.now;
        if (!key_wait) key_wait = Take(machine);
        machine.keyboard_controller().Send(test::kSpace, wait.now);
        return wait.now;
      case WaitKind::kTime:
        if (page_polled_ && wait.new_wait) time_waits.push_back(Take(machine));
        return wait.next_event;
      case WaitKind::kTimedKey:
        if (wait.new_wait && !final_pause) final_pause = Take(machine);
        return wait.next_event;
    }
    return wait.next_event;
  }

 private:
  static constexpr int kMaxIdles = 100'000;
  static Shot Take(pc::Machine& machine) { return {machine.now(), PlanesOf(machine.vga())}; }

  int idles_ = 0;
  bool flush_seen_ = false;
  bool page_polled_ = false;  // a check on the page after the flush's first
};

}  // namespace kn::presentation_test
