// The LZW code of one GIF image of 8-bit colour indices, as every GIF
// decoder reads it: codes of 9 to 12 bits packed least significant bit
// first, a clear code at the start and whenever the code table is full,
// the end code last. The table is an open-addressed hash of (prefix,
// pixel) pairs small enough to stay in the first-level cache; beside it,
// the codes of the runs of one colour that the table holds, so that a run
// of a colour is matched by counting its pixels rather than a look-up each.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kn::frontend {

class GifLzw {
 public:
  static constexpr int kMinimumCodeSize = 8;  // 256 colours

  GifLzw();

  // Starts an image: the code bytes so far are dropped.
  void Begin();
  // The image's next pixels, in order (row after row).
  void Add(std::span<const uint8_t> pixels);
  // Ends the image; the code bytes, without the minimum code size before
  // them or the sub-block framing round them.
  std::span<const uint8_t> Finish();

 private:
  void Put(uint32_t code);
  void NewTable();
  // From a string of one pixel at `pixels[at - 1]`: as many more of its
  // colour as the table has a run for; returns where the match stops.
  size_t MatchRun(std::span<const uint8_t> pixels, size_t at);

  // The (prefix, pixel) key above the code; 0 is an empty slot, for no
  // string has code 0.
  std::vector<uint32_t> slots_;
  // For each colour, the codes of its runs in the table: [k] of k + 1 pixels.
  std::array<std::vector<uint16_t>, 256> runs_;
  std::vector<uint8_t> bytes_;
  uint64_t bits_ = 0;  // not yet whole bytes
  int bit_count_ = 0;
  uint32_t next_code_ = 0;
  int code_bits_ = 0;
  uint32_t code_limit_ = 0;  // the first code that needs one bit more
  int32_t prefix_ = -1;      // the code of the string read so far, or none
};

}  // namespace kn::frontend
