// The illustrated page: its steps in order, later drawing over earlier.
#include "presentation/page.h"

#include <array>
#include <string_view>
#include <variant>

#include "pictures/put_image.h"
#include "planar/draw_line.h"
#include "planar/graphics_text.h"

namespace kn::presentation {
namespace {

// The steps of the page, each as what it is. A step that can fail carries
// its address in its row.
struct SetMode {
  int16_t mode;
  errors::CallSite where;
};
struct SetVariables {};
struct DrawFrame {
  int16_t x1, y1, x2, y2;
  uint16_t colour;  // colour and raster function
};
struct Text {
  int16_t row, column;
  std::string_view text;
  uint16_t colour_term;  // added to the colour base
};
struct Put {
  int16_t x, y;           // the picture's top-left corner
  std::string_view file;  // the file its array was loaded from
  uint16_t action;
  errors::CallSite where;
};
struct KeyFlush {};
struct LateLoad {
  std::string_view file;
  errors::CallSite where;
};
using PageStep = std::variant<SetMode, SetVariables, DrawFrame, Text, Put, KeyFlush, LateLoad>;

// clang-format off
inline constexpr std::array<PageStep, 32> kPageSteps = {{
    SetMode{console::kPlanarMode, {kPageSegment, 0x002E}},
    SetVariables{},
    DrawFrame{1, 1, 639, 479, 4},  // red: in from the left and top, on the right and bottom edges
    Text{3, 25, "he first thing you see are the pictures.", 15},  // its "T" is the picture T1.BAX
    Text{4, 26, "Color Bit Map illustrations in BASIC text.", 15},
    Text{5, 26, "This is uncommon stuff,  made with KARTOLIN.", 15},
    Put{116, 32, "T1.BAX", pictures::kActionReplace, {kPageSegment, 0x0034}},
    Put{54, 63, "GRAPE.BAX", pictures::kActionReplace, {kPageSegment, 0x0035}},
    Text{7, 26, "Your PCPaintbrush .PCX", 15},
    Text{8, 15, "files can be a source of clip art", 15},
    Text{9, 15, "for BASIC.  It is easy,  but the", 15},
    Text{10, 15, "simple steps are rarely published.", 15},
    Put{390, 84, "LOGO.BAX", pictures::kActionReplace, {kPageSegment, 0x003A}},
    Text{12, 15, "BASIC was not  dedicated forever  to boxes and text.", 15},
    Text{13, 15, "Vanity should be reason enough to want your programs", 15},
    Put{94, 210, "T2.BAX", pictures::kActionReplace, {kPageSegment, 0x003D}},
    Text{14, 27, "to look distinctive.  In a more practical", 15},
    Text{15, 27, "sense, illustration is clearly needed to", 15},
    Text{16, 27, "help describe any difficult process.", 15},
    KeyFlush{},
    Text{18, 34, "The bright things on this page", 15},
    Text{19, 34, "are 16 color bit map graphics at", 15},
    Text{20, 15, "VGA resolution.  The KRATOLIN utility clips any part", 15},  // sic, as on the page
    Text{21, 15, "of the painted screen and  BSAVEs the art to be used", 15},
    Text{22, 15, "later, anywhere, in your BASIC programs.  It is just", 15},
    Text{23, 15, "that simple and quick.", 15},
    Text{25, 13, "For more information on KARTOLIN and", 7},
    Text{26, 13, "graphics loading read KARTOLIN . DOC.", 7},
    Text{28, 30, "Press any key to exit", 6},
    Put{430, 352, "211.BAX", pictures::kActionReplace, {kPageSegment, 0x004B}},
    LateLoad{"OWORD.BAX", {kPageSegment, 0x004C}},
    Put{400, 404, "OWORD.BAX", pictures::kActionReplace, {kPageSegment, 0x004D}},
}};
// clang-format on

// Right after the mode switch the script sets four variables to 0, 15, 25
// and 26; only the first is read again, as the base of every text colour.
inline constexpr int16_t kColourBase = 0;

// Where the working copy of a text lives while GraphicsText reads it:
// string space of the data segment, past the picture arrays.
inline constexpr hardware::FarPtr kStringSpace{pictures::kDataSegment, 0x8000};

// Reads keys until none is left: everything typed so far is thrown away.
// The observer hears of the keys thrown away once the buffer is empty.
void FlushKeys(console::Keys& keys, console::RunObserver* observer) {
  console::KeyString key;
  int discarded = -1;
  do {
    key = keys.ReadKey();
    ++discarded;
  } while (console::CompareStrings(key, "") != std::strong_ordering::equal);
  if (observer != nullptr) observer->OnKeyFlush(discarded);
}

// Runs one step after the other; the colour base is the script's variable.
class PageRunner {
 public:
  explicit PageRunner(const Script& script) : script_(script) {}

  void operator()(const SetMode& step) { script_.screen.SetScreenMode(step.mode, step.where); }
  void operator()(const SetVariables&) { colour_base_ = kColourBase; }
  void operator()(const DrawFrame& step) {
    planar::DrawBox(script_.machine, step.x1, step.y1, step.x2, step.y2, step.colour);
  }
  void operator()(const Text& step) {
    // A working copy of the constant text, handed over as a descriptor.
    hardware::Memory& memory = script_.machine.memory();
    script_.machine.Spend(console::WorkingCopyCost(step.text.size()));
    for (size_t i = 0; i < step.text.size(); ++i) {
      memory.Write8(kStringSpace.Linear() + static_cast<uint32_t>(i),
                    static_cast<uint8_t>(step.text[i]));
    }
    planar::StringDescriptor descriptor{static_cast<uint16_t>(step.text.size()), kStringSpace};
    planar::GraphicsText(script_.machine, planar::kDisplay, static_cast<uint16_t>(step.row),
                         static_cast<uint16_t>(step.column), descriptor,
                         static_cast<uint16_t>(colour_base_ + step.colour_term));
  }
  void operator()(const Put& step) {
    pictures::PutImage(script_.machine, script_.screen.graphics_window(), step.x, step.y,
                       pictures::ArrayOf(pictures::SlotFor(step.file)), step.action, step.where);
  }
  void operator()(const KeyFlush&) { FlushKeys(script_.keys, script_.observer); }
  void operator()(const LateLoad& step) { LoadPicture(script_, step.file, step.where); }

 private:
  const Script& script_;
  int16_t colour_base_ = 0;
};

}  // namespace

void IllustratedPage(const Script& script) {
  PageRunner runner(script);
  for (const PageStep& step : kPageSteps) std::visit(runner, step);
}

}  // namespace kn::presentation
