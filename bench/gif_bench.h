// The GIF recording of a whole run, on the pictures read from a folder.
#pragma once

#include <filesystem>

namespace kn::bench {

void RegisterGifBenchmarks(const std::filesystem::path& folder);

}  // namespace kn::bench
