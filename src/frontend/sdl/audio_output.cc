#include "frontend/sdl/audio_output.h"

#include <SDL.h>

#include <cstdio>
#include <span>

#include "frontend/run/messages.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kn::frontend::sdl {
namespace {

// Sound libraries (ALSA's above all) print their own complaints to standard
// error while SDL looks for a device; the run says in one line what came of
// it instead.
class QuietStandardError {
 public:
#if defined(__unix__) || defined(__APPLE__)
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
#endif
};

}  // namespace

bool AudioOutput::Start(std::string& why_not) {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why_not = SDL_GetError();
    return false;
  }
  if (!OpenDevice(why_not)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device plays already: the callback takes the player under its lock.
  SDL_LockAudioDevice(device_);
  player_ = TonePlayer(kAudioRate, block_samples_);
  SDL_UnlockAudioDevice(device_);
  started_ = true;
  return true;
}

AudioOutput::~AudioOutput() {
  CloseDevice();
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::OpenDevice(std::string& why_not) {
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kAudioBlockSamples;
  wanted.callback = &AudioOutput::Fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  // SDL converts if the device wants another format; the player keeps 48 kHz mono.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device_ == 0) {
    why_not = SDL_GetError();
    return false;
  }
  if (got.samples > 0) block_samples_ = got.samples;
  // The device starts paused: the callback does not run before this.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::CloseDevice() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  silent_since_ns_.reset();
}

void AudioOutput::Fill(void* self, Uint8* stream, int length) {
  auto* output = static_cast<AudioOutput*>(self);
  std::span<float> samples(reinterpret_cast<float*>(stream),
                           static_cast<size_t>(length) / sizeof(float));
  output->player_.Render(samples);
}

void AudioOutput::Update(const hardware::Speaker& speaker, hardware::MachineTime now,
                         int64_t host_ns) {
  if (!started_) return;
  const auto& timeline = speaker.timeline();
  if (device_ == 0) {
    bool sounds = speaker.state().sounding();
    for (size_t i = handed_over_; i < timeline.size() && !sounds; ++i) {
      sounds = timeline[i].state.sounding();
    }
    if (!sounds || failed_) {
      // Nothing to hear: the player has played its last silence already.
      handed_over_ = timeline.size();
      return;
    }
    QuietStandardError quiet;
    std::string why_not;
    if (!OpenDevice(why_not)) {
      failed_ = true;
      handed_over_ = timeline.size();
      PrintMessage("the sound device cannot be opened again (" + why_not +
                   "); the run goes on silent");
      return;
    }
  }
  SDL_LockAudioDevice(device_);
  player_.Sync(now);
  for (; handed_over_ < timeline.size(); ++handed_over_) player_.Play(timeline[handed_over_]);
  bool idle = player_.idle() && !speaker.state().sounding();
  SDL_UnlockAudioDevice(device_);
  if (!idle) {
    silent_since_ns_.reset();
  } else if (!silent_since_ns_) {
    silent_since_ns_ = host_ns;
  } else if (host_ns - *silent_since_ns_ >= kAudioCloseAfterNs) {
    CloseDevice();
  }
}

void AudioOutput::Suspend() {
  CloseDevice();
}

std::optional<int64_t> AudioOutput::next_update_ns() const {
  if (device_ == 0 || !silent_since_ns_) return std::nullopt;
  return *silent_since_ns_ + kAudioCloseAfterNs;
}

}  // namespace kn::frontend::sdl
