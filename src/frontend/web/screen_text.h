// The screen's text, for people who cannot see the picture and for copying:
// on the text screen its rows as text memory holds them; on the planar page
// the texts the script wrote there, in the order it wrote them, each at its
// place. (The page's pixels hold its text only as glyphs.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/run/run_listener.h"
#include "pc/machine.h"

namespace kn::frontend::web {

struct ScreenTextLine {
  int row;           // text row, from 1
  int column;        // text column of its first character, from 1
  std::string text;  // UTF-8
  friend bool operator==(const ScreenTextLine&, const ScreenTextLine&) = default;
};

struct ScreenTextView {
  bool text_screen;  // the 80x25 text screen, else the planar page
  std::vector<ScreenTextLine> lines;
};

// The rows of the text screen that are not blank, without the blanks
// around their text.
std::vector<ScreenTextLine> TextScreenLines(const pc::Machine& machine);

// Hears the script's texts; a text screen forgets them.
class ScreenText : public RunListener {
 public:
  void OnIdle(const pc::Machine& machine) override { ForgetOnTextScreen(machine); }
  void OnWork(const pc::Machine& machine) override { ForgetOnTextScreen(machine); }
  void OnText(const pc::Machine& machine, int row, int column, std::string_view text) override;

  // What the screen says now.
  ScreenTextView Now(const pc::Machine& machine) const;

 private:
  void ForgetOnTextScreen(const pc::Machine& machine);
  std::vector<ScreenTextLine> written_;  // on the planar page, oldest first
};

}  // namespace kn::frontend::web
