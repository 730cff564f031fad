// The illustrated page: the frame, 21 lines of bitmap text and six pictures
// on the 640x480 planar page, with the key flush halfway.
#pragma once

#include "presentation/script.h"

namespace kn::presentation {

void IllustratedPage(const Script& script);

}  // namespace kn::presentation
