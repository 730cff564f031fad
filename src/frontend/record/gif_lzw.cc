#include "frontend/record/gif_lzw.h"

#include <algorithm>

namespace kn::frontend {
namespace {

inline constexpr uint32_t kClearCode = 1u << GifLzw::kMinimumCodeSize;
inline constexpr uint32_t kEndCode = kClearCode + 1;
inline constexpr uint32_t kFirstCode = kClearCode + 2;
// At this code the table is full: a clear code goes out instead.
inline constexpr uint32_t kLastCode = 4095;
inline constexpr int kCodeBits = 12;  // below a 12-bit prefix and an 8-bit pixel
inline constexpr uint32_t kCodeMask = (1u << kCodeBits) - 1;
// Two slots for every code: a look-up rarely goes past the second.
inline constexpr int kSlotBits = 13;
inline constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

uint32_t SlotOf(uint32_t key) {
  return (key * 0x9E37'79B1u) >> (32 - kSlotBits);
}

}  // namespace

GifLzw::GifLzw() : slots_(size_t{1} << kSlotBits) {}

void GifLzw::NewTable() {
  std::fill(slots_.begin(), slots_.end(), 0);
  for (uint32_t colour = 0; colour < runs_.size(); ++colour) {
    runs_[colour].assign(1, static_cast<uint16_t>(colour));
  }
  next_code_ = kFirstCode;
  code_bits_ = kMinimumCodeSize + 1;
  code_limit_ = 1u << code_bits_;
}

void GifLzw::Begin() {
  bytes_.clear();
  bits_ = 0;
  bit_count_ = 0;
  prefix_ = -1;
  NewTable();
  Put(kClearCode);
}

void GifLzw::Put(uint32_t code) {
  bits_ |= uint64_t{code} << bit_count_;
  bit_count_ += code_bits_;
  while (bit_count_ >= 8) {
    bytes_.push_back(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bit_count_ -= 8;
  }
  // The decoder's table is one code behind: the width grows a code late.
  if (next_code_ >= code_limit_) code_limit_ = 1u << ++code_bits_;
}

size_t GifLzw::MatchRun(std::span<const uint8_t> pixels, size_t at) {
  const uint8_t colour = pixels[at - 1];
  const std::vector<uint16_t>& run = runs_[colour];
  const size_t limit = std::min(pixels.size(), at + run.size() - 1);
  size_t end = at;
  while (end < limit && pixels[end] == colour) ++end;
  prefix_ = run[end - at];
  return end;
}

void GifLzw::Add(std::span<const uint8_t> pixels) {
  size_t at = 0;
  if (prefix_ < 0 && !pixels.empty()) at = MatchRun(pixels, 1);
  while (at < pixels.size()) {
    const uint8_t pixel = pixels[at++];
    const uint32_t key = static_cast<uint32_t>(prefix_) << 8 | pixel;
    uint32_t i = SlotOf(key);
    while (slots_[i] != 0 && slots_[i] >> kCodeBits != key) i = (i + 1) & kSlotMask;
    if (slots_[i] != 0) {
      prefix_ = static_cast<int32_t>(slots_[i] & kCodeMask);
      continue;
    }
    Put(static_cast<uint32_t>(prefix_));
    if (next_code_ >= kLastCode) {
      Put(kClearCode);
      NewTable();
    } else {
      // The next run of a colour is the one pixel more than the longest.
      std::vector<uint16_t>& run = runs_[pixel];
      if (run.back() == prefix_) run.push_back(static_cast<uint16_t>(next_code_));
      slots_[i] = key << kCodeBits | next_code_++;
    }
    at = MatchRun(pixels, at);
  }
}

std::span<const uint8_t> GifLzw::Finish() {
  if (prefix_ >= 0) Put(static_cast<uint32_t>(prefix_));
  Put(kEndCode);
  while (bit_count_ > 0) {
    bytes_.push_back(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bit_count_ -= 8;
  }
  bit_count_ = 0;
  return bytes_;
}

}  // namespace kn::frontend
