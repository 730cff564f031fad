#include "presentation/run.h"

namespace kn::presentation {

// Placeholder until the script lands: the program ends at once.
uint8_t Run(platform::Machine& machine, console::RunObserver* observer) {
  (void)observer;
  try {
    machine.dos().Terminate(0);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace kn::presentation
