/*
 * Turns successive screens into GIF frames, holding each one back until the next differing screen
 * fixes how long it was shown. Capture draws the changed rows into next_, compares them with
 * pending_, and on a difference has Emit write the old pending_ before replacing it. Emit narrows
 * the image to what differs from written_, the state a GIF viewer has reached. The row sets keep
 * the copying and comparing to rows that may have changed. After a failed write, failed_ turns
 * later captures and the exit into no-ops.
 */
#include "frontend/record/gif_recorder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "files/file_error.h"
#include "frontend/run/output_error.h"

namespace kn::frontend {
namespace {

inline constexpr uint64_t kMaxDelay = std::numeric_limits<uint16_t>::max();
// A frame lasts whole centiseconds: work is looked at once in each.
inline constexpr hardware::MachineTime kClocksPerCentisecond = (hardware::kPitHz + 99) / 100;

// Adding half the divisor rounds to the nearest centisecond.
uint64_t Centiseconds(hardware::MachineTime t) {
  return (t * 100 + hardware::kPitHz / 2) / hardware::kPitHz;
}

}  // namespace

// Rounds the running total rather than each length, so errors do not build up. Frames ending at
// 1.4, 2.8 and 4.2 centiseconds give totals of 1, 3 and 4, hence delays of 1, 2 and 1. An end
// before the origin or before time already given yields 0.
uint64_t CentisecondClock::DelayUntil(hardware::MachineTime end) {
  uint64_t total = end > origin_ ? Centiseconds(end - origin_) : 0;
  uint64_t delay = total > given_ ? total - given_ : 0;
  given_ += delay;
  return delay;
}

GifRecorder::GifRecorder(const std::filesystem::path& path, hardware::MachineTime origin)
    : out_(path),
      writer_([this](std::span<const uint8_t> bytes) { out_.Write(bytes); }),
      screen_(kMaxScreenWidth * kMaxScreenHeight),
      clock_(origin) {
  // The canvases get full size here because Capture and ChangedRect compare and copy whole rows
  // without checking sizes.
  for (Canvas* c : {&pending_, &next_, &written_}) c->pixels.resize(kGifWidth * kGifHeight);
}

// The flag is set before the throw, so a caller that catches the error and goes on calling the
// listener causes no further writes.
void GifRecorder::Fail(const std::string& message) {
  failed_ = true;
  out_.Abandon();
  throw OutputError(message);
}

GifRecorder::Rows GifRecorder::Draw(const pc::Machine& machine) {
  const hardware::Vga& vga = machine.vga();
  ScreenSize size = ScreenSizeOf(vga);
  // Take yields the lines to redraw; the other lines of screen_ must still hold what earlier calls
  // rendered.
  hardware::ScanLines lines = changes_.Take(machine);
  RenderIndexed(machine, screen_, lines);
  const uint8_t border = vga.attribute().overscan;
  // A new size or border moves or recolours pixels outside the changed lines, so every canvas row
  // is then redrawn, as on the first call.
  const bool reframed = !drawn_ || size != size_ || border != border_;
  drawn_ = true;
  size_ = size;
  border_ = border;
  // A 640-pixel-wide page gets 40 border columns on each side; a 400-line screen starts at canvas
  // row 40, so row 39 gives y = -1 and is all border.
  const int left = (kGifWidth - size.width) / 2;
  const int top = (kGifHeight - size.height) / 2;
  Rows drawn;
  for (int row = 0; row < kGifHeight; ++row) {
    const int y = row - top;
    const bool on_screen = y >= 0 && y < size.height;
    if (!reframed && !(on_screen && lines.test(static_cast<size_t>(y)))) continue;
    uint8_t* out = &next_.pixels[row * kGifWidth];
    std::fill(out, out + kGifWidth, border);
    if (on_screen) std::memcpy(out + left, &screen_[y * size.width], size.width);
    drawn.set(static_cast<size_t>(row));
  }
  // Taken on each call, even when no row was drawn, because a palette change alone also makes a
  // new frame.
  next_.palette = PaletteOf(vga);
  return drawn;
}

void GifRecorder::Capture(const pc::Machine& machine) {
  if (failed_) return;
  // The cheap way out when nothing changed; the very first capture must go on, as there is no
  // canvas to show yet.
  if (has_pending_ && !changes_.Pending(machine)) return;
  Rows drawn = Draw(machine);
  // The rows of the next canvas that differ from the one on show.
  Rows differ;
  // Rows that Draw skipped may be stale in next_, so only drawn rows are compared.
  for (int row = 0; row < kGifHeight; ++row) {
    if (!drawn.test(static_cast<size_t>(row))) continue;
    const uint8_t* a = &next_.pixels[row * kGifWidth];
    const uint8_t* b = &pending_.pixels[row * kGifWidth];
    if (std::memcmp(a, b, kGifWidth) != 0) differ.set(static_cast<size_t>(row));
  }
  bool recoloured = next_.palette != pending_.palette;
  // A redraw that produced identical pixels and colours just lets the pending frame stand longer.
  if (has_pending_ && differ.none() && !recoloured) return;
  // Must come before the copy below, since Emit writes pending_ as it was until now.
  if (has_pending_) Emit(clock_.DelayUntil(machine.now()));
  for (int row = 0; row < kGifHeight; ++row) {
    if (!differ.test(static_cast<size_t>(row))) continue;
    std::memcpy(&pending_.pixels[row * kGifWidth], &next_.pixels[row * kGifWidth], kGifWidth);
  }
  pending_.palette = next_.palette;
  // Added to rather than replaced: when Emit dropped a frame of zero delay, its rows still differ
  // from what the file shows.
  unwritten_ |= differ;
  has_pending_ = true;
}

void GifRecorder::OnWork(const pc::Machine& machine) {
  if (machine.now() < next_work_look_) return;
  next_work_look_ = machine.now() + kClocksPerCentisecond;
  Capture(machine);
}

void GifRecorder::OnExit(const pc::Machine& machine, int /*code*/) {
  if (failed_) return;  // and said so then
  Capture(machine);
  // If Capture has just emitted the previous screen, the clock has nothing left to give and the
  // last frame gets exactly 200; otherwise it gets its time so far plus 200. The delay is never 0,
  // so the file holds at least one frame before Finish.
  Emit(clock_.DelayUntil(machine.now()) + kLastFrameCentiseconds);
  try {
    writer_.Finish();
    out_.Commit();
  } catch (const files::FileError& e) {
    Fail(e.what());
  }
}

GifRecorder::Rect GifRecorder::ChangedRect() const {
  // A frame's colour table applies to its own image only, so after a palette change the whole
  // canvas must be sent again to recolour pixels already drawn.
  if (!has_written_ || pending_.palette != written_.palette) return {0, 0, kGifWidth, kGifHeight};
  // Rows not changed since the last frame written are the same in both.
  int top = kGifHeight, bottom = -1, left = kGifWidth, right = -1;
  for (int y = 0; y < kGifHeight; ++y) {
    if (!unwritten_.test(static_cast<size_t>(y))) continue;
    const uint8_t* a = &pending_.pixels[y * kGifWidth];
    const uint8_t* b = &written_.pixels[y * kGifWidth];
    if (std::memcmp(a, b, kGifWidth) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    // Neither scan needs a bounds check: the memcmp above proved that the row has a differing
    // pixel.
    int first = 0;
    while (a[first] == b[first]) ++first;
    int last = kGifWidth - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  // Nothing changed since the last frame written: one pixel carries the delay.
  if (bottom < 0) return {0, 0, 1, 1};
  // If rows 10 to 19 differ within columns 100 to 107, this gives left 100, top 10, width 8 and
  // height 10.
  return {left, top, right - left + 1, bottom - top + 1};
}

void GifRecorder::Emit(uint64_t delay) {
  // A screen that stood for less than half a centisecond is not shown; the
  // next frame's delay accounts for its time.
  if (delay == 0 || !has_pending_) return;
  // The first frame's colours become the global table, so later frames with the same palette need
  // no table of their own.
  if (!has_written_) {
    global_palette_ = pending_.palette;
  }
  Rect rect = ChangedRect();
  // GIF delays are 16-bit; a longer frame continues in one-pixel frames.
  uint64_t first = std::min(delay, kMaxDelay);
  // A delay of 70,000 is written as 65,535 here and 4,465 in the loop below.
  WriteImage(pending_, rect, static_cast<uint16_t>(first));
  // Brings written_ level with the file before unwritten_ is cleared; ChangedRect relies on the
  // two agreeing.
  for (int y = 0; y < kGifHeight; ++y) {
    if (!unwritten_.test(static_cast<size_t>(y))) continue;
    std::memcpy(&written_.pixels[y * kGifWidth], &pending_.pixels[y * kGifWidth], kGifWidth);
  }
  written_.palette = pending_.palette;
  unwritten_.reset();
  has_written_ = true;
  for (uint64_t left = delay - first; left > 0;) {
    uint64_t part = std::min(left, kMaxDelay);
    WriteImage(written_, {0, 0, 1, 1}, static_cast<uint16_t>(part));
    left -= part;
  }
}

void GifRecorder::WriteImage(const Canvas& canvas, Rect rect, uint16_t delay) {
  try {
    // The header waits for the first frame because its colour table is not known earlier.
    if (frames_written_ == 0) writer_.Start(kGifWidth, kGifHeight, global_palette_);
    writer_.Frame(canvas.pixels, kGifWidth, rect, delay, canvas.palette);
  } catch (const files::FileError& e) {
    Fail(e.what());
  }
  ++frames_written_;
}

}  // namespace kn::frontend
