// The script's benchmarks, which read the six pictures from a folder.
#pragma once

#include <filesystem>

namespace kn::bench {

// The illustrated page alone, and the whole run on the virtual clock.
void RegisterPresentationBenchmarks(const std::filesystem::path& folder);

}  // namespace kn::bench
