#include "frontend/record/speaker_timeline.h"

#include <algorithm>

namespace kn::frontend {

std::vector<SoundingSpan> SoundingSpans(std::span<const hardware::SpeakerEvent> timeline,
                                        hardware::MachineTime end) {
  std::vector<SoundingSpan> spans;
  for (size_t i = 0; i < timeline.size(); ++i) {
    const hardware::SpeakerEvent& event = timeline[i];
    if (!event.state.sounding() || event.time >= end) continue;
    hardware::MachineTime stop = i + 1 < timeline.size() ? timeline[i + 1].time : end;
    stop = std::min(stop, end);
    if (stop > event.time) spans.push_back({event.time, stop, event.state.divisor});
  }
  return spans;
}

}  // namespace kn::frontend
