#include "frontend/record/shots.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "files/file_error.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "files/system_reason.h"
#include "files/unique_fd.h"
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

[[noreturn]] void FailToRead(const fs::path& directory, int error) {
  throw files::FileError(files::ProblemOf(error), "cannot read " + files::Printable(directory) +
                                                      ": " + files::Reason(error));
}

// The earlier shots: files and links of a shot's name, never folders or
// anything else. The folder may change meanwhile (another program adding
// and removing files, another run's probe of it): a name gone between the
// listing and its removal is no error. Looked at and removed relative to
// the folder, so that its path may be as long as the system takes.
void RemoveStaleShots(const fs::path& directory) {
  const files::UniqueFd folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) FailToRead(directory, errno);
  std::vector<std::string> stale;
  {
    // The listing has a descriptor of its own, which closedir closes.
    DIR* listing = ::fdopendir(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) FailToRead(directory, errno);
    std::unique_ptr<DIR, int (*)(DIR*)> closing(listing, ::closedir);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(listing);
      if (entry == nullptr) {
        if (errno != 0) FailToRead(directory, errno);
        break;
      }
      const std::string name = entry->d_name;
      if (!IsShotName(name)) continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno == ENOENT) continue;  // gone already
          FailToRead(directory, errno);
        }
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
      }
      if (type == DT_REG || type == DT_LNK) stale.push_back(name);
    }
  }
  for (const std::string& name : stale) {
    if (::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT) continue;
    const int error = errno;
    throw files::FileError(files::ProblemOf(error), "cannot remove the earlier shot " +
                                                        files::Printable(directory / name) + ": " +
                                                        files::Reason(error));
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
