#include "frontend/run/run_listener.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "frontend/run/output_error.h"

namespace kn::frontend {

void RunListeners::OnIdle(const pc::Machine& machine) {
  for (auto& l : listeners_) l->OnIdle(machine);
}

void RunListeners::OnWork(const pc::Machine& machine) {
  for (auto& l : listeners_) l->OnWork(machine);
}

void RunListeners::OnKeyWait(const pc::Machine& machine) {
  for (auto& l : listeners_) l->OnKeyWait(machine);
}

void RunListeners::OnKey(const pc::Machine& machine, std::string_view name,
                         hardware::MachineTime at) {
  for (auto& l : listeners_) l->OnKey(machine, name, at);
}

void RunListeners::OnKeySent(const pc::Machine& machine, std::string_view name, KeyMotion motion,
                             hardware::MachineTime at) {
  for (auto& l : listeners_) l->OnKeySent(machine, name, motion, at);
}

void RunListeners::OnRuntimeError(const pc::Machine& machine, uint16_t number,
                                  const std::string& address, std::string_view file) {
  for (auto& l : listeners_) l->OnRuntimeError(machine, number, address, file);
}

void RunListeners::OnLoadStart(const pc::Machine& machine, std::string_view file) {
  for (auto& l : listeners_) l->OnLoadStart(machine, file);
}

void RunListeners::OnLoadEnd(const pc::Machine& machine, std::string_view file) {
  for (auto& l : listeners_) l->OnLoadEnd(machine, file);
}

void RunListeners::OnKeyFlush(const pc::Machine& machine, int discarded) {
  for (auto& l : listeners_) l->OnKeyFlush(machine, discarded);
}

void RunListeners::OnExit(const pc::Machine& machine, int code) {
  // Every recorder gets to finish its file, even when others fail, and
  // each failure is told.
  std::vector<std::string> failures;
  bool out_of_memory = false;
  for (auto& l : listeners_) {
    try {
      l->OnExit(machine, code);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    } catch (const std::exception& e) {
      try {
        failures.emplace_back(e.what());
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
      }
    }
  }
  if (!failures.empty() || out_of_memory) throw OutputErrors(std::move(failures), out_of_memory);
}

}  // namespace kn::frontend
