/*
 * Collects the run's events as finished JSON lines in memory, each paired with its machine time,
 * and writes them out only when the run exits. The handlers build a line with Start, chain further
 * fields onto it and hand it to Add. Screen mode changes have no event of their own, so CheckMode
 * looks for one at polls and before some other events. Tones are worked out at exit from the
 * speaker's timeline, which is why everything is sorted by time before the write.
 */
#include "frontend/record/event_log.h"

#include <algorithm>

#include "frontend/record/speaker_timeline.h"

namespace kn::frontend {
namespace {

// The console's numbers for the two screens.
int ModeNumber(hardware::DisplayMode mode) {
  // Every mode other than the planar one is logged as 0, so a switch between two of those still
  // adds a line, with the same number.
  return mode == hardware::DisplayMode::kPlanar640x480 ? 12 : 0;
}

}  // namespace

EventLog::EventLog(const std::filesystem::path& path, const PictureFolder& pictures) : out_(path) {
  // Stamped 0 and added before anything else, so the stable sort at exit keeps it as the first
  // line.
  Add(0, Start(0, "pictures")
             .String("folder", FullFolderPath(pictures.path).string())
             .String("why", PictureFolderWhyName(pictures.why)));
}

JsonLine EventLog::Start(hardware::MachineTime time, std::string_view event) {
  JsonLine line;
  line.RawNumber("tick", FormatTicks(time)).String("event", event);
  return line;
}

void EventLog::CheckMode(const pc::Machine& machine) {
  hardware::DisplayMode mode = machine.vga().display_mode();
  if (mode == mode_) return;
  // Remembered before the line is added, so later polls in the same mode add nothing.
  mode_ = mode;
  Add(machine.now(), Start(machine.now(), "mode").Number("mode", ModeNumber(mode)));
}

void EventLog::OnKeyWait(const pc::Machine& machine) {
  Add(machine.now(), Start(machine.now(), "key-wait"));
}

void EventLog::OnKey(const pc::Machine& /*machine*/, std::string_view name,
                     hardware::MachineTime at) {
  Add(at, Start(at, "key").String("name", name));
}

void EventLog::OnRuntimeError(const pc::Machine& machine, uint16_t number,
                              const std::string& address, std::string_view file) {
  JsonLine line = Start(machine.now(), "error");
  line.Number("number", number).String("address", address);
  if (!file.empty()) line.String("file", file);
  Add(machine.now(), line);
}

void EventLog::OnLoadStart(const pc::Machine& machine, std::string_view file) {
  Add(machine.now(), Start(machine.now(), "load-start").String("file", file));
}

void EventLog::OnLoadEnd(const pc::Machine& machine, std::string_view file) {
  // A mode change made during the load is logged first; at equal times insertion order decides the
  // final order.
  CheckMode(machine);
  Add(machine.now(), Start(machine.now(), "load-end").String("file", file));
}

void EventLog::OnKeyFlush(const pc::Machine& machine, int discarded) {
  CheckMode(machine);
  Add(machine.now(), Start(machine.now(), "key-flush").Number("discarded", discarded));
}

void EventLog::OnExit(const pc::Machine& machine, int code) {
  CheckMode(machine);
  hardware::MachineTime end = machine.now();
  // These are appended long after the events they overlap in time, each under its own start time;
  // the sort below moves them into place.
  for (const SoundingSpan& tone : SoundingSpans(machine.speaker().timeline(), end)) {
    Add(tone.start, Start(tone.start, "tone")
                        .RawNumber("hz", FormatHertz(tone.divisor))
                        .RawNumber("ms", FormatMilliseconds(tone.end - tone.start)));
  }
  Add(end, Start(end, "exit").Number("code", code));

  // Must be stable: events with equal times keep the order in which they were added, which leaves
  // the exit line after others at the end time.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const Entry& entry : entries_) {
    out_.Write(entry.line);
    out_.Write("\n");
  }
  out_.Commit();
}

}  // namespace kn::frontend
