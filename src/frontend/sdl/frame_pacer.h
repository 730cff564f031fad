// When the window shows a new frame: as soon as the screen has changed, but
// never twice within one display refresh. Pure, so that the rule is tested
// without a display.
#pragma once

#include <cstdint>
#include <optional>

namespace kn::frontend::sdl {

inline constexpr int64_t kDefaultRefreshNs = 1'000'000'000 / 60;

class FramePacer {
 public:
  explicit FramePacer(int64_t refresh_ns = kDefaultRefreshNs);

  // True when the screen at `generation` should be presented at `now_ns`.
  bool ShouldPresent(uint64_t generation, int64_t now_ns) const;
  // A frame of the screen at `generation` was presented.
  void Presented(uint64_t generation, int64_t now_ns);
  // The window needs a frame even though the screen has not changed
  // (shown again, resized, full screen toggled).
  void Invalidate() { stale_ = true; }
  // The earliest time a screen at `generation` may be presented; none when
  // the frame on show is up to date.
  std::optional<int64_t> NextPresentNs(uint64_t generation) const;

  int64_t refresh_ns() const { return refresh_ns_; }

 private:
  bool Outdated(uint64_t generation) const { return stale_ || generation != shown_; }

  int64_t refresh_ns_;
  bool stale_ = true;  // nothing presented yet
  uint64_t shown_ = 0;
  std::optional<int64_t> last_present_ns_;
};

}  // namespace kn::frontend::sdl
