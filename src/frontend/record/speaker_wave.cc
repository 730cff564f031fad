#include "frontend/record/speaker_wave.h"

#include <algorithm>

namespace kn::frontend {

SpeakerWave::SpeakerWave(std::span<const hardware::SpeakerEvent> timeline,
                         hardware::MachineTime end, uint32_t sample_rate)
    : spans_(SoundingSpans(timeline, end)),
      rate_(sample_rate),
      size_((end * sample_rate + hardware::kPitHz - 1) / hardware::kPitHz) {}

void SpeakerWave::Fill(uint64_t first, std::span<int16_t> out) const {
  // Times are kept in units of 1 / rate clocks, so that every sample time
  // is a whole number: sample i lies at i * kPitHz.
  auto scaled = [this](hardware::MachineTime t) { return t * rate_; };
  auto span =
      std::upper_bound(spans_.begin(), spans_.end(), first * hardware::kPitHz,
                       [&](uint64_t at, const SoundingSpan& s) { return at < scaled(s.end); });
  for (size_t k = 0; k < out.size(); ++k) {
    uint64_t at = (first + k) * hardware::kPitHz;
    while (span != spans_.end() && at >= scaled(span->end)) ++span;
    if (span == spans_.end() || at < scaled(span->start)) {
      out[k] = 0;
      continue;
    }
    uint64_t period = scaled(span->divisor);
    uint64_t high = scaled((span->divisor + 1) / 2);
    uint64_t phase = (at - scaled(span->start)) % period;
    out[k] = phase < high ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
  }
}

}  // namespace kn::frontend
