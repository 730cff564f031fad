// The speaker's output as samples and as a WAV file, from a timeline made
// by hand: a tone of 1,193,180 / 5,423 Hz for 33 x 2,048 clocks.
#include <gtest/gtest.h>

#include <vector>

#include "files/file_error.h"
#include "files/output_file.h"
#include "frontend/record/speaker_timeline.h"
#include "frontend/record/speaker_wave.h"
#include "frontend/record/wav_file.h"
#include "frontend/run/output_error.h"
#include "frontend_test_support.h"

namespace kn::frontend {
namespace {

using hardware::SpeakerEvent;
using hardware::SpeakerState;

inline constexpr uint32_t kDivisor = 5'423;
inline constexpr hardware::MachineTime kToneStart = 100'000;
inline constexpr hardware::MachineTime kToneClocks = 33 * 2'048;
inline constexpr hardware::MachineTime kRunEnd = 1'193'180;  // one second

// Divisor loaded with the gate shut, then the gate and the data bit opened,
// then shut again.
std::vector<SpeakerEvent> ToneTimeline() {
  return {
      {50'000, SpeakerState{false, false, kDivisor}},
      {kToneStart, SpeakerState{true, true, kDivisor}},
      {kToneStart + kToneClocks, SpeakerState{false, false, kDivisor}},
  };
}

std::vector<int16_t> AllSamples(const SpeakerWave& wave) {
  std::vector<int16_t> samples(wave.size());
  wave.Fill(0, samples);
  return samples;
}

TEST(SpeakerTimelineTest, SoundingSpans) {
  std::vector<SpeakerEvent> timeline = ToneTimeline();
  // A count change while sounding starts a new span; a tone still on is cut at the end.
  timeline.push_back({600'000, SpeakerState{true, true, 1'000}});
  timeline.push_back({700'000, SpeakerState{true, true, 2'000}});
  timeline.push_back({800'000, SpeakerState{true, false, 2'000}});
  timeline.push_back({900'000, SpeakerState{true, true, 2'000}});
  std::vector<SoundingSpan> spans = SoundingSpans(timeline, 950'000);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[0].start, kToneStart);
  EXPECT_EQ(spans[0].end, kToneStart + kToneClocks);
  EXPECT_EQ(spans[0].divisor, kDivisor);
  EXPECT_EQ(spans[1].end, 700'000u);
  EXPECT_EQ(spans[2].divisor, 2'000u);
  EXPECT_EQ(spans[3].start, 900'000u);
  EXPECT_EQ(spans[3].end, 950'000u);
  EXPECT_TRUE(SoundingSpans(timeline, kToneStart).empty());
}

TEST(SpeakerWaveTest, ToneHasItsLengthAndFrequency) {
  SpeakerWave wave(ToneTimeline(), kRunEnd);
  ASSERT_EQ(wave.size(), kWavSampleRate);  // exactly one second
  std::vector<int16_t> samples = AllSamples(wave);

  int first = -1, last = -1, crossings = 0, first_crossing = -1, last_crossing = -1;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
    if (samples[i] == 0) continue;
    ASSERT_TRUE(samples[i] == kToneAmplitude || samples[i] == -kToneAmplitude);
    if (first < 0) first = i;
    if (last >= 0 && samples[i] != samples[last]) {
      ASSERT_EQ(last, i - 1) << "silence inside the tone";
      ++crossings;
      if (first_crossing < 0) first_crossing = i;
      last_crossing = i;
    }
    last = i;
  }
  // 56.64 ms at 44,100 Hz.
  EXPECT_EQ(last - first + 1, 2'497);
  EXPECT_EQ(first, 3'697);                    // 100,000 clocks = 83.81 ms into the run
  EXPECT_EQ(samples[first], kToneAmplitude);  // starts high, as the counter does
  // 12.46 periods of 5,423 clocks: 24 changes of level inside the tone.
  EXPECT_EQ(crossings, 24);
  // The frequency, from the samples: half periods between the first and last change.
  double seconds = (last_crossing - first_crossing) / double{kWavSampleRate};
  EXPECT_NEAR((crossings - 1) / 2.0 / seconds, 220.02, 1.0);
}

TEST(SpeakerWaveTest, FillFromAnyPointGivesTheSameSamples) {
  SpeakerWave wave(ToneTimeline(), kRunEnd);
  std::vector<int16_t> all = AllSamples(wave);
  std::vector<int16_t> part(1'000);
  wave.Fill(3'500, part);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + 3'500));
}

TEST(SpeakerWaveTest, SilenceAndLength) {
  SpeakerWave silent({}, 1'193'180 / 2);
  EXPECT_EQ(silent.size(), kWavSampleRate / 2);
  for (int16_t s : AllSamples(silent)) ASSERT_EQ(s, 0);
  EXPECT_EQ(SpeakerWave({}, 0).size(), 0u);
  EXPECT_EQ(SpeakerWave({}, 1).size(), 1u);  // a part of a sample still gets one
}

TEST(WavFileTest, HeaderOfMono16BitPcm) {
  auto h = WavHeader(2'498, 44'100);
  auto u32 = [&h](int at) {
    return uint32_t{h[at]} | uint32_t{h[at + 1]} << 8 | uint32_t{h[at + 2]} << 16 |
           uint32_t{h[at + 3]} << 24;
  };
  auto u16 = [&h](int at) { return uint16_t(h[at] | h[at + 1] << 8); };
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 2 * 2'498);
  EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 1);  // mono
  EXPECT_EQ(u32(24), 44'100u);
  EXPECT_EQ(u32(28), 88'200u);
  EXPECT_EQ(u16(32), 2);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
  EXPECT_EQ(u32(40), 2u * 2'498);
}

TEST(WavFileTest, FileHoldsHeaderAndSamples) {
  testing::ScratchDir dir;
  SpeakerWave wave(ToneTimeline(), kRunEnd);
  files::OutputFile out(dir / "tone.wav");
  EXPECT_EQ(WriteWav(out, wave), wave.size());
  out.Commit();
  std::string bytes = test::ReadText(dir / "tone.wav");
  ASSERT_EQ(bytes.size(), kWavHeaderBytes + 2 * wave.size());
  auto header = WavHeader(static_cast<uint32_t>(wave.size()), kWavSampleRate);
  EXPECT_EQ(bytes.substr(0, kWavHeaderBytes), std::string(header.begin(), header.end()));
  std::vector<int16_t> samples = AllSamples(wave);
  for (size_t i = 0; i < samples.size(); ++i) {
    auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                  static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
    ASSERT_EQ(v, samples[i]) << i;
  }
}

TEST(WavFileTest, UnwritablePathFails) {
  testing::ScratchDir dir;
  EXPECT_THROW(WavRecorder(dir / "missing" / "x.wav"), files::FileError);
}

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// The RIFF size field counts the file less 8 bytes in 32 bits: the largest
// WAV fills it, one sample more would not fit.
TEST(WavFileTest, TheLargestWavStillCountsItsBytes) {
  auto h = WavHeader(static_cast<uint32_t>(kMaxWavSamples), kWavSampleRate);
  const std::string header(h.begin(), h.end());
  EXPECT_EQ(U32At(header, 4), kWavHeaderBytes - 8 + 2 * kMaxWavSamples);
  EXPECT_EQ(U32At(header, 40), 2 * kMaxWavSamples);
  EXPECT_GT(kWavHeaderBytes - 8 + 2 * (kMaxWavSamples + 1), 0xFFFF'FFFFull);
}

// A run longer than the file can hold is recorded up to the limit (here
// made small): a valid file that counts what it holds, then the error that
// says so. A run within the limit is whole.
TEST(WavFileTest, ARunLongerThanTheLimitIsCutThereAndSaysSo) {
  struct Row {
    uint64_t limit;
    bool cut;
  };
  for (const Row row :
       {Row{1'000, true}, Row{kWavSampleRate, false}, Row{kWavSampleRate + 1, false}}) {
    SCOPED_TRACE(row.limit);
    testing::ScratchDir dir;
    pc::Machine machine;
    machine.RunUntil(kRunEnd);  // one second of silence: 44,100 samples
    {
      WavRecorder wav(dir / "day.wav", row.limit);
      if (row.cut) {
        try {
          wav.OnExit(machine, 0);
          ADD_FAILURE() << "no error";
        } catch (const OutputError& e) {
          EXPECT_STREQ(e.what(), (dir / "day.wav")
                                     .string()
                                     .append(": the recording stops after 0 h 00 min "
                                             "00 s of sound, the most a WAV file holds; "
                                             "the rest of the run is not in it")
                                     .c_str());
        }
      } else {
        wav.OnExit(machine, 0);
      }
    }
    const uint64_t samples = row.cut ? row.limit : kWavSampleRate;
    const std::string bytes = test::ReadText(dir / "day.wav");
    EXPECT_EQ(bytes.size(), kWavHeaderBytes + 2 * samples);
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(U32At(bytes, 40), 2 * samples);
  }
}

}  // namespace
}  // namespace kn::frontend
