#include "frontend/sdl/frame_pacer.h"

#include <algorithm>
#include <limits>

namespace kn::frontend::sdl {

FramePacer::FramePacer(int64_t refresh_ns) : refresh_ns_(std::max<int64_t>(refresh_ns, 1)) {}

std::optional<int64_t> FramePacer::NextPresentNs(uint64_t generation) const {
  if (!Outdated(generation)) return std::nullopt;
  if (!last_present_ns_) return std::numeric_limits<int64_t>::min();
  return *last_present_ns_ + refresh_ns_;
}

bool FramePacer::ShouldPresent(uint64_t generation, int64_t now_ns) const {
  std::optional<int64_t> due = NextPresentNs(generation);
  return due && now_ns >= *due;
}

void FramePacer::Presented(uint64_t generation, int64_t now_ns) {
  shown_ = generation;
  stale_ = false;
  last_present_ns_ = now_ns;
}

}  // namespace kn::frontend::sdl
