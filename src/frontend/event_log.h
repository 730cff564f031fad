// --log FILE: the run's events as JSON lines, ordered by machine time. Each
// line has "tick" (machine time since the start in BIOS ticks of 65,536
// clocks) and "event": mode, key-wait, key, tone, error or exit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/json_line.h"
#include "frontend/run_listener.h"

namespace kn::frontend {

class EventLog : public RunListener {
 public:
  explicit EventLog(std::filesystem::path path);

  void OnIdle(platform::Machine& machine) override { CheckMode(machine); }
  void OnKeyWait(platform::Machine& machine) override;
  void OnKey(platform::Machine& machine, std::string_view name, platform::MachineTime at) override;
  void OnRuntimeError(platform::Machine& machine, uint16_t number,
                      const std::string& address) override;
  // Adds the tones and the exit and writes the file.
  void OnExit(platform::Machine& machine, int code) override;

 private:
  struct Entry {
    platform::MachineTime time;
    std::string line;
  };
  // A line with "tick" and "event" filled in; the caller adds the rest.
  static JsonLine Start(platform::MachineTime time, std::string_view event);
  void Add(platform::MachineTime time, const JsonLine& line) {
    entries_.push_back({time, line.str()});
  }
  void CheckMode(platform::Machine& machine);

  std::filesystem::path path_;
  platform::DisplayMode mode_ = platform::DisplayMode::kText80x25;  // as after power-on
  std::vector<Entry> entries_;
};

}  // namespace kn::frontend
