#include "frontend/command_line/recorders.h"

#include <functional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "frontend/record/error_line.h"
#include "frontend/record/event_log.h"
#include "frontend/record/gif_recorder.h"
#include "frontend/record/key_record.h"
#include "frontend/record/shots.h"
#include "frontend/record/wav_file.h"
#include "frontend/run/output_error.h"

namespace kn::frontend {
namespace {

// Opens one option's recorder; a file that cannot be written names the option.
void Add(RunListeners& recorders, std::string_view option,
         const std::function<std::unique_ptr<RunListener>()>& open) {
  try {
    recorders.Add(open());
  } catch (const files::FileError& e) {
    throw OptionsError(std::string(option) + ": " + e.what());
  } catch (const OutputError& e) {
    throw OptionsError(std::string(option) + ": " + e.what());
  }
}

}  // namespace

std::unique_ptr<RunListeners> MakeRecorders(const Options& options) {
  auto recorders = std::make_unique<RunListeners>();
  // Not a file: the line on standard error that explains a run-time error.
  recorders->Add(std::make_unique<RuntimeErrorNotice>(options.directory));
  // The log first: it sees a mode change before the others act on the same idle.
  if (const auto& log = options.log_file) {
    Add(*recorders, "--log", [&] {
      return std::make_unique<EventLog>(*log,
                                        PictureFolder{options.directory, options.directory_why});
    });
  }
  if (const auto& gif = options.gif_file) {
    Add(*recorders, "--gif", [&] { return std::make_unique<GifRecorder>(*gif); });
  }
  if (const auto& wav = options.wav_file) {
    Add(*recorders, "--wav", [&] { return std::make_unique<WavRecorder>(*wav); });
  }
  if (const auto& keys = options.record_keys_file) {
    Add(*recorders, "--record-keys", [&] { return std::make_unique<KeyRecorder>(*keys); });
  }
  // Last, as it removes the earlier run's shots: only once every other file is open.
  if (const auto& shots = options.shots_directory) {
    Add(*recorders, "--shots", [&] { return std::make_unique<ShotRecorder>(*shots); });
  }
  return recorders;
}

}  // namespace kn::frontend
