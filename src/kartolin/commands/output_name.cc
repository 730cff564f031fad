/*
 * Guards the output name on both sides of the write: CheckNotTheInput runs before it and throws,
 * WarnOfExtension runs after it and only prints. The second needs the way the file was written,
 * which is known only then.
 */
#include "kartolin/commands/output_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "files/printable.h"
#include "files/system_reason.h"
#include "kartolin/clip/error.h"
#include "kartolin/commands/commands.h"

namespace kn::kartolin {
namespace {

bool EndsInAnyCase(std::string_view name, std::string_view end) {
  // Without this, the start of the comparison below would lie before the name's first character.
  if (name.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      // std::tolower is undefined for negative values, which a plain char above
                      // 7Fh can be; hence the casts.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

void CheckNotTheInput(const std::filesystem::path& input, const std::filesystem::path& output) {
  // Through every link, as the output is written (files::OutputFile) and the
  // input read; an output that does not exist yet is no input.
  struct stat in {};
  struct stat out {};
  // If either stat fails there is nothing to compare. A missing input is not reported here but
  // left to the read.
  if (::stat(input.c_str(), &in) != 0 || ::stat(output.c_str(), &out) != 0) return;
  // Only a regular input can be refused, so one device may serve as both input and output.
  if (!S_ISREG(in.st_mode) || !files::SameFile(in, out)) return;
  throw Error(files::Printable(input) + " and -o " + files::Printable(output) +
              " name the same file; give -o another name");
}

void WarnOfExtension(const std::filesystem::path& output, files::OutputFile::Way way,
                     std::string_view extension, std::string_view what, std::ostream& err) {
  if (way != files::OutputFile::Way::kReplace && way != files::OutputFile::Way::kCopyIn) return;
  // Only the last path component counts: "x.bax" passes for ".BAX", a folder named so does not
  // help.
  if (EndsInAnyCase(output.filename().native(), extension)) return;
  err << kProgramName << ": warning: -o " << files::Printable(output) << ": " << what
      << ", and the name does not end in " << extension << "\n";
}

}  // namespace kn::kartolin
