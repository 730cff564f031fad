// Whole-file reads and writes. A write goes to a temporary file beside the
// target and is renamed over it only when complete, so that a failed run
// leaves no half-written output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kn::kartolin {

// A FileError when the file cannot be opened or read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// A FileError when the file cannot be written; the target is then as it was.
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace kn::kartolin
