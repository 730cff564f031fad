#include "frontend/real_time/frame_pacer.h"

#include <algorithm>
#include <limits>

namespace kn::frontend {

FramePacer::FramePacer(int64_t refresh_ns) : refresh_ns_(std::max<int64_t>(refresh_ns, 1)) {}

std::optional<int64_t> FramePacer::NextPresentNs(bool changed) const {
  if (!last_present_ns_ && held_since_ns_) {
    // A blank first frame: looked at again when the screen changes.
    return changed ? std::numeric_limits<int64_t>::min() : *held_since_ns_ + kPictureWaitNs;
  }
  if (!changed && !stale_) return std::nullopt;
  if (!last_present_ns_) return std::numeric_limits<int64_t>::min();
  return *last_present_ns_ + refresh_ns_;
}

bool FramePacer::ShouldPresent(bool changed, int64_t now_ns) const {
  std::optional<int64_t> due = NextPresentNs(changed);
  return due && now_ns >= *due;
}

void FramePacer::Presented(int64_t now_ns) {
  stale_ = false;
  last_present_ns_ = now_ns;
}

void FramePacer::Held(int64_t now_ns) {
  if (!held_since_ns_) held_since_ns_ = now_ns;
}

bool FramePacer::ShowsBlank(int64_t now_ns) const {
  return last_present_ns_ || (held_since_ns_ && now_ns >= *held_since_ns_ + kPictureWaitNs);
}

}  // namespace kn::frontend
