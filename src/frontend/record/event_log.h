// --log FILE: the run's events as JSON lines, ordered by machine time. Each
// line has "tick" (machine time since the start in BIOS ticks of 65,536
// clocks) and "event": pictures (the "folder" the pictures are read from
// and "why" there, first), mode, key-wait, key, load-start and load-end
// (with the "file"), key-flush (with the keys "discarded"), tone, error or
// exit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "frontend/record/json_line.h"
#include "frontend/run/picture_folder.h"
#include "frontend/run/run_listener.h"

namespace kn::frontend {

class EventLog : public RunListener {
 public:
  // Opens the file as the run starts; throws files::FileError. The
  // pictures are read from `pictures`.
  EventLog(const std::filesystem::path& path, const PictureFolder& pictures);

  void OnIdle(const pc::Machine& machine) override { CheckMode(machine); }
  void OnWork(const pc::Machine& machine) override { CheckMode(machine); }
  void OnKeyWait(const pc::Machine& machine) override;
  void OnKey(const pc::Machine& machine, std::string_view name, hardware::MachineTime at) override;
  void OnRuntimeError(const pc::Machine& machine, uint16_t number, const std::string& address,
                      std::string_view file) override;
  void OnLoadStart(const pc::Machine& machine, std::string_view file) override;
  void OnLoadEnd(const pc::Machine& machine, std::string_view file) override;
  void OnKeyFlush(const pc::Machine& machine, int discarded) override;
  // Adds the tones and the exit and writes the file; throws files::FileError.
  void OnExit(const pc::Machine& machine, int code) override;

 private:
  struct Entry {
    hardware::MachineTime time;
    std::string line;
  };
  // A line with "tick" and "event" filled in; the caller adds the rest.
  static JsonLine Start(hardware::MachineTime time, std::string_view event);
  void Add(hardware::MachineTime time, const JsonLine& line) {
    entries_.push_back({time, line.str()});
  }
  void CheckMode(const pc::Machine& machine);

  files::OutputFile out_;
  hardware::DisplayMode mode_ = hardware::DisplayMode::kText80x25;  // as after power-on
  std::vector<Entry> entries_;
};

}  // namespace kn::frontend
