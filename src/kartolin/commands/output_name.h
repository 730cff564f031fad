// What the clip utility checks of the -o name before and after it writes:
// that it is not the input itself, and that its name says what it holds.
#pragma once

#include <filesystem>
#include <ostream>
#include <string_view>

#include "files/output_file.h"

namespace kn::kartolin {

// An Error when `output` is the file `input` names, however the two are
// spelt (a symbolic link followed, "./", another hard link): writing it
// would replace the input with what was read from it.
void CheckNotTheInput(const std::filesystem::path& input, const std::filesystem::path& output);

// A warning on `err` when the file written (`way`: a file, not a device or
// a stream) has a name that does not end in `extension`, in any letter case.
// `what` says what the command wrote, e.g. "clip writes a BSAVE picture".
void WarnOfExtension(const std::filesystem::path& output, files::OutputFile::Way way,
                     std::string_view extension, std::string_view what, std::ostream& err);

}  // namespace kn::kartolin
