/*
 * Reads whole files into memory under a size limit. Each limit is passed with the words that
 * describe it, so the two must be changed together.
 */
#include "kartolin/commands/file_io.h"

#include "files/input_file.h"

namespace kn::kartolin {

std::vector<uint8_t> ReadPictureFile(const std::filesystem::path& path) {
  return files::ReadWholeFile(path,
                              {kMaxPictureFileBytes, "the 65,542 bytes a BSAVE picture can have"});
}

std::vector<uint8_t> ReadSourceFile(const std::filesystem::path& path) {
  return files::ReadWholeFile(path,
                              {kMaxSourceFileBytes, "64 MiB, the most a source picture may be"});
}

}  // namespace kn::kartolin
