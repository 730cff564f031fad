/*
 * Checks a folder for the page's picture files and prints one line for each array in the table. An
 * unreadable folder ends the command with an error, while a missing, unreadable or unsuitable file
 * only fails its own line. CheckOne returns that line's text, and RunCheck takes success from how
 * the text begins.
 */
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "files/file_error.h"
#include "files/printable.h"
#include "files/system_reason.h"
#include "formats/dos_name.h"
#include "formats/picture_format.h"
#include "kartolin/clip/slot_check.h"
#include "kartolin/commands/commands.h"
#include "kartolin/commands/file_io.h"

namespace kn::kartolin {
namespace {

namespace fs = std::filesystem;

// A folder that cannot be listed is an error of its own, not six missing files.
void CheckFolderReadable(const fs::path& folder) {
  // With an error_code the iterator reports failure there instead of throwing. Opening the folder
  // is the whole test; its entries are not walked here.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    throw files::FileError(
        files::ProblemOf(ec.value()),
        "cannot read the folder " + files::Printable(folder) + ": " + ec.message());
  }
}

// The file the page reads for the slot, found as the page's DOS finds it.
std::string CheckOne(const fs::path& folder, const formats::PictureSlot& slot) {
  const std::optional<formats::DosNameMatch> match = formats::FindDosName(folder, slot.file);
  if (!match) return "FAIL: missing";
  // Once a file is found, the note on its namesakes ends the line whether the check passes or
  // fails.
  const std::string also = match->namesakes.empty() ? "" : "; " + formats::NamesakesNote(*match);
  std::vector<uint8_t> bytes;
  // A read error is turned into this file's result so that the remaining arrays are still checked.
  try {
    bytes = ReadPictureFile(match->path);
  } catch (const files::FileError& e) {
    return std::string("FAIL: ") + e.what() + also;
  }
  const SlotVerdict verdict = CheckPictureFile(bytes, slot);
  if (!verdict.ok) return "FAIL: " + verdict.reason + also;
  return "ok (" + std::to_string(verdict.width) + "x" + std::to_string(verdict.height) + ", " +
         std::to_string(verdict.length) + " of " + std::to_string(slot.capacity_bytes()) +
         " bytes)" + also;
}

}  // namespace

bool RunCheck(const fs::path& folder, std::ostream& out) {
  CheckFolderReadable(folder);
  bool all_ok = true;
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    const std::string result = CheckOne(folder, slot);
    // The "ok" prefix is the contract with CheckOne: changing its wording changes the command's
    // result. One failure keeps all_ok false, yet the loop goes on.
    all_ok = all_ok && result.starts_with("ok");
    out << slot.file << ": " << result << "\n";
  }
  return all_ok;
}

}  // namespace kn::kartolin
