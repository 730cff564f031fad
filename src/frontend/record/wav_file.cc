#include "frontend/record/wav_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "frontend/run/output_error.h"

namespace kn::frontend {
namespace {

inline constexpr uint16_t kPcmFormat = 1;
inline constexpr uint16_t kChannels = 1;
inline constexpr uint16_t kBitsPerSample = 16;
inline constexpr uint32_t kBytesPerSample = kBitsPerSample / 8;
inline constexpr uint32_t kFormatChunkBytes = 16;
inline constexpr size_t kChunkSamples = 1 << 16;
static_assert(kWavHeaderBytes - 8 + kMaxWavSamples * kBytesPerSample <= 0xFFFF'FFFFull);

class LittleEndian {
 public:
  explicit LittleEndian(uint8_t* out) : out_(out) {}
  void Tag(const char (&tag)[5]) {
    std::memcpy(out_, tag, 4);
    out_ += 4;
  }
  void U16(uint16_t v) {
    *out_++ = static_cast<uint8_t>(v);
    *out_++ = static_cast<uint8_t>(v >> 8);
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }

 private:
  uint8_t* out_;
};

// "13 h 31 min 35 s" of sound.
std::string Duration(uint64_t samples, uint32_t rate) {
  const uint64_t seconds = samples / rate;
  char text[48];
  std::snprintf(text, sizeof text, "%llu h %02llu min %02llu s",
                static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

}  // namespace

std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t samples, uint32_t sample_rate) {
  std::array<uint8_t, kWavHeaderBytes> header{};
  uint32_t data_bytes = samples * kBytesPerSample;
  LittleEndian out(header.data());
  out.Tag("RIFF");
  out.U32(kWavHeaderBytes - 8 + data_bytes);
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(kFormatChunkBytes);
  out.U16(kPcmFormat);
  out.U16(kChannels);
  out.U32(sample_rate);
  out.U32(sample_rate * kChannels * kBytesPerSample);
  out.U16(kChannels * kBytesPerSample);
  out.U16(kBitsPerSample);
  out.Tag("data");
  out.U32(data_bytes);
  return header;
}

uint64_t WriteWav(files::OutputFile& out, const SpeakerWave& wave, uint64_t max_samples) {
  const uint64_t total = std::min({wave.size(), max_samples, kMaxWavSamples});
  out.Write(WavHeader(static_cast<uint32_t>(total), wave.sample_rate()));

  std::vector<int16_t> samples(kChunkSamples);
  std::vector<uint8_t> bytes(kChunkSamples * kBytesPerSample);
  for (uint64_t first = 0; first < total; first += kChunkSamples) {
    size_t count = static_cast<size_t>(std::min<uint64_t>(kChunkSamples, total - first));
    wave.Fill(first, std::span(samples).first(count));
    for (size_t i = 0; i < count; ++i) {
      auto v = static_cast<uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<uint8_t>(v);
      bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    out.Write(std::span(bytes).first(count * kBytesPerSample));
  }
  return total;
}

void WavRecorder::OnExit(const pc::Machine& machine, int /*code*/) {
  const SpeakerWave wave(machine.speaker().timeline(), machine.now());
  const uint64_t written = WriteWav(out_, wave, max_samples_);
  out_.Commit();
  if (written < wave.size()) {
    throw OutputError(out_.path().string() + ": the recording stops after " +
                      Duration(written, wave.sample_rate()) +
                      " of sound, the most a WAV file holds; the rest of the run is not in it");
  }
}

}  // namespace kn::frontend
