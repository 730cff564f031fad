#include "frontend/run/run_listener.h"

#include <exception>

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
  // Every recorder gets to finish its file, even when one of them fails.
  std::exception_ptr failure;
  for (auto& l : listeners_) {
    try {
      l->OnExit(machine, code);
    } catch (const std::exception&) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kn::frontend
