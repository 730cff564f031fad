// The files the clip utility reads, each kind with the most bytes its format
// can hold. Only regular files are read (see files/input_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kn::kartolin {

// A .BAX picture: at most the 7-byte header and 65,535 data bytes.
inline constexpr size_t kMaxPictureFileBytes = 7 + 65'535;
// A PNG or PCX source: 64 MiB, more than a source of the readers' largest
// size (kMaxSourcePixels) takes as 8-bit RGB without compression (48 MiB).
inline constexpr size_t kMaxSourceFileBytes = size_t{64} << 20;

// A files::FileError when the file cannot be read or is larger.
std::vector<uint8_t> ReadPictureFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadSourceFile(const std::filesystem::path& path);

}  // namespace kn::kartolin
