// Runs the replay program on DOSBox's VGA: a fresh folder with the trace,
// REPLAY.COM and a configuration file, DOSBox headless under a time-out,
// and the dumps and read values it leaves behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kn::conformance {

struct ReplayTools {
  std::filesystem::path dosbox;
  std::filesystem::path replay_com;  // assembled by the build; or, when empty,
  std::filesystem::path nasm;        // assembled by each run from
  std::filesystem::path replay_source;
};

// The tools the build found, or else those on the PATH now (the packages
// may have been installed after the build was configured); nullopt, with
// the reason in `why_not`, when one is missing.
std::optional<ReplayTools> FindReplayTools(std::string& why_not);

struct ReplayOutput {
  std::map<uint16_t, std::vector<uint8_t>> dumps;  // by mark number
  std::vector<uint8_t> reads;                      // one byte per kRead record
};

inline constexpr std::chrono::seconds kReplayTimeout{60};

// Replays `trace_file` (see trace_file.h) in `folder`, which is emptied
// first and keeps the files afterwards for a look after a failure. Throws
// std::runtime_error when DOSBox or the replay fails or runs out of time.
ReplayOutput RunInDosBox(const ReplayTools& tools, const std::vector<uint8_t>& trace_file,
                         const std::filesystem::path& folder,
                         std::chrono::seconds timeout = kReplayTimeout);

// The configuration DOSBox runs with: a plain VGA, no sound, the fastest
// processor, and an autoexec that runs the replay in `folder` and exits.
std::string DosBoxConfig(const std::filesystem::path& folder);

}  // namespace kn::conformance
