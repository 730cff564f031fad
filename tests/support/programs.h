// The built programs run as a user runs them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kn::test {

// The folder that holds the built programs and the six shipped pictures:
// KN_BIN_DIR when the test harness sets it, else the build's own.
std::filesystem::path BinDir();

// Copies the six shipped pictures from BinDir() into `folder`; throws,
// naming the build target that makes them, when one is missing.
void CopyShippedPictures(const std::filesystem::path& folder);

struct ProgramResult {
  int code = -1;  // the exit code; -1 when the program did not exit
  std::string out;
  std::string err;
};

// Runs `program` with the arguments in the folder `dir` (the current one
// when empty), standard input empty, and keeps what it printed.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir = {});

}  // namespace kn::test
