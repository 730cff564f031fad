// A run-time error told to the person at the terminal. The program's own
// report on the screen names only the error's number and the call; this
// line adds what the number means and, for a file, which file in which
// folder, with what to do about it:
//   kartolin-notes: run-time error 53 (file not found): T1.BAX in /home/x
//   (the pictures are in /usr/share/kartolin-notes; run from there or pass --dir)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "frontend/run/run_listener.h"

namespace kn::frontend {

// The line, without the program's name. `file` is "" for an error of no
// file; `directory` is the folder the program's DOS reads.
std::string RuntimeErrorLine(uint16_t number, std::string_view file,
                             const std::filesystem::path& directory);

// Prints the line when the program meets a run-time error.
class RuntimeErrorNotice : public RunListener {
 public:
  explicit RuntimeErrorNotice(std::filesystem::path directory) : directory_(std::move(directory)) {}
  void OnRuntimeError(const pc::Machine& machine, uint16_t number, const std::string& address,
                      std::string_view file) override;

 private:
  std::filesystem::path directory_;
};

}  // namespace kn::frontend
