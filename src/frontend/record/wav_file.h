// --wav FILE: the run's speaker output as a mono 16-bit PCM WAV file.
//
// A RIFF file counts its size in 32 bits, so a WAV holds at most about
// 4 GiB of samples: 13 h 31 min of the 44.1 kHz sound. A longer run is
// recorded up to that limit, into a valid file that says what it holds;
// the recorder then says so and the run ends with exit code 1 (RF64, the
// 64-bit variant, is left aside: many players do not read it).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "files/output_file.h"
#include "frontend/record/speaker_wave.h"
#include "frontend/run/run_listener.h"

namespace kn::frontend {

inline constexpr int kWavHeaderBytes = 44;
// The most samples whose byte count the RIFF size field (the file's size
// less 8) can hold.
inline constexpr uint64_t kMaxWavSamples = (0xFFFF'FFFFull - (kWavHeaderBytes - 8)) / 2;

// The RIFF header of a mono 16-bit PCM file of `samples` samples.
std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t samples, uint32_t sample_rate);

// The header and the first min(wave.size(), max_samples) samples into
// `out`, which the caller commits; returns the number of samples written.
// Throws files::FileError when a write fails.
uint64_t WriteWav(files::OutputFile& out, const SpeakerWave& wave,
                  uint64_t max_samples = kMaxWavSamples);

// Opens the file as the run starts and writes it as the run leaves, from
// machine time 0 to the end.
class WavRecorder : public RunListener {
 public:
  // Throws files::FileError when the file cannot be written. `max_samples`:
  // the format's limit; smaller in tests.
  explicit WavRecorder(const std::filesystem::path& path, uint64_t max_samples = kMaxWavSamples)
      : out_(path), max_samples_(max_samples) {}
  // Throws files::FileError when the file cannot be written, OutputError
  // (after putting the file in place) when the run was longer than it holds.
  void OnExit(const pc::Machine& machine, int code) override;

 private:
  files::OutputFile out_;
  uint64_t max_samples_;
};

}  // namespace kn::frontend
