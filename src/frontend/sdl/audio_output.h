// The speaker through the host's sound device: SDL calls back for samples
// on its own thread, and the tone player, shared under the device's lock,
// gives them. The machine's thread hands over the speaker's changes.
//
// Nothing is opened until Start: finding a sound device can take longer
// than everything else the window does before its first frame. The device
// is open only while there is something to play: a paused SDL device still
// wakes its thread for every block of silence, so the device is closed once
// the speaker has been silent for a while and opened again when a tone
// starts. The tone player plays a change a fixed lead behind machine time,
// so the start of a tone is heard whole.
#pragma once

#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontend/sdl/tone_player.h"
#include "hardware/speaker.h"

namespace kn::frontend::sdl {

// How long the device stays open after the speaker falls silent.
inline constexpr int64_t kAudioCloseAfterNs = 500'000'000;

class AudioOutput {
 public:
  AudioOutput() = default;
  // Starts SDL's sound and opens the default sound device, or explains in
  // `why_not` why not.
  bool Start(std::string& why_not);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Hands over the speaker's changes not yet played, with machine time
  // `now` as the host's clock has it at host time `host_ns`; opens or
  // closes the device as the sound needs. Once started.
  void Update(const hardware::Speaker& speaker, hardware::MachineTime now, int64_t host_ns);
  // Closes the device until the next Update, as while machine time stands still.
  void Suspend();
  // When Update must run again to close a device that plays silence; none
  // while the device is closed or sounds.
  std::optional<int64_t> next_update_ns() const;

 private:
  bool OpenDevice(std::string& why_not);
  void CloseDevice();
  static void Fill(void* self, Uint8* stream, int length);

  bool started_ = false;
  SDL_AudioDeviceID device_ = 0;
  int block_samples_ = kAudioBlockSamples;
  bool failed_ = false;  // reopening failed once: silent from then on
  TonePlayer player_;    // touched by the callback: only under the device lock
  size_t handed_over_ = 0;
  std::optional<int64_t> silent_since_ns_;
};

}  // namespace kn::frontend::sdl
