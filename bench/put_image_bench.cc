// The picture blit: a 240x92 picture, the size of the page's logo, at an
// odd x so that every plane row is shifted across byte boundaries.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "console/graphics_window.h"
#include "pictures/picture_array.h"
#include "pictures/put_image.h"

namespace kn::bench {
namespace {

struct ActionCase {
  std::string_view name;
  uint16_t action;
};
constexpr std::array<ActionCase, 5> kActions = {{
    {"or", pictures::kActionOr},
    {"and", pictures::kActionAnd},
    {"inverted_replace", pictures::kActionInvertedReplace},
    {"replace", pictures::kActionReplace},
    {"xor", pictures::kActionXor},
}};

constexpr int16_t kWidth = 240;
constexpr int16_t kHeight = 92;
constexpr int16_t kOddX = 391;
constexpr int16_t kY = 84;
constexpr console::GraphicsWindow kPage{.graphics_mode = true};

void BM_PutImage(benchmark::State& state) {
  const ActionCase& action = kActions[static_cast<size_t>(state.range(0))];
  auto machine = PlanarMachine();
  WriteImageRecord(*machine, pictures::kLogoArray, kWidth, kHeight);
  StartCounting(*machine);
  for (auto _ : state) {
    pictures::PutImage(*machine, kPage, kOddX, kY, pictures::kLogoArray, action.action);
  }
  ReportAccesses(state, machine->vga().counters());
  state.SetLabel(std::string(action.name));
}
BENCHMARK(BM_PutImage)->DenseRange(0, kActions.size() - 1);

}  // namespace
}  // namespace kn::bench
