#include "frontend/command_line/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "files/file_error.h"
#include "files/output_file.h"
#include "files/printable.h"
#include "files/system_reason.h"
#include "frontend/record/shots.h"

namespace kn::frontend {
namespace {

namespace fs = std::filesystem;

// The name of the file a probe of a folder would make; its temporary is
// what is made, and removed (files::OutputFile).
inline constexpr char kProbeName[] = "kartolin-notes-write-test";

[[noreturn]] void Fail(std::string_view option, const fs::path& path, const std::string& why) {
  throw OptionsError(std::string(option) + ": cannot write " + path.string() + ": " + why);
}

// Where an option's output goes, to tell two of them apart.
struct Place {
  std::string_view option;
  fs::path given;
  fs::path name;                    // absolute, links resolved
  std::optional<struct stat> file;  // when it exists
  bool folder = false;              // --shots
};

fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::absolute(path).lexically_normal() : absolute;
}

Place PlaceOf(std::string_view option, const fs::path& path, bool folder) {
  Place place{option, path, {}, std::nullopt, folder};
  fs::path target = path;
  if (!folder) {
    try {
      target = files::OutputFile::TargetOf(path);
    } catch (const files::FileError& e) {
      throw OptionsError(std::string(option) + ": " + e.what());
    }
  }
  place.name = Resolved(target);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) place.file = st;
  return place;
}

bool IsStandardStreamFile(const struct stat& st) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && files::SameFile(stream, st)) return true;
  }
  return false;
}

bool SamePlace(const Place& a, const Place& b) {
  if (a.file && b.file) {
    if (!files::SameFile(*a.file, *b.file)) return false;
    // Writes to /dev/null do each other no harm.
    return !(S_ISCHR(a.file->st_mode) && !IsStandardStreamFile(*a.file));
  }
  return a.name == b.name;
}

void CheckNoSharedPlace(const std::vector<Place>& places) {
  for (size_t i = 0; i < places.size(); ++i) {
    for (size_t j = i + 1; j < places.size(); ++j) {
      const Place& a = places[i];
      const Place& b = places[j];
      if (SamePlace(a, b)) {
        throw OptionsError(std::string(a.option) + " " + a.given.string() + " and " +
                           std::string(b.option) + " " + b.given.string() + " name the same file");
      }
      // A file among the shots, under a name a shot takes.
      for (const auto& [folder, file] : {std::pair(&a, &b), std::pair(&b, &a)}) {
        if (folder->folder && !file->folder && file->name.parent_path() == folder->name &&
            IsShotName(file->name.filename().string())) {
          throw OptionsError(std::string(file->option) + ": " + file->given.string() +
                             " is a name the shots of " + std::string(folder->option) + " take");
        }
      }
    }
  }
}

void CheckFile(const Place& place) {
  if (std::optional<std::string> reason = WhyNotWritable(place.given)) {
    Fail(place.option, place.given, *reason);
  }
}

void CheckDirectory(std::string_view option, const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) Fail(option, path, ec.message());
  if (!fs::is_directory(path, ec)) Fail(option, path, "it is not a directory");
  // A file made in it as the run makes its files, and removed again.
  if (std::optional<std::string> reason = WhyNotWritable(path / kProbeName)) {
    Fail(option, path, *reason);
  }
}

}  // namespace

// Opened as the run will open it, and abandoned: the name keeps what it had.
std::optional<std::string> WhyNotWritable(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return std::nullopt;
  try {
    files::OutputFile output(path);
    output.Abandon();
  } catch (const files::FileError& e) {
    std::string_view message = e.what();
    const std::string said = "cannot write " + files::Printable(path) + ": ";
    if (message.starts_with(said)) message.remove_prefix(said.size());
    return std::string(message);
  }
  return std::nullopt;
}

void CheckOutputs(const Options& options) {
  std::vector<Place> places;
  if (options.log_file) places.push_back(PlaceOf("--log", *options.log_file, false));
  if (options.wav_file) places.push_back(PlaceOf("--wav", *options.wav_file, false));
  if (options.gif_file) places.push_back(PlaceOf("--gif", *options.gif_file, false));
  if (options.record_keys_file) {
    places.push_back(PlaceOf("--record-keys", *options.record_keys_file, false));
  }
  if (options.shots_directory) {
    places.push_back(PlaceOf("--shots", *options.shots_directory, true));
  }
  CheckNoSharedPlace(places);
  for (const Place& place : places) {
    if (!place.folder) CheckFile(place);
  }
  // Last, as the only checks that leave something behind: the folders.
  if (options.shots_directory) CheckDirectory("--shots", *options.shots_directory);
  if (options.front_end == FrontEnd::kWindow && options.capture_directory_given) {
    CheckDirectory("--capture-dir", options.capture_directory);
  }
}

}  // namespace kn::frontend
