// The host's chords kept from the program: for sequences of keys going down
// (+) and up (-), the bytes the program gets, the keys it hears go down, and
// the host's actions.
#include "frontend/keys/host_keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kn::frontend {
namespace {

struct SequenceCase {
  const char* what;
  const char* keys;     // "+LCtrl +F5 -F5 -LCtrl"; "lost": the keyboard is lost
  const char* bytes;    // what reaches the program, in hex
  const char* pressed;  // the keys it hears go down
  std::vector<HostAction> actions;
};

const SequenceCase kCases[] = {
    {"Ctrl+F5 reaches nothing", "+LCtrl +F5 -F5 -LCtrl", "", "", {HostAction::kScreenshot}},
    {"a lone Ctrl goes out as it comes up", "+LCtrl -LCtrl", "1D 9D", "LCtrl", {}},
    {"a lone Alt likewise", "+LAlt -LAlt", "38 B8", "LAlt", {}},
    {"Ctrl with another key", "+LCtrl +C -C -LCtrl", "1D 2E AE 9D", "LCtrl C", {}},
    {"Alt+Enter", "+LAlt +Enter -Enter -LAlt", "", "", {HostAction::kFullscreen}},
    {"right Alt and the keypad's Enter",
     "+RAlt +KpEnter -KpEnter -RAlt",
     "",
     "",
     {HostAction::kFullscreen}},
    {"two chords on one Ctrl",
     "+RCtrl +F6 -F6 +F7 -F7 -RCtrl",
     "",
     "",
     {HostAction::kRecordSound, HostAction::kRecordVideo}},
    {"Ctrl+F8", "+LCtrl +F8 -F8 -LCtrl", "", "", {HostAction::kScaling}},
    {"Alt+Pause", "+LAlt +Pause -Pause -LAlt", "", "", {HostAction::kPause}},
    {"a chord, then another key on the same Ctrl",
     "+LCtrl +F5 -F5 +C -C -LCtrl",
     "1D 2E AE 9D",
     "LCtrl C",
     {HostAction::kScreenshot}},
    {"Ctrl up before the chord's key", "+LCtrl +F5 -LCtrl -F5", "", "", {HostAction::kScreenshot}},
    {"with Shift held it is the program's",
     "+LShift +LCtrl +F5 -F5 -LCtrl -LShift",
     "2A 1D 3F BF 9D AA",
     "LShift LCtrl F5",
     {}},
    {"Ctrl and Alt with a key are the program's",
     "+LCtrl +LAlt +Del -Del -LAlt -LCtrl",
     "1D 38 E0 53 E0 D3 B8 9D",
     "LCtrl LAlt Del",
     {}},
    {"Alt+F5 is no host key", "+LAlt +F5 -F5 -LAlt", "38 3F BF B8", "LAlt F5", {}},
    {"F5 alone", "+F5 -F5", "3F BF", "F5", {}},
    {"Ctrl+Pause is Break", "+LCtrl +Pause -Pause -LCtrl", "1D E0 46 E0 C6 9D", "LCtrl Pause", {}},
    {"Alt up alone while the Ctrl of a chord is held",
     "+LCtrl +F5 -F5 +LAlt -LAlt -LCtrl",
     "38 B8",
     "LAlt",
     {HostAction::kScreenshot}},
    {"Alt up alone while Ctrl is held",
     "+LCtrl +LAlt -LAlt -LCtrl",
     "1D 38 B8 9D",
     "LCtrl LAlt",
     {}},
    {"a key held before Alt", "+Enter +LAlt -LAlt -Enter", "1C 38 B8 9C", "Enter LAlt", {}},
    {"a key down twice goes out once", "+A +A -A", "1E 9E", "A", {}},
    {"the keyboard lost with Ctrl held back", "+LCtrl lost -LCtrl", "", "", {}},
    {"the keyboard lost with a key down", "+A +LCtrl lost", "1E 9E", "A", {}},
};

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out;
}

TEST(HostKeyboardTest, HostChordsNeverReachTheProgram) {
  for (const SequenceCase& c : kCases) {
    SCOPED_TRACE(c.what);
    HostKeyboard keyboard;
    std::vector<uint8_t> bytes;
    std::string pressed;
    std::vector<HostAction> actions;
    std::istringstream keys(c.keys);
    int64_t now = 1'000'000'000;
    for (std::string step; keys >> step; now += 10'000'000) {
      KeyOutcome outcome;
      if (step == "lost") {
        outcome = keyboard.ReleaseAll();
      } else {
        const PcKey* key = FindPcKey(step.substr(1));
        ASSERT_NE(key, nullptr) << step;
        outcome = step[0] == '+' ? keyboard.Press(*key, now) : keyboard.Release(*key, now);
      }
      for (const KeyOutcome::Bytes& send : outcome.sends) {
        bytes.insert(bytes.end(), send.bytes.begin(), send.bytes.end());
        if (send.motion == KeyMotion::kDown) {
          pressed += (pressed.empty() ? "" : " ") + std::string(send.key->name);
        }
      }
      if (outcome.action) actions.push_back(*outcome.action);
    }
    EXPECT_EQ(Hex(bytes), c.bytes);
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(actions, c.actions);
  }
}

// A modifier held back does not repeat; once sent, the keyboard repeats it.
TEST(HostKeyboardTest, AModifierHeldBackDoesNotRepeat) {
  HostKeyboard keyboard;
  const int64_t start = 1'000'000'000;
  keyboard.Press(*FindPcKey("LCtrl"), start);
  EXPECT_FALSE(keyboard.next_repeat_ns().has_value());
  EXPECT_TRUE(keyboard.Repeat(start + 2 * kTypematicDelayNs).empty());
  keyboard.Press(*FindPcKey("C"), start + kTypematicDelayNs);
  EXPECT_EQ(keyboard.next_repeat_ns(), start + 2 * kTypematicDelayNs);
}

TEST(HostKeyboardTest, TheListsNameEveryKeyOnce) {
  EXPECT_EQ(HostKeysTitle(),
            "Alt+Enter full screen, Ctrl+F5 screenshot, Ctrl+F6 WAV, Ctrl+F7 GIF, "
            "Ctrl+F8 scaling, Alt+Pause pause");
  std::string help = HostKeysHelp();
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 6);
  EXPECT_NE(help.find("  Ctrl+F5     save the screen as a PNG"), std::string::npos) << help;
}

}  // namespace
}  // namespace kn::frontend
