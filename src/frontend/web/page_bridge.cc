#include "frontend/web/page_bridge.h"

#include <emscripten.h>

#include <array>
#include <string>

// The page installs its side as Module.knPage before it starts a run
// (page/host.js); these are the only places that reach it.

// clang-format off
EM_ASYNC_JS(void, kn_page_sleep, (double ms, double machine_s), {
  await Module.knPage.sleep(ms, machine_s);
});

EM_JS(int, kn_page_paused, (), {
  return Module.knPage.paused() ? 1 : 0;
});

EM_JS(void, kn_page_pause_changed, (int paused, double machine_s), {
  Module.knPage.pauseChanged(paused !== 0, machine_s);
});

EM_JS(int, kn_page_next_input, (char* code, int size), {
  return Module.knPage.nextInput(code, size);
});

EM_JS(void, kn_page_present, (const void* pixels, int width, int height, int top, int bottom), {
  Module.knPage.present(pixels, width, height, top, bottom);
});

EM_JS(void, kn_page_key_wait, (), {
  Module.knPage.keyWait();
});

EM_JS(void, kn_page_speaker, (double now_s, double at_s, double hz), {
  Module.knPage.speaker(now_s, at_s, hz);
});

EM_JS(void, kn_page_runtime_error, (int number, const char* address, const char* report), {
  Module.knPage.runtimeError(number, UTF8ToString(address), UTF8ToString(report));
});

EM_JS(void, kn_page_screen_text, (int text_screen, const char* lines), {
  Module.knPage.screenText(text_screen !== 0, UTF8ToString(lines));
});
// clang-format on

namespace kn::frontend::web {
namespace {

// Longer codes are none of a PC keyboard's.
inline constexpr int kMaxCodeLength = 32;

// nextInput's answers, in the order of PageInput::Kind; 0 is none.
inline constexpr int kNoInput = 0;

}  // namespace

int64_t PageNowNs() {
  return static_cast<int64_t>(emscripten_get_now() * 1e6);
}

void PageSleep(double ms, double machine_s) {
  kn_page_sleep(ms, machine_s);
}

bool PagePaused() {
  return kn_page_paused() != 0;
}

void PagePauseChanged(bool paused, double machine_s) {
  kn_page_pause_changed(paused ? 1 : 0, machine_s);
}

std::optional<PageInput> PageNextInput() {
  std::array<char, kMaxCodeLength + 1> code{};
  int kind = kn_page_next_input(code.data(), static_cast<int>(code.size()));
  if (kind == kNoInput) return std::nullopt;
  return PageInput{static_cast<PageInput::Kind>(kind - 1), std::string(code.data())};
}

void PagePresent(std::span<const Rgba> pixels, ScreenSize size, RowBand changed) {
  kn_page_present(pixels.data(), size.width, size.height, changed.top, changed.bottom);
}

void PageKeyWait() {
  kn_page_key_wait();
}

void PageSpeaker(double now_s, double at_s, double hz) {
  kn_page_speaker(now_s, at_s, hz);
}

void PageRuntimeError(int number, const std::string& address, const std::string& report) {
  kn_page_runtime_error(number, address.c_str(), report.c_str());
}

// One line a text: row, column and text apart by tabs (which no text
// holds: code 09h shows as a glyph of its own).
void PageScreenText(const ScreenTextView& view) {
  std::string lines;
  for (const ScreenTextLine& line : view.lines) {
    if (!lines.empty()) lines += '\n';
    lines += std::to_string(line.row) + '\t' + std::to_string(line.column) + '\t' + line.text;
  }
  kn_page_screen_text(view.text_screen ? 1 : 0, lines.c_str());
}

}  // namespace kn::frontend::web
