#include "frontend/sdl/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kn::frontend::sdl {
namespace {

inline constexpr uint32_t kWhole = 256;  // the weight that takes the second pixel alone

// a and b mixed by weight/256 of b, each 8-bit channel on its own.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWhole - weight;
  const uint32_t even = ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8 & 0x00FF00FF;
  const uint32_t odd =
      (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return even | odd;
}

}  // namespace

hardware::ScanLines PaintedRows(const uint32_t* frame, ScreenSize size, uint32_t black,
                                const hardware::ScanLines& rows) {
  hardware::ScanLines painted;
  for (int y = 0; y < size.height; ++y) {
    if (!rows.test(static_cast<size_t>(y))) continue;
    const uint32_t* row = frame + static_cast<ptrdiff_t>(y) * size.width;
    if (std::any_of(row, row + size.width, [black](uint32_t p) { return p != black; })) {
      painted.set(static_cast<size_t>(y));
    }
  }
  return painted;
}

std::vector<PictureScaler::Tap> PictureScaler::TapsFor(int in, int out, int repeat) {
  const int repeated = in * repeat;
  const bool exact = repeated == out;
  std::vector<Tap> taps(static_cast<size_t>(out));
  for (int o = 0; o < out; ++o) {
    if (exact) {
      taps[o] = {o / repeat, o / repeat, 0};
      continue;
    }
    // The centre of output pixel o in the repeated screen's pixels.
    double at = (o + 0.5) * repeated / out - 0.5;
    at = std::clamp(at, 0.0, static_cast<double>(repeated - 1));
    int left = static_cast<int>(at);
    int right = std::min(left + 1, repeated - 1);
    auto weight = static_cast<uint32_t>(std::lround((at - left) * kWhole));
    int first = left / repeat, second = right / repeat;
    if (first == second || weight == 0) {
      taps[o] = {first, first, 0};
    } else if (weight >= kWhole) {
      taps[o] = {second, second, 0};
    } else {
      taps[o] = {first, second, weight};
    }
  }
  return taps;
}

PictureScaler::PictureScaler(ScreenSize frame, ScreenSize picture)
    : PictureScaler(frame, picture, PrescaleFor(frame, {0, 0, picture.width, picture.height})) {}

PictureScaler::PictureScaler(ScreenSize frame, ScreenSize picture, Prescale prescale)
    : frame_(frame),
      picture_(picture),
      repeat_(prescale.across),
      exact_columns_(frame.width * prescale.across == picture.width),
      exact_rows_(frame.height * prescale.down == picture.height),
      columns_(TapsFor(frame.width, picture.width, prescale.across)),
      rows_(TapsFor(frame.height, picture.height, prescale.down)),
      blended_(static_cast<size_t>(frame.width)) {}

void PictureScaler::ScaleRow(const uint32_t* source, uint32_t* out) const {
  if (exact_columns_) {
    for (int x = 0; x < frame_.width; ++x) {
      std::fill(out, out + repeat_, source[x]);
      out += repeat_;
    }
    return;
  }
  for (const Tap& tap : columns_) {
    *out++ = tap.weight == 0 ? source[tap.first]
                             : Blend(source[tap.first], source[tap.second], tap.weight);
  }
}

std::vector<RowSpan> PictureScaler::Scale(const uint32_t* frame, int frame_pitch,
                                          const hardware::ScanLines& changed, uint32_t* out,
                                          int out_pitch) const {
  std::vector<RowSpan> spans;
  const Tap* previous = nullptr;  // the tap of the row written last, right above
  for (int y = 0; y < picture_.height; ++y) {
    const Tap& tap = rows_[y];
    bool reads_changed = changed.test(static_cast<size_t>(tap.first)) ||
                         (tap.weight != 0 && changed.test(static_cast<size_t>(tap.second)));
    if (!reads_changed) {
      previous = nullptr;
      continue;
    }
    uint32_t* row = out + static_cast<ptrdiff_t>(y) * out_pitch;
    if (previous != nullptr && previous->first == tap.first && previous->second == tap.second &&
        previous->weight == tap.weight) {
      // The same as the row above, as where a row is repeated.
      std::memcpy(row, row - out_pitch, static_cast<size_t>(picture_.width) * sizeof(uint32_t));
    } else {
      const uint32_t* source = frame + static_cast<ptrdiff_t>(tap.first) * frame_pitch;
      if (tap.weight != 0) {
        const uint32_t* below = frame + static_cast<ptrdiff_t>(tap.second) * frame_pitch;
        for (int x = 0; x < frame_.width; ++x) blended_[x] = Blend(source[x], below[x], tap.weight);
        source = blended_.data();
      }
      ScaleRow(source, row);
    }
    previous = &tap;
    if (!spans.empty() && spans.back().last == y - 1) {
      spans.back().last = y;
    } else {
      spans.push_back({y, y});
    }
  }
  return spans;
}

}  // namespace kn::frontend::sdl
