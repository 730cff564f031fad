#include "frontend/record/shots.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <system_error>

#include "files/file_error.h"
#include "files/output_file.h"
#include "files/system_reason.h"
#include "frontend/render/render.h"
#include "frontend/render/text_dump.h"
#include "frontend/run/output_error.h"
#include "png/palette_png.h"

namespace kn::frontend {
namespace {

namespace fs = std::filesystem;

inline constexpr size_t kMinNumberDigits = 2;
inline constexpr std::string_view kShotEnds[] = {".png", ".txt"};

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The earlier shots: files and links of a shot's name, never folders or
// anything else.
void RemoveStaleShots(const fs::path& directory) {
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  std::vector<fs::path> stale;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if ((fs::is_regular_file(status) || fs::is_symlink(status)) &&
        IsShotName(it->path().filename().string())) {
      stale.push_back(it->path());
    }
  }
  if (ec) {
    throw files::FileError(files::ProblemOf(ec.value()),
                           "cannot read " + directory.string() + ": " + ec.message());
  }
  for (const fs::path& path : stale) {
    if (!fs::remove(path, ec) && ec) {
      throw files::FileError(files::ProblemOf(ec.value()), "cannot remove the earlier shot " +
                                                               path.string() + ": " + ec.message());
    }
  }
}

// The whole file or none: a temporary beside it, renamed into place.
void WritePng(const std::filesystem::path& path, const png::PalettePicture& picture) {
  std::vector<uint8_t> bytes;
  try {
    bytes = png::EncodePalettePng(picture, kShotPngLevel);
  } catch (const png::PngError& e) {
    throw OutputError("cannot write " + path.string() + ": cannot encode a PNG: " + e.what());
  }
  try {
    files::OutputFile out(path);
    out.Write(bytes);
    out.Commit();
  } catch (const files::FileError& e) {
    throw OutputError(e.what());
  }
}

}  // namespace

bool IsShotName(std::string_view name) {
  const auto digits =
      static_cast<size_t>(std::find_if_not(name.begin(), name.end(), IsDigit) - name.begin());
  if (digits < kMinNumberDigits || digits >= name.size() || name[digits] != '-') return false;
  return std::any_of(std::begin(kShotEnds), std::end(kShotEnds), [&](std::string_view end) {
    return name.size() >= digits + 1 + end.size() && name.ends_with(end);
  });
}

void WriteScreenPng(const pc::Machine& machine, const std::filesystem::path& path,
                    std::vector<uint8_t>& pixels) {
  ScreenSize size = ScreenSizeOf(machine.vga());
  pixels.resize(static_cast<size_t>(size.pixels()));
  RenderColourNumbers(machine, pixels);
  ShownColours colours = ShownColoursOf(machine.vga());
  WritePng(path, {size.width, size.height, pixels, colours});
}

ShotRecorder::ShotRecorder(std::filesystem::path directory) : directory_(std::move(directory)) {
  RemoveStaleShots(directory_);
}

void ShotRecorder::Take(const pc::Machine& machine, std::string_view what) {
  ++count_;
  char number[16];
  std::snprintf(number, sizeof number, "%02d-", count_);
  std::string stem = number + std::string(what);

  WriteScreenPng(machine, directory_ / (stem + ".png"), pixels_);

  if (machine.vga().display_mode() == hardware::DisplayMode::kText80x25) {
    files::OutputFile text(directory_ / (stem + ".txt"));
    text.Write(TextDump(machine));
    text.Commit();
  }
}

}  // namespace kn::frontend
