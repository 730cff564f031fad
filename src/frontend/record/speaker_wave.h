// The speaker's output as PCM samples, computed from its timeline in machine
// time: a square wave of 1,193,180 / divisor Hz while it sounds (high for the
// first half of each count, as timer channel 2 in mode 3 gives it, starting
// when the tone starts or its count changes), silence otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontend/record/speaker_timeline.h"

namespace kn::frontend {

inline constexpr uint32_t kWavSampleRate = 44'100;
inline constexpr int16_t kToneAmplitude = 8'000;  // about a quarter of full scale

class SpeakerWave {
 public:
  // The sound from machine time 0 up to `end`.
  SpeakerWave(std::span<const hardware::SpeakerEvent> timeline, hardware::MachineTime end,
              uint32_t sample_rate = kWavSampleRate);

  // Samples that cover [0, end): sample i is taken at i / rate seconds.
  uint64_t size() const { return size_; }
  uint32_t sample_rate() const { return rate_; }
  // Samples first, first + 1, ... into `out`.
  void Fill(uint64_t first, std::span<int16_t> out) const;

 private:
  std::vector<SoundingSpan> spans_;
  uint32_t rate_;
  uint64_t size_;
};

}  // namespace kn::frontend
