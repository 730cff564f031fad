// The tone is the sound driver's; the console hands the call on, so that
// the exit procedure can stop a tone still playing.
#include "console/console.h"

namespace kn::console {

void Console::Beep(uint16_t frequency, float duration, SourceLocation where) {
  sound_.Beep(frequency, duration, where);
}

}  // namespace kn::console
