#include "frontend/headless/headless_run.h"

#include <memory>

#include "frontend/command_line/recorders.h"
#include "frontend/headless/virtual_host.h"
#include "frontend/keys/key_script.h"
#include "frontend/run/run_driver.h"

namespace kn::frontend {

int RunHeadless(const Options& options, const Program& program, const files::StopSignals* signals) {
  std::unique_ptr<RunListeners> recorders = MakeRecorders(options);
  RunSettings settings;
  settings.machine.directory = options.directory;
  settings.machine.start_tick = options.start_tick.value_or(0);
  settings.stop_signals = signals;
  settings.machine.speed = options.speed;
  // On the heap, as it holds the machine's video memory: too large for a
  // stack that may not grow (ulimit -v), where running out is a crash
  // instead of a std::bad_alloc.
  auto driver = std::make_unique<RunDriver>(settings, std::move(recorders));
  // Milliseconds to timer clocks, rounded.
  hardware::MachineTime linger =
      (hardware::MachineTime{options.linger_ms.value_or(0)} * hardware::kPitHz + 500) / 1000;
  VirtualHost host(*driver, KeyScript(options.keys, linger));
  return driver->Run(host, program);
}

}  // namespace kn::frontend
