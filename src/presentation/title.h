// The first phase: the title screen in text mode, the five start-up
// picture loads and the key gate.
#pragma once

#include "presentation/script.h"

namespace kn::presentation {

// Returns when a key other than Esc passes the gate, with the five
// pictures in their arrays and the title screen still showing. Esc clears
// the screen and ends the run.
void TitleScreenAndGate(const Script& script);

}  // namespace kn::presentation
