#include "frontend/web/screen_text.h"

#include "frontend/render/cp437.h"
#include "frontend/render/render.h"
#include "frontend/render/text_dump.h"

namespace kn::frontend::web {
namespace {

bool OnTextScreen(const pc::Machine& machine) {
  return machine.vga().display_mode() == hardware::DisplayMode::kText80x25;
}

bool IsBlank(uint8_t code) {
  return kCp437ToUnicode[code] == U' ';
}

std::string Utf8Of(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(kCp437ToUnicode[static_cast<uint8_t>(c)], out);
  return out;
}

}  // namespace

std::vector<ScreenTextLine> TextScreenLines(const pc::Machine& machine) {
  std::vector<ScreenTextLine> lines;
  for (int row = 0; row < kTextRows; ++row) {
    int first = 0;
    int end = kTextColumns;
    while (first < end && IsBlank(TextCodeAt(machine, row, first))) ++first;
    while (end > first && IsBlank(TextCodeAt(machine, row, end - 1))) --end;
    if (first == end) continue;
    std::string text;
    for (int column = first; column < end; ++column) {
      AppendUtf8(kCp437ToUnicode[TextCodeAt(machine, row, column)], text);
    }
    lines.push_back({row + 1, first + 1, std::move(text)});
  }
  return lines;
}

void ScreenText::OnText(const pc::Machine& /*machine*/, int row, int column,
                        std::string_view text) {
  written_.push_back({row, column, Utf8Of(text)});
}

void ScreenText::ForgetOnTextScreen(const pc::Machine& machine) {
  if (!written_.empty() && OnTextScreen(machine)) written_.clear();
}

ScreenTextView ScreenText::Now(const pc::Machine& machine) const {
  if (OnTextScreen(machine)) return {true, TextScreenLines(machine)};
  return {false, written_};
}

}  // namespace kn::frontend::web
