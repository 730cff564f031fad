// What the person captures during a run, from the window's keys: a PNG of
// the screen, and a WAV of the sound and a GIF of the screen, each from the
// moment it is started to the moment it is stopped (or the run ends). Files
// go into the capture folder as kartolin-notes-001.png, -002.png, ...,
// kartolin-notes-001.wav, ...: the first number free for the kind, the name
// taken the moment the capture starts, so no file is ever replaced. The
// folder is made with the first capture when it is missing.
//
// A capture that cannot be written is given up, with a message; the run
// goes on. Every message is for the person, on standard error.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/record/gif_recorder.h"
#include "frontend/run/run_listener.h"
#include "hardware/clock.h"

namespace kn::frontend {

inline constexpr char kCapturePrefix[] = "kartolin-notes-";
inline constexpr int kMaxCaptures = 999;

// Takes the first free name DIR/kartolin-notes-NNN.EXTENSION by creating it
// empty, DIR too when missing; throws OutputError when none is free or the
// folder takes none.
std::filesystem::path ReserveCaptureName(const std::filesystem::path& directory,
                                         std::string_view extension);

class Captures : public RunListener {
 public:
  explicit Captures(const std::filesystem::path& directory);
  ~Captures() override;
  Captures(const Captures&) = delete;
  Captures& operator=(const Captures&) = delete;

  void SaveShot(const pc::Machine& machine);
  // Start a recording, or stop the one running.
  void ToggleSound(const pc::Machine& machine);
  void ToggleVideo(const pc::Machine& machine);
  bool recording_sound() const { return sound_.has_value(); }
  bool recording_video() const { return video_ != nullptr; }

  // A recording of the screen sees what --gif sees.
  void OnIdle(const pc::Machine& machine) override;
  void OnWork(const pc::Machine& machine) override;
  // Recordings still running are finished as the run leaves the machine.
  void OnExit(const pc::Machine& machine, int code) override;

 private:
  struct SoundRecording {
    std::filesystem::path path;
    hardware::MachineTime start;
  };
  void StopSound(const pc::Machine& machine);
  void StopVideo(const pc::Machine& machine);
  // Hands the poll point on to the screen's recording, if one runs.
  void LookAtVideo(const pc::Machine& machine, void (GifRecorder::*look)(const pc::Machine&));
  void GiveUpVideo(const std::string& why);

  std::filesystem::path directory_;
  std::optional<SoundRecording> sound_;
  std::unique_ptr<GifRecorder> video_;
  std::filesystem::path video_path_;
  hardware::MachineTime video_start_ = 0;
  std::vector<uint8_t> pixels_;  // colour numbers of the screen
};

}  // namespace kn::frontend
