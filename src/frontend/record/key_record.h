// --record-keys FILE: every key the program got, as a key list of timed
// entries (@T:NAME, @T:+NAME, @T:-NAME, at the timer clock), so that
// `--headless --keys "$(cat FILE)"` with the same pictures, --speed and
// --start-tick makes the very same run, frame for frame and byte for byte.
#pragma once

#include <filesystem>
#include <string>

#include "files/output_file.h"
#include "frontend/run/run_listener.h"

namespace kn::frontend {

// What --keys takes as one argument of a command: Linux's limit on one
// argument's length, 128 KiB with its terminating zero.
inline constexpr size_t kMaxKeyArgumentBytes = 128 * 1024 - 1;

class KeyRecorder : public RunListener {
 public:
  // Opens the file as the run starts; throws files::FileError.
  explicit KeyRecorder(const std::filesystem::path& path) : out_(path) {}

  void OnKeySent(const pc::Machine& machine, std::string_view name, KeyMotion motion,
                 hardware::MachineTime at) override;
  // Writes the list on one line and says how to play it again; throws
  // files::FileError.
  void OnExit(const pc::Machine& machine, int code) override;

 private:
  files::OutputFile out_;
  std::string list_;
  size_t entries_ = 0;
};

}  // namespace kn::frontend
