#include "frontend/record/error_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>

#include "errors/runtime_error.h"
#include "files/system_reason.h"
#include "formats/dos_name.h"
#include "frontend/run/messages.h"
#include "frontend/run/picture_folder.h"

namespace kn::frontend {
namespace {

namespace fs = std::filesystem;

// A folder other than `searched` that holds a regular file of that name.
std::optional<fs::path> FolderWithPicture(std::string_view file, const fs::path& searched) {
  std::optional<fs::path> program = ProgramFolder();
  if (!program) return std::nullopt;
  for (const fs::path& folder : {*program, (*program / kInstalledPictures).lexically_normal()}) {
    std::error_code ec;
    if (fs::equivalent(folder, searched, ec)) continue;
    std::optional<formats::DosNameMatch> match = formats::FindDosName(folder, file);
    if (match && fs::is_regular_file(match->path, ec)) return folder;
  }
  return std::nullopt;
}

std::string MissingHint(std::string_view file, const fs::path& searched) {
  if (std::optional<fs::path> folder = FolderWithPicture(file, searched)) {
    return "the pictures are in " + folder->string() + "; run from there or pass --dir";
  }
  return "pass --dir with the folder that holds the six pictures";
}

// Why DOS could not open the file it found: what the file is.
std::string AccessHint(std::string_view file, const fs::path& searched) {
  std::optional<formats::DosNameMatch> match = formats::FindDosName(searched, file);
  struct stat st {};
  if (!match || ::stat(match->path.c_str(), &st) != 0) return "it cannot be opened";
  if (!S_ISREG(st.st_mode)) {
    return "it is " + std::string(files::KindName(st.st_mode)) + ", not a file";
  }
  if (::access(match->path.c_str(), R_OK) != 0) return "it may not be read";
  return "it cannot be opened";
}

std::string CheckHint(const fs::path& searched) {
  return "kartolin check " + searched.string() + " tells more";
}

}  // namespace

std::string RuntimeErrorLine(uint16_t number, std::string_view file, const fs::path& directory) {
  std::string line = "run-time error " + std::to_string(number);
  std::string_view meaning = errors::ErrorMeaning(number);
  if (!meaning.empty()) line += " (" + std::string(meaning) + ")";
  const fs::path searched = FullFolderPath(directory);
  if (file.empty()) {
    // The script's own calls are right; the one such error a run can meet
    // is a picture larger than its place on the page.
    if (number == errors::kIllegalFunctionCall) {
      line += ": a picture does not fit its place on the page (" + CheckHint(searched) + ")";
    }
    return line;
  }
  line += ": " + std::string(file) + " in " + searched.string();
  switch (number) {
    case errors::kFileNotFound:
    case errors::kPathNotFound:
      return line + " (" + MissingHint(file, searched) + ")";
    case errors::kPathFileAccessError:
      return line + " (" + AccessHint(file, searched) + ")";
    case errors::kBadFileMode:
      return line + " (it is damaged, or no picture of this page: " + CheckHint(searched) + ")";
    default:
      return line;
  }
}

void RuntimeErrorNotice::OnRuntimeError(const pc::Machine& /*machine*/, uint16_t number,
                                        const std::string& /*address*/, std::string_view file) {
  PrintMessage(RuntimeErrorLine(number, file, directory_));
}

}  // namespace kn::frontend
