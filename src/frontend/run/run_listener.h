// What a recorder hears of a run: every poll point, the key waits, the keys
// typed, the script's loads and key flush, a run-time error and the end. The run driver calls these
// at machine times; recorders read the machine's state through them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_observer.h"
#include "frontend/keys/key_motion.h"
#include "pc/machine.h"

namespace kn::frontend {

class RunListener {
 public:
  virtual ~RunListener() = default;
  // At every poll point of a wait, before the clock moves on.
  virtual void OnIdle(const pc::Machine& /*machine*/) {}
  // At the poll points of the program's work, whenever machine time has
  // moved on since the last poll point: the machine as the work has left it.
  virtual void OnWork(const pc::Machine& /*machine*/) {}
  // The program starts to wait for a key.
  virtual void OnKeyWait(const pc::Machine& /*machine*/) {}
  // A key goes down, reaching the keyboard at machine time `at`.
  virtual void OnKey(const pc::Machine& /*machine*/, std::string_view /*name*/,
                     hardware::MachineTime /*at*/) {}
  // Every key's bytes sent to the keyboard, for `at`: a key going down
  // (after OnKey), coming up or repeating.
  virtual void OnKeySent(const pc::Machine& /*machine*/, std::string_view /*name*/,
                         KeyMotion /*motion*/, hardware::MachineTime /*at*/) {}
  // `file`: the file of a file service's error, "" for other errors.
  virtual void OnRuntimeError(const pc::Machine& /*machine*/, uint16_t /*number*/,
                              const std::string& /*address*/, std::string_view /*file*/) {}
  // A picture load of the script starts, or has put its picture in place.
  virtual void OnLoadStart(const pc::Machine& /*machine*/, std::string_view /*file*/) {}
  virtual void OnLoadEnd(const pc::Machine& /*machine*/, std::string_view /*file*/) {}
  // The page's key flush found the buffer empty after throwing `discarded` keys away.
  virtual void OnKeyFlush(const pc::Machine& /*machine*/, int /*discarded*/) {}
  // Once, as the run leaves the machine, with the process's exit code.
  virtual void OnExit(const pc::Machine& /*machine*/, int /*code*/) {}
};

// Hands every call on to each listener, in the order they were added.
class RunListeners : public RunListener {
 public:
  void Add(std::unique_ptr<RunListener> listener) { listeners_.push_back(std::move(listener)); }
  bool empty() const { return listeners_.empty(); }

  void OnIdle(const pc::Machine& machine) override;
  void OnWork(const pc::Machine& machine) override;
  void OnKeyWait(const pc::Machine& machine) override;
  void OnKey(const pc::Machine& machine, std::string_view name, hardware::MachineTime at) override;
  void OnKeySent(const pc::Machine& machine, std::string_view name, KeyMotion motion,
                 hardware::MachineTime at) override;
  void OnRuntimeError(const pc::Machine& machine, uint16_t number, const std::string& address,
                      std::string_view file) override;
  void OnLoadStart(const pc::Machine& machine, std::string_view file) override;
  void OnLoadEnd(const pc::Machine& machine, std::string_view file) override;
  void OnKeyFlush(const pc::Machine& machine, int discarded) override;
  // Each listener's, even when one fails; then an OutputErrors with the
  // message of each that failed, and whether memory ran out for one.
  void OnExit(const pc::Machine& machine, int code) override;

 private:
  std::vector<std::unique_ptr<RunListener>> listeners_;
};

// Lets the program's own observer reach the listeners.
class ObserverBridge : public console::RunObserver {
 public:
  ObserverBridge(const pc::Machine& machine, RunListener& listener)
      : machine_(machine), listener_(listener) {}
  void OnRuntimeError(uint16_t number, const std::string& address, std::string_view file) override {
    listener_.OnRuntimeError(machine_, number, address, file);
  }
  void OnLoadStart(std::string_view file) override { listener_.OnLoadStart(machine_, file); }
  void OnLoadEnd(std::string_view file) override { listener_.OnLoadEnd(machine_, file); }
  void OnKeyFlush(int discarded) override { listener_.OnKeyFlush(machine_, discarded); }

 private:
  const pc::Machine& machine_;
  RunListener& listener_;
};

}  // namespace kn::frontend
