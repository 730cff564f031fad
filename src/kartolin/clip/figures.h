// Numbers and sizes as the utility's messages show them.
#pragma once

#include <cstdint>
#include <string>

namespace kn::kartolin {

// 1300 as "1,300".
std::string Thousands(uint64_t value);

// "48×54".
std::string PixelSize(int width, int height);

}  // namespace kn::kartolin
