#include "planar/read_ticks.h"

#include "platform/bios_data_area.h"

namespace kn::planar {

int32_t ReadTicks(platform::Machine& machine) {
  const uint32_t count =
      machine.memory().Read32(platform::Linear(platform::kBdaSegment, platform::bda::kTickCount));
  return static_cast<int32_t>(count);
}

}  // namespace kn::planar
