// --shots DIR: a PNG of the screen at every wait for a key and one as the
// run leaves it, numbered in order (01-key-wait.png, ..., NN-exit.png); in
// text mode a .txt of the 25 rows beside each. Each file is put in place
// only when complete. The numbered shots of an earlier run (NN-*.png and
// NN-*.txt) are removed as the run starts, so that the folder holds only
// this run's; nothing else in it is touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "frontend/run/run_listener.h"

namespace kn::frontend {

// The zlib level of the shots, measured on the shots of a whole run (make
// bench, BM_ShotsPalettePng): from level 3 to 4 the files shrink by an
// eighth for a fifth more time; each level above 4 takes much longer for a
// few per cent less (level 6, zlib's default, twice the time for 6 %).
inline constexpr int kShotPngLevel = 4;

// Whether a file name is one that shots take: two or more digits, "-",
// anything, ".png" or ".txt".
bool IsShotName(std::string_view name);

// The screen as it is now as a PNG file, drawn into `pixels` (kept between
// shots); throws OutputError or files::FileError when the file cannot be
// written.
void WriteScreenPng(const pc::Machine& machine, const std::filesystem::path& path,
                    std::vector<uint8_t>& pixels);

class ShotRecorder : public RunListener {
 public:
  // Removes the earlier run's shots from the folder, which exists; throws
  // files::FileError when one cannot be removed.
  explicit ShotRecorder(std::filesystem::path directory);

  void OnKeyWait(const pc::Machine& machine) override { Take(machine, "key-wait"); }
  void OnExit(const pc::Machine& machine, int /*code*/) override { Take(machine, "exit"); }

  // Writes the next numbered shot, named by `what`. Throws OutputError or
  // files::FileError when a file cannot be written.
  void Take(const pc::Machine& machine, std::string_view what);
  int count() const { return count_; }

 private:
  std::filesystem::path directory_;
  int count_ = 0;
  std::vector<uint8_t> pixels_;  // colour numbers
};

}  // namespace kn::frontend
