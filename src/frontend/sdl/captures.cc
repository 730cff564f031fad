#include "frontend/sdl/captures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/output_file.h"
#include "frontend/record/shots.h"
#include "frontend/record/speaker_wave.h"
#include "frontend/record/wav_file.h"
#include "frontend/run/messages.h"
#include "frontend/run/output_error.h"
#include "frontend/run/picture_folder.h"

namespace kn::frontend {
namespace {

using hardware::MachineTime;

std::string Seconds(MachineTime clocks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", hardware::ClocksToSeconds(clocks));
  return text;
}

// The speaker's changes from `start` on, as if the run began there.
std::vector<hardware::SpeakerEvent> TimelineFrom(
    const std::vector<hardware::SpeakerEvent>& timeline, MachineTime start) {
  std::vector<hardware::SpeakerEvent> shifted;
  hardware::SpeakerState at_start;
  for (const hardware::SpeakerEvent& event : timeline) {
    if (event.time <= start) {
      at_start = event.state;
    } else {
      shifted.push_back({event.time - start, event.state});
    }
  }
  if (at_start.sounding()) shifted.insert(shifted.begin(), {0, at_start});
  return shifted;
}

void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace

std::filesystem::path ReserveCaptureName(const std::filesystem::path& directory,
                                         std::string_view extension) {
  // The desktop's folder for them is made with the first capture.
  std::error_code made;
  std::filesystem::create_directories(directory, made);
  if (made) throw OutputError("cannot make " + directory.string() + ": " + made.message());
  for (int i = 1; i <= kMaxCaptures; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    std::filesystem::path path =
        (directory / (kCapturePrefix + std::string(number) + "." + std::string(extension)))
            .lexically_normal();
    // Created here and only here: a name another file has is never taken.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) {
      throw OutputError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
  }
  throw OutputError("no free name in " + directory.string() + ": " + kCapturePrefix + "001." +
                    std::string(extension) + " to -" + std::to_string(kMaxCaptures) + "." +
                    std::string(extension) + " exist");
}

Captures::Captures(const std::filesystem::path& directory) {
  // Every message names the capture by its full path.
  directory_ = FullFolderPath(directory);
}

Captures::~Captures() {
  // A run that never reached its end leaves no half-written recording.
  if (video_) {
    video_.reset();
    RemoveQuietly(video_path_);
  }
  if (sound_) RemoveQuietly(sound_->path);
}

void Captures::SaveShot(const pc::Machine& machine) {
  std::filesystem::path path;
  try {
    path = ReserveCaptureName(directory_, "png");
    WriteScreenPng(machine, path, pixels_);
    PrintMessage("saved the screen as " + path.string());
  } catch (const std::runtime_error& e) {  // OutputError, files::FileError
    if (!path.empty()) RemoveQuietly(path);
    PrintMessage(e.what());
  }
}

void Captures::ToggleSound(const pc::Machine& machine) {
  if (sound_) {
    StopSound(machine);
    return;
  }
  try {
    sound_ = SoundRecording{ReserveCaptureName(directory_, "wav"), machine.now()};
    PrintMessage("recording the sound into " + sound_->path.string() +
                 ", until the same key again");
  } catch (const std::runtime_error& e) {
    PrintMessage(e.what());
  }
}

void Captures::StopSound(const pc::Machine& machine) {
  SoundRecording sound = *sound_;
  sound_.reset();
  MachineTime length = machine.now() - sound.start;
  try {
    std::vector<hardware::SpeakerEvent> timeline =
        TimelineFrom(machine.speaker().timeline(), sound.start);
    files::OutputFile out(sound.path);
    WriteWav(out, SpeakerWave(timeline, length));
    out.Commit();
    PrintMessage("wrote " + sound.path.string() + ": the sound of " + Seconds(length));
  } catch (const std::runtime_error& e) {
    RemoveQuietly(sound.path);
    PrintMessage(e.what());
  }
}

void Captures::ToggleVideo(const pc::Machine& machine) {
  if (video_) {
    StopVideo(machine);
    return;
  }
  std::filesystem::path path;
  try {
    path = ReserveCaptureName(directory_, "gif");
    video_ = std::make_unique<GifRecorder>(path, machine.now());
    video_path_ = path;
    video_start_ = machine.now();
    // The screen as it is when the recording starts is its first frame.
    video_->OnIdle(machine);
    PrintMessage("recording the screen into " + path.string() + ", until the same key again");
  } catch (const std::runtime_error& e) {
    video_.reset();
    if (!path.empty()) RemoveQuietly(path);
    PrintMessage(e.what());
  }
}

void Captures::StopVideo(const pc::Machine& machine) {
  std::unique_ptr<GifRecorder> video = std::move(video_);
  try {
    video->OnExit(machine, 0);
    PrintMessage("wrote " + video_path_.string() + ": the screen over " +
                 Seconds(machine.now() - video_start_) + ", " +
                 std::to_string(video->frames_written()) + " frames");
  } catch (const std::runtime_error& e) {
    video.reset();
    RemoveQuietly(video_path_);
    PrintMessage(e.what());
  }
}

void Captures::GiveUpVideo(const std::string& why) {
  video_.reset();
  RemoveQuietly(video_path_);
  PrintMessage(why + "; the recording of the screen is given up");
}

void Captures::LookAtVideo(const pc::Machine& machine,
                           void (GifRecorder::*look)(const pc::Machine&)) {
  if (!video_) return;
  try {
    (video_.get()->*look)(machine);
  } catch (const std::runtime_error& e) {
    GiveUpVideo(e.what());
  }
}

void Captures::OnIdle(const pc::Machine& machine) {
  LookAtVideo(machine, &GifRecorder::OnIdle);
}

void Captures::OnWork(const pc::Machine& machine) {
  LookAtVideo(machine, &GifRecorder::OnWork);
}

void Captures::OnExit(const pc::Machine& machine, int /*code*/) {
  if (sound_) StopSound(machine);
  if (video_) StopVideo(machine);
}

}  // namespace kn::frontend
