// When a real-time host (the window, the web page) shows a new frame: as
// soon as the screen has changed, but never twice within one display
// refresh. The first frame may wait for a picture: a host that holds back a
// blank screen (Held) is asked again when the screen changes, and shows it
// blank after all once kPictureWaitNs have passed. Pure, so that the rule
// is tested without a display.
#pragma once

#include <cstdint>
#include <optional>

namespace kn::frontend {

inline constexpr int64_t kDefaultRefreshNs = 1'000'000'000 / 60;
// How long the first frame waits for the screen to show something: a
// program that draws nothing for longer opens its window blank.
inline constexpr int64_t kPictureWaitNs = 250'000'000;

class FramePacer {
 public:
  explicit FramePacer(int64_t refresh_ns = kDefaultRefreshNs);

  // True when a screen that has `changed` since the frame on show should be
  // presented at `now_ns`.
  bool ShouldPresent(bool changed, int64_t now_ns) const;
  // A frame was presented.
  void Presented(int64_t now_ns);
  // The first frame was not shown at `now_ns`: the screen was still blank.
  void Held(int64_t now_ns);
  // Whether a blank screen is shown at `now_ns`: once a frame is on show,
  // and when the first frame has waited for a picture long enough.
  bool ShowsBlank(int64_t now_ns) const;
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
  std::optional<int64_t> held_since_ns_;  // the first frame, held back from then
};

}  // namespace kn::frontend
