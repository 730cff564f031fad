// The screen scaled to the picture's size in the window, crisp: along each
// axis every pixel is first repeated a whole number of times, at least as
// often as the picture needs (nearest neighbour); when that is not the
// picture's size exactly, the repeated screen is then brought down to it
// linearly, so that no pixel comes out a column or row wider than its
// neighbour and only the edges between pixels blend. At a whole scale this
// is nearest neighbour alone.
//
// Each output row depends on at most two rows of the screen, so a screen
// whose rows changed is scaled again only where they reach. Pure, so that it
// is tested without a display; pixels are 32 bits in any layout.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/render/render.h"
#include "frontend/sdl/picture_layout.h"
#include "hardware/vga_changes.h"

namespace kn::frontend::sdl {

// Rows first..last of the output, inclusive.
struct RowSpan {
  int first;
  int last;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The rows of `rows` in `frame` (`size.width` pixels a row) that show
// anything but `black`: all that a picture of black needs scaled into it.
hardware::ScanLines PaintedRows(const uint32_t* frame, ScreenSize size, uint32_t black,
                                const hardware::ScanLines& rows);

class PictureScaler {
 public:
  PictureScaler(ScreenSize frame, ScreenSize picture);

  ScreenSize frame() const { return frame_; }
  ScreenSize picture() const { return picture_; }
  // Nearest neighbour alone: the picture is a whole multiple of the screen.
  bool exact() const { return exact_columns_ && exact_rows_; }

  // Writes the rows of the picture that read any of the screen's rows in
  // `changed` into `out` (`out_pitch` pixels from one row to the next,
  // `out` being the picture's top-left pixel), from `frame` (`frame_pitch`
  // pixels a row); returns the spans of rows written, top to bottom.
  std::vector<RowSpan> Scale(const uint32_t* frame, int frame_pitch,
                             const hardware::ScanLines& changed, uint32_t* out,
                             int out_pitch) const;

 private:
  // An output pixel along one axis: the screen pixel `first`, blended with
  // `second` by weight/256 of it.
  struct Tap {
    int first;
    int second;
    uint32_t weight;
  };
  PictureScaler(ScreenSize frame, ScreenSize picture, Prescale prescale);
  // `in` pixels, each repeated `repeat` times, brought to `out`.
  static std::vector<Tap> TapsFor(int in, int out, int repeat);
  void ScaleRow(const uint32_t* source, uint32_t* out) const;

  ScreenSize frame_;
  ScreenSize picture_;
  int repeat_;  // across
  bool exact_columns_;
  bool exact_rows_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  mutable std::vector<uint32_t> blended_;  // a screen row blended from two
};

}  // namespace kn::frontend::sdl
