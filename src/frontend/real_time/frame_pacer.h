// When a real-time host (the window, the web page) shows a new frame: as
// soon as the screen has changed, but never twice within one display
// refresh. Pure, so that the rule is tested without a display.
#pragma once

#include <cstdint>
#include <optional>

namespace kn::frontend {

inline constexpr int64_t kDefaultRefreshNs = 1'000'000'000 / 60;

class FramePacer {
 public:
  explicit FramePacer(int64_t refresh_ns = kDefaultRefreshNs);

  // True when a screen that has `changed` since the frame on show should be
  // presented at `now_ns`.
  bool ShouldPresent(bool changed, int64_t now_ns) const;
  // A frame was presented.
  void Presented(int64_t now_ns);
  // The window needs a frame even though the screen has not changed
  // (shown again, resized, full screen toggled).
  void Invalidate() { stale_ = true; }
  // The earliest time a screen that has `changed` may be presented; none
  // when the frame on show is up to date.
  std::optional<int64_t> NextPresentNs(bool changed) const;

 private:
  int64_t refresh_ns_;
  bool stale_ = true;  // nothing presented yet
  std::optional<int64_t> last_present_ns_;
};

}  // namespace kn::frontend
