// The speaker's changes as the stretches of time in which it sounds, each
// at one frequency. The log and the WAV both read the run's sound this way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "hardware/speaker.h"

namespace kn::frontend {

struct SoundingSpan {
  hardware::MachineTime start;  // the tone starts or changes its count here
  hardware::MachineTime end;
  uint32_t divisor;
};

// The spans of `timeline` that sound before `end`; a tone still sounding
// at `end` is cut there.
std::vector<SoundingSpan> SoundingSpans(std::span<const hardware::SpeakerEvent> timeline,
                                        hardware::MachineTime end);

}  // namespace kn::frontend
