// A GIF89a file, written as it goes to a byte sink: the logical screen with
// its global colour table and the loop-forever extension, then frames (a
// graphic control block with the delay, the image of a rectangle of the
// canvas, with its own colour table when its colours are not the global
// ones), then the trailer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "frontend/record/gif_lzw.h"
#include "frontend/render/render.h"

namespace kn::frontend {

class GifWriter {
 public:
  // Takes the file's bytes in order; a failed write throws out of it.
  using Sink = std::function<void(std::span<const uint8_t>)>;
  struct Rect {
    int left, top, width, height;
  };

  explicit GifWriter(Sink sink) : sink_(std::move(sink)) {}

  // The header, the logical screen of `width` x `height` and its colours.
  void Start(int width, int height, const Palette& global);
  // The rectangle `rect` of `canvas` (rows of `stride` indices), shown for
  // `delay` centiseconds and left in place for the next.
  void Frame(std::span<const uint8_t> canvas, int stride, Rect rect, uint16_t delay,
             const Palette& colours);
  void Finish();

 private:
  void Byte(uint8_t value) { buffer_.push_back(value); }
  void Word(int value);
  void Colours(const Palette& palette);
  void Flush();

  Sink sink_;
  Palette global_{};
  std::vector<uint8_t> buffer_;
  GifLzw lzw_;
};

}  // namespace kn::frontend
