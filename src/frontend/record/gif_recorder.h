// --gif FILE: the run as an animated GIF. A frame is added whenever the
// screen has changed at a poll point (while the program works, at most one
// look each centisecond of machine time), and each is shown for the machine
// time until the next; the last one for two seconds more. The logical screen is
// 720x480, room for both screens: the 720x400 text screen is centred
// vertically, the 640x480 page horizontally, and the rest shows the border
// (overscan) colour, as a monitor shows it around the picture. Colours are
// the DAC's, exact; the GIF loops forever.
#pragma once

#include <bitset>
#include <filesystem>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "frontend/record/gif_writer.h"
#include "frontend/render/render.h"
#include "frontend/render/screen_changes.h"
#include "frontend/run/run_listener.h"

namespace kn::frontend {

inline constexpr int kGifWidth = kMaxScreenWidth;
inline constexpr int kGifHeight = kMaxScreenHeight;
inline constexpr int kLastFrameCentiseconds = 200;

// Frame delays in 1/100 s that add up to the machine time they stand for:
// each is the frame's end rounded to the centisecond, less what the frames
// before it were given.
class CentisecondClock {
 public:
  explicit CentisecondClock(hardware::MachineTime origin = 0) : origin_(origin) {}
  uint64_t DelayUntil(hardware::MachineTime end);

 private:
  hardware::MachineTime origin_;
  uint64_t given_ = 0;
};

class GifRecorder : public RunListener {
 public:
  // Opens the file as the run starts; throws files::FileError. After a
  // failed write (one OutputError naming the file and the reason) the
  // recorder writes nothing more, and the name keeps what it had. The recording starts at machine
  // time `origin`: a recording begun during the run counts from there.
  explicit GifRecorder(const std::filesystem::path& path, hardware::MachineTime origin = 0);
  ~GifRecorder() override = default;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  void OnIdle(const pc::Machine& machine) override { Capture(machine); }
  void OnWork(const pc::Machine& machine) override;
  // Adds the screen as the run leaves it, and puts the file in place.
  void OnExit(const pc::Machine& machine, int code) override;

  int frames_written() const { return frames_written_; }

 private:
  struct Canvas {
    std::vector<uint8_t> pixels;  // kGifWidth x kGifHeight DAC indices
    Palette palette{};
    friend bool operator==(const Canvas&, const Canvas&) = default;
  };
  using Rect = GifWriter::Rect;
  using Rows = std::bitset<kGifHeight>;

  void Capture(const pc::Machine& machine);
  // Draws into next_ the rows of the canvas that the screen's changes
  // reach, and says which.
  Rows Draw(const pc::Machine& machine);
  // Writes the pending canvas, to be shown for `delay` centiseconds.
  void Emit(uint64_t delay);
  void WriteImage(const Canvas& canvas, Rect rect, uint16_t delay);
  // What differs between the pending canvas and the one written.
  Rect ChangedRect() const;
  // A failed write: OutputError with its message, and the recording stops.
  [[noreturn]] void Fail(const std::string& message);

  files::OutputFile out_;
  GifWriter writer_;
  bool failed_ = false;
  ScreenChanges changes_;
  std::vector<uint8_t> screen_;  // the rendered screen, before centring
  bool drawn_ = false;           // screen_ and the frame round it hold a screen
  ScreenSize size_{0, 0};
  uint8_t border_ = 0;
  Canvas pending_;  // shown since its capture; written once its time is known
  Canvas next_;     // the rows Draw gave
  Canvas written_;  // what the GIF shows after the frames written so far
  Rows unwritten_;  // rows where pending_ may differ from written_
  bool has_pending_ = false;
  bool has_written_ = false;
  Palette global_palette_{};
  CentisecondClock clock_;
  hardware::MachineTime next_work_look_ = 0;
  int frames_written_ = 0;
};

}  // namespace kn::frontend
