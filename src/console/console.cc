#include "console/console.h"

namespace kn::console {

Console::Console(pc::Machine& machine, RunObserver* observer)
    : tone_(machine),
      screen_(machine),
      keys_(machine),
      end_(machine, observer, screen_, keys_, tone_),
      observer_(observer) {
  end_.Start();
  screen_.Start();
  keys_.Start();
}

Console::~Console() {
  if (end_.ended()) return;
  keys_.RemoveHooks();
  end_.RestoreDosSettings();
}

}  // namespace kn::console
