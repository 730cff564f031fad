// The cost table of docs/architecture.md ("The reference PC") against the
// code: every row's figures in clocks, and its times, are what the machine
// charges when it runs the service the row names on the reference PC (or,
// for the figures that are no service, what the constants say). A change
// to the table or to the model fails here until the other side follows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/graphics_window.h"
#include "console/runtime_timing.h"
#include "firmware/bios_video.h"
#include "firmware/disk_timing.h"
#include "firmware/dos.h"
#include "firmware/service_costs.h"
#include "hardware/bus_timing.h"
#include "hardware/cpu_timing.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pictures/picture_array.h"
#include "pictures/put_image.h"
#include "planar/display.h"
#include "planar/draw_line.h"
#include "planar/graphics_text.h"
#include "planar/latch_copy.h"
#include "support/scratch_dir.h"

namespace kn {
namespace {

using hardware::Cycles;
using Figures = std::vector<Cycles>;
namespace cpu = hardware::cpu;
namespace bus = hardware::bus;

// --- The table as the document has it ---------------------------------------

struct Row {
  // Doubles as the key into Measures(), compared byte for byte, so rewording a row in the document
  // means rewording its key there too.
  std::string what;
  std::string clocks;
  // May be blank; such a row has its clocks checked and its times skipped.
  std::string time;
};

// Starts at index 1 to step over the leading bar, and stores a cell when the bar that closes it is
// met, so text after the last bar is dropped. "| a | 1,200 | |" gives "a", "1,200" and "".
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      size_t first = cell.find_first_not_of(' ');
      size_t last = cell.find_last_not_of(' ');
      // A blank cell has no first non-space character; the npos test keeps substr from being
      // called with a start beyond the string, which would throw.
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// The first table after the heading "### The reference PC".
std::vector<Row> ReadCostTable() {
  std::ifstream in(KN_ARCHITECTURE_DOC);
  // An EXPECT lets the function run on: with no file, both loops end at once, the header has no
  // cells, and header.at(1) throws std::out_of_range instead of reading past the end.
  EXPECT_TRUE(in) << "cannot read " << KN_ARCHITECTURE_DOC;
  std::string line;
  // The whole line has to equal the heading, so renaming it or changing its level in the document
  // leaves the search to run to the end of the file.
  while (std::getline(in, line) && line != "### The reference PC") {
  }
  // rfind with position 0 can match at the start of the line and nowhere else, which makes it a
  // "starts with" test. Prose between the heading and the table is passed over, and the loop
  // leaves the header row in line.
  while (std::getline(in, line) && line.rfind('|', 0) != 0) {
  }
  std::vector<std::string> header = Cells(line);
  EXPECT_GE(header.size(), 3u);
  EXPECT_EQ(header.at(1), "clocks");
  EXPECT_EQ(header.at(2), "time");
  std::getline(in, line);  // |---|
  std::vector<Row> rows;
  // The first line that does not open with a bar ends the table, so a blank line in the middle
  // would cut off the rows below it.
  while (std::getline(in, line) && line.rfind('|', 0) == 0) {
    std::vector<std::string> cells = Cells(line);
    // Cells beyond the third are ignored. A short row is reported and left out, so that the other
    // rows are still compared.
    if (cells.size() < 3) {
      ADD_FAILURE() << "a row without its cells: " << line;
      continue;
    }
    rows.push_back({cells[0], cells[1], cells[2]});
  }
  return rows;
}

// The separator is a slash with a space on each side, so "10h/02h" stays whole while "1 / 2 / 3"
// gives three parts. Text without a separator, even an empty one, comes back as a single part.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(" / ", from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 3;
  }
}

// "24,612 / 753,664" as numbers.
Figures ParseClocks(const std::string& cell) {
  Figures figures;
  for (std::string part : Split(cell)) {
    // The loop takes each part by value because the thousands commas are erased from it: "24,612"
    // becomes "24612". stoull would otherwise stop at the comma and return 24.
    std::erase(part, ',');
    // Throws when the part does not begin with a number or is too large; the test catches that and
    // reports the row.
    figures.push_back(std::stoull(part));
  }
  return figures;
}

// A time as written, "0.92" or "1.8 ms", to the precision of its digits.
struct Time {
  double value;
  // Half a unit of the last digit written, so a figure passes if it would round to the written
  // one.
  double tolerance;
  std::string unit;
};

// "0.92 / 0.84 µs": each part takes the unit of the last.
std::vector<Time> ParseTimes(const std::string& cell) {
  std::vector<Time> times;
  // Split would return one empty part for a blank cell and stod would throw on it, so a row
  // without times is answered here.
  if (cell.empty()) return times;
  for (const std::string& part : Split(cell)) {
    std::istringstream in(part);
    std::string number, unit;
    in >> number >> unit;
    size_t point = number.find('.');
    // Digits after the point: "0.92" has 4 characters with the point at index 1, giving 2 decimals
    // and a tolerance of 0.005. "1.8" gives 0.05, and a whole number 0.5.
    int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    times.push_back({std::stod(number), 0.5 * std::pow(10.0, -decimals), unit});
  }
  // Runs from the last part to the first so that one unit can pass along several parts: in "1 / 2
  // / 3 ms" the 2 takes ms from the 3, then the 1 takes it from the 2. A part with its own unit
  // keeps it. Testing i before the decrement ends the loop without wrapping the unsigned index.
  for (size_t i = times.size(); i-- > 0;) {
    if (times[i].unit.empty() && i + 1 < times.size()) times[i].unit = times[i + 1].unit;
  }
  return times;
}

// Converts with the reference CPU's clock rate. Units are compared as bytes, so the micro sign in
// the document must be the same character, in the same encoding, as the one here.
double InUnit(Cycles cycles, const std::string& unit) {
  const double seconds = static_cast<double>(cycles) / hardware::kReferenceCpuHz;
  if (unit == "ns") return seconds * 1e9;
  if (unit == "µs") return seconds * 1e6;
  if (unit == "ms") return seconds * 1e3;
  ADD_FAILURE() << "unknown unit " << unit;
  return 0;
}

// --- The services, run ------------------------------------------------------

// The reference PC, its interrupts off so that no timer tick adds its
// handler to what a service costs.
struct ReferencePc {
  explicit ReferencePc(const std::filesystem::path& directory = ".")
      : machine(pc::MachineConfig{.speed = hardware::Speed::Reference(), .directory = directory}) {
    machine.DisableInterrupts();
  }
  // Takes the difference of the machine's work counter around the callable. Whatever should stay
  // out of a figure, such as preparing a mode or a key, has to happen before the call.
  template <typename Work>
  Cycles Cost(Work&& work) {
    const Cycles before = machine.work_cycles();
    work();
    return machine.work_cycles() - before;
  }
  pc::Machine machine;
};

// A key in the BIOS buffer, through INT 09h: what the handler cost.
Cycles TypeKey(pc::Machine& machine, uint8_t make_code) {
  // Interrupts are on just for the delivery and off again on return, even if the caller had them
  // on. The key stays in the BIOS buffer, so a later read finds it without waiting.
  const Cycles before = machine.work_cycles();
  machine.EnableInterrupts();
  machine.keyboard_controller().Send({make_code}, machine.now());
  machine.RunUntil(machine.now());
  machine.DisableInterrupts();
  return machine.work_cycles() - before;
}

// Types a key when the program waits for one.
class KeyAtTheWait : public pc::Host {
 public:
  // Interrupts have to be enabled here, since ReferencePc turns them off and the key would
  // otherwise not reach its INT 09h handler. They are left on when this returns. Waits of other
  // kinds get no key.
  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait) override {
    if (wait.kind == hardware::WaitKind::kKey) {
      machine.EnableInterrupts();
      machine.keyboard_controller().Send({0x1E}, wait.now);
    }
    return wait.now;
  }
};

inline constexpr uint8_t kKeyA = 0x1E;
// Linear address 30000h, shared as the target of the DOS reads and the source of the text that
// GraphicsText draws.
inline constexpr hardware::FarPtr kBuffer{0x3000, 0};

Figures VideoMemory() {
  ReferencePc pc;
  hardware::Memory& memory = pc.machine.memory();
  Cycles read = pc.Cost([&] { memory.Read8(0xA0000); });
  Cycles write = pc.Cost([&] { memory.Write8(0xA0000, 0); });
  // The table has one read and one write figure for both windows, so the text window is checked
  // against the graphics one here instead of being returned.
  EXPECT_EQ(pc.Cost([&] { memory.Read8(0xB8000); }), read) << "text memory";
  EXPECT_EQ(pc.Cost([&] { memory.Write8(0xB8000, 0); }), write) << "text memory";
  return {read, write};
}

Figures Ports() {
  ReferencePc pc;
  pc::Machine& m = pc.machine;
  // The elements of a braced list are evaluated from left to right, so the accesses run, and are
  // returned, in the order in which the row names them.
  return {pc.Cost([&] { m.Out8(hardware::ports::kGraphicsIndex, 8); }),
          pc.Cost([&] { m.Out16(hardware::ports::kGraphicsIndex, 0xFF08); }),
          pc.Cost([&] { m.In8(hardware::ports::kInputStatus1); })};
}

Figures Interrupts() {
  ReferencePc pc;
  pc::Machine& m = pc.machine;
  // An empty handler leaves just the cost of getting to it and back. The same one serves all three
  // figures: as the keyboard interrupt's, as a software interrupt's, and as the target of the far
  // call that chaining makes.
  const hardware::FarPtr nothing = m.InstallHandler([] {});
  m.SetVector(0x09, nothing);
  m.SetVector(0x60, nothing);
  // Needed for the raised request to be taken when Poll runs; ReferencePc starts with interrupts
  // off.
  m.EnableInterrupts();
  Cycles hardware_irq = pc.Cost([&] {
    m.pic().Raise(hardware::kIrqKeyboard);
    m.Poll();
  });
  return {hardware_irq, pc.Cost([&] { m.Interrupt(0x60); }), pc.Cost([&] { m.CallFar(nothing); })};
}

Figures BiosEntry() {
  ReferencePc pc;
  return {pc.Cost([&] { pc.machine.video().SetMode(0x13); })};  // a mode this adapter lacks
}

// Separates the parts of a mode set by subtraction. A planar set that keeps memory is entry plus
// registers; the same set without the flag adds the clear. Text mode's set that keeps memory
// exceeds the planar one by the font, which relies on the registers costing the same in both
// modes.
Figures ModeSet() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  // Measured on a second machine of its own, so the mode of the one used below is not touched.
  const Cycles entry = BiosEntry()[0];
  auto set = [&](uint8_t mode) { return pc.Cost([&] { video.SetMode(mode); }); };
  const Cycles planar_kept = set(firmware::kBiosModePlanar | firmware::kBiosModeDontClear);
  const Cycles text_kept = set(firmware::kBiosModeText | firmware::kBiosModeDontClear);
  return {planar_kept - entry, set(firmware::kBiosModePlanar) - planar_kept,
          set(firmware::kBiosModeText) - text_kept, text_kept - planar_kept};
}

Figures Cursor() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  return {pc.Cost([&] { video.SetCursorShape(0x2707); }),
          pc.Cost([&] { video.SetCursorPosition(0, 1, 2); }),
          pc.Cost([&] { video.SelectPage(0); })};
}

// The call, a moved and a cleared unit of a window: one cell or byte
// column cleared, two cleared, one moved and one cleared.
struct ScrollCosts {
  Cycles call, moved, cleared;
};
// Solves three measured sums for three unknowns. If the call cost 100, a moved unit 8 and a
// cleared unit 5, the scrolls would cost 105, 110 and 113: cleared is 110 - 105 = 5, call is 105 -
// 5 = 100, moved is 113 - 105 = 8.
ScrollCosts ScrollIn(ReferencePc& pc) {
  firmware::BiosVideo& video = pc.machine.video();
  // A line count of 0 clears the whole window, here the single cell at row 0, column 0.
  const Cycles one = pc.Cost([&] { video.ScrollUp(0, 7, 0, 0, 0, 0); });
  const Cycles two = pc.Cost([&] { video.ScrollUp(0, 7, 0, 0, 0, 1); });
  // A window two rows high and one column wide, scrolled by one line: the lower unit moves up and
  // the row it leaves is cleared.
  const Cycles moved_one = pc.Cost([&] { video.ScrollUp(1, 7, 0, 0, 1, 0); });
  const Cycles cleared = two - one;
  return {one - cleared, moved_one - one, cleared};
}

Figures Scroll() {
  ReferencePc pc;
  // Has to come before the mode set below, because ScrollIn measures whatever mode the machine is
  // in.
  const ScrollCosts text = ScrollIn(pc);
  pc.machine.video().SetMode(firmware::kBiosModePlanar);
  const ScrollCosts planar = ScrollIn(pc);
  // The row gives a single figure for the call, which holds for both modes only while these agree.
  EXPECT_EQ(planar.call, text.call);
  return {text.call, text.moved, text.cleared, planar.moved, planar.cleared};
}

Figures Characters() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  auto write = [&](uint16_t count) {
    return pc.Cost([&] { video.WriteCharAndAttribute('A', 0, 7, count); });
  };
  const Cycles one = write(1);
  // Two characters less one leaves the cost of one, and taking that from the first write leaves
  // the call.
  const Cycles character = write(2) - one;
  video.SetMode(firmware::kBiosModePlanar);
  // C++ does not fix which operand of the minus runs first, so this form suits writes whose cost
  // depends on the count and not on what ran before.
  const Cycles glyph = write(2) - write(1);
  return {one - character, character, glyph};
}

Figures Teletype() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  const Cycles character = pc.Cost([&] { video.Teletype('A', 7); });
  const Cycles carriage_return = pc.Cost([&] { video.Teletype('\r', 7); });
  // Row 24 is the last of the 25, so the line feed measured next has to scroll the screen.
  video.SetCursorPosition(0, 24, 0);
  return {character, carriage_return, pc.Cost([&] { video.Teletype('\n', 7); })};
}

Figures Palette() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  // Sixteen palette registers and the border, set by one call.
  std::array<uint8_t, 17> registers{};
  std::array<formats::Rgb6, 16> colours{};
  return {pc.Cost([&] { video.SetAllPaletteRegisters(registers); }),
          pc.Cost([&] { video.SetDacRegister(0, {}); }),
          pc.Cost([&] { video.SetDacBlock(0, colours); })};
}

Figures SmallVideoServices() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  return {pc.Cost([&] { video.SelectScanLines(2); }),
          pc.Cost([&] { video.SetGreyScaleSumming(false); })};
}

Figures VideoQueries() {
  ReferencePc pc;
  firmware::BiosVideo& video = pc.machine.video();
  return {pc.Cost([&] { video.GetMode(); }), pc.Cost([&] { video.GetCursor(0); }),
          pc.Cost([&] { video.GetFontInfo(); }), pc.Cost([&] { video.QueryState(); })};
}

Figures Keyboard() {
  ReferencePc pc;
  pc::Machine& m = pc.machine;
  // Taken before any key is typed, so this is a look at an empty buffer.
  const Cycles look = pc.Cost([&] { m.keyboard().CheckKey(false); });
  const Cycles handler = TypeKey(m, kKeyA);
  // The key typed just above is waiting, so the read returns it without an idle wait entering the
  // figure.
  const Cycles read = pc.Cost([&] { m.keyboard().ReadKey(false); });
  // The BIOS timer handler calls this vector on each tick; an empty handler makes that call part
  // of the figure without adding any work of its own.
  m.SetVector(firmware::kUserTickVector, m.InstallHandler([] {}));
  m.EnableInterrupts();
  // Runs to a point in machine time, not for a length of time, so what was measured above must
  // have taken less than one tick. The tick count checked next confirms that exactly one was
  // handled.
  const Cycles tick = pc.Cost([&] { m.RunUntil(hardware::kClocksPerTick); });
  EXPECT_EQ(m.timer().ticks(), 1u);
  return {look, read, handler, tick};
}

Figures DosFiles() {
  test::ScratchDir folder;
  folder.Write("A.BIN", std::vector<uint8_t>(600, 1));
  ReferencePc pc(folder.path());
  firmware::Dos& dos = pc.machine.dos();
  // The first open in a folder also pays for reading its directory, which is a row of its own.
  // Opening and closing once here keeps that out of the open measured below.
  dos.Close(dos.Open("A.BIN", firmware::kOpenReadOnly).value);  // the folder read
  uint16_t handle = 0;
  const Cycles open = pc.Cost([&] { handle = dos.Open("A.BIN", firmware::kOpenReadOnly).value; });
  // A read of zero bytes costs the call alone, and is the base for the figure per byte.
  const Cycles read = pc.Cost([&] { dos.Read(handle, kBuffer, 0); });
  // With bytes 0 to 6 read, the next one comes from the sector already buffered, so the difference
  // below holds one byte's copying and no disk request.
  dos.Read(handle, kBuffer, 7);  // the first sector into DOS's buffer
  const Cycles byte = pc.Cost([&] { dos.Read(handle, kBuffer, 1); }) - read;
  return {open, read, byte, pc.Cost([&] { dos.Close(handle); })};
}

Figures DosConsole() {
  ReferencePc pc;
  pc::Machine& m = pc.machine;
  firmware::Dos& dos = m.dos();
  // DOS's console output goes through the teletype, so the teletype's own cost for the same
  // character is taken first and subtracted at the end.
  const Cycles teletype = pc.Cost([&] { m.video().Teletype('A', 7); });
  // Back to the top left corner, where one character can neither wrap the row nor scroll the
  // screen.
  m.video().SetCursorPosition(0, 0, 0);
  const Cycles output = pc.Cost([&] { dos.DirectConsoleOutput('A'); });
  TypeKey(m, kKeyA);
  // The keyboard BIOS's read with a key ready, which is subtracted from both of the input services
  // below.
  const Cycles read = pc.Cost([&] { m.keyboard().ReadKey(false); });
  TypeKey(m, kKeyA);
  const Cycles input = pc.Cost([&] { dos.DirectInputNoEcho(); });
  // 0Ch empties the buffer, then 07h waits for the key typed then.
  TypeKey(m, kKeyA);
  KeyAtTheWait host;
  m.SetHost(&host);
  const Cycles flush_and_input = pc.Cost([&] { dos.FlushAndInput(0x07); });
  // The host is a local object declared after the machine and so destroyed before it; the machine
  // must not keep the pointer.
  m.SetHost(nullptr);
  // The key sent during the wait ran its INT 09h inside the measured call, so the same handler is
  // measured by itself and taken off.
  const Cycles handler = TypeKey(m, kKeyA);
  return {output - teletype, input - read, flush_and_input - read - handler};
}

// A file a whole cylinder long, then one on the next cylinder.
Figures Disk() {
  test::ScratchDir folder;
  // Filling a whole cylinder pushes the next file's first sector onto the following one, which is
  // what makes the single-cylinder seek below possible.
  folder.Write("A.BIN", std::vector<uint8_t>(firmware::disk::kCylinderBytes, 1));
  folder.Write("B.BIN", std::vector<uint8_t>(firmware::disk::kClusterBytes, 2));
  ReferencePc pc(folder.path());
  firmware::Dos& dos = pc.machine.dos();
  uint16_t a = dos.Open("A.BIN", firmware::kOpenReadOnly).value;
  const uint16_t b = dos.Open("B.BIN", firmware::kOpenReadOnly).value;
  const Cycles read = pc.Cost([&] { dos.Read(a, kBuffer, 0); });
  // Takes off the call and the copying to the caller's buffer, leaving the disk's share. Each use
  // also advances the file, so the order of the calls below is part of the measurement.
  auto disk_of = [&](uint16_t handle, uint16_t bytes) {
    return pc.Cost([&] { dos.Read(handle, kBuffer, bytes); }) - read -
           bytes * firmware::cost::kBufferCopyPerByte;
  };
  // The reads of A.BIN cover bytes 0-511, 512-1023 and 1024-2047: whole sectors, one after
  // another, on one cylinder. The first includes the seek, the second is a bare one-sector
  // request, and the third, of two sectors, gives the cost of a further one.
  const Cycles far_first = disk_of(a, 512);  // from the directory's cylinder
  const Cycles one = disk_of(a, 512);
  const Cycles two = disk_of(a, 1024);
  const Cycles next_cylinder = disk_of(b, 512);
  // With the heads now on B.BIN's cylinder, a second sector there must cost the same as one of
  // A.BIN's, which shows that the extra in the read before it was the seek.
  EXPECT_EQ(disk_of(b, 512), one);
  return {one, two - one, next_cylinder - one, far_first - one};
}

Figures DirectoryRead() {
  test::ScratchDir folder;
  folder.Write("A.BIN", std::vector<uint8_t>(16, 1));
  ReferencePc pc(folder.path());
  firmware::Dos& dos = pc.machine.dos();
  // The two opens differ in that the first has to read the folder from disk, so subtracting the
  // second leaves just those sectors.
  const Cycles first = pc.Cost([&] { dos.Open("A.BIN", firmware::kOpenReadOnly); });
  const Cycles second = pc.Cost([&] { dos.Open("A.BIN", firmware::kOpenReadOnly); });
  return {first - second};
}

// --- The program's own routines, run ----------------------------------------

struct PlanarPc : ReferencePc {
  // The mode is set while the object is built, before any Cost call, so no figure of the routines
  // below includes it.
  PlanarPc() { machine.video().SetMode(firmware::kBiosModePlanar); }
};

Figures GraphicsTextCells() {
  PlanarPc pc;
  // Two characters are enough, as the longest string drawn is of length 2.
  pc.machine.memory().Load(kBuffer.Linear(), reinterpret_cast<const uint8_t*>("AB"), 2);
  auto text = [&](uint16_t length) {
    return pc.Cost([&] {
      planar::GraphicsText(pc.machine, planar::kDisplay, 3, 3, {length, kBuffer}, 15);
    });
  };
  const Cycles one = text(1);
  const Cycles cell = text(2) - one;
  return {one - cell, cell};
}

Figures DiagonalLine() {
  PlanarPc pc;
  auto line_to = [&](int16_t end) {
    return pc.Cost([&] { planar::DrawLine(pc.machine, 10, 10, end, end, 4); });
  };
  // The second line goes one step further on both axes, so the difference is one diagonal pixel
  // and the setup cancels out.
  return {line_to(21) - line_to(20)};
}

Figures LatchCopies() {
  PlanarPc pc;
  auto copy = [&](uint16_t width, uint16_t height) {
    return pc.Cost([&] {
      planar::LatchCopy(pc.machine, planar::kDisplay, 4, 90, width, height, 0xAA00,
                        planar::LatchDirection::kCapture);
    });
  };
  // One row more at the same width, then one byte more at the same height; in both, the cost of
  // the call cancels out.
  const Cycles row = copy(1, 2) - copy(1, 1);
  return {row, copy(2, 1) - copy(1, 1)};
}

Figures PutImageRows() {
  PlanarPc pc;
  const pictures::PictureArray array = pictures::kT2Array;
  auto put = [&](uint16_t width, uint16_t height) {
    // The picture's header: width and height as 16-bit words, low byte first. Both are cut to one
    // byte here, so sizes must stay below 256. Just these four bytes are loaded; the pixel data is
    // whatever memory holds after them.
    const std::vector<uint8_t> record = {static_cast<uint8_t>(width), 0,
                                         static_cast<uint8_t>(height), 0};
    pc.machine.memory().Load(array.address().Linear(), record.data(), 4);
    return pc.Cost([&] {
      pictures::PutImage(pc.machine, console::GraphicsWindow{.graphics_mode = true}, 0, 0, array,
                         pictures::kActionReplace);
    });
  };
  // The second figure compares widths of 32 and 24 because its row is about pictures wider than
  // 16; a pair such as 16 and 8 would fall outside what the row states.
  return {put(8, 2) - put(8, 1), put(32, 1) - put(24, 1)};
}

// --- The rows -----------------------------------------------------------------

const std::map<std::string, std::function<Figures()>>& Measures() {
  // Each key is a row's first cell exactly as the document has it, backquotes included, with
  // adjacent literals joined into one string. Each function returns its figures in the order the
  // key names them. The map is built on the first call and shared after that.
  static const std::map<std::string, std::function<Figures()>> measures = {
      {"a register instruction / a load / a jump taken / not taken / `LOOP` / `CALL FAR` / "
       "`RET FAR` / a byte of `REP MOVSB`",
       [] {
         return Figures{cpu::kAlu,  cpu::kMovRegMem, cpu::kJumpTaken, cpu::kJumpNotTaken,
                        cpu::kLoop, cpu::kCallFar,   cpu::kRetFar,    cpu::kRepPerByte};
       }},
      {"an ISA bus clock", [] { return Figures{bus::kBusClock}; }},
      {"a 16-bit ISA memory cycle / an 8-bit I/O cycle",
       [] {
         return Figures{bus::kIsaMemory16, bus::kIsaIo8};
       }},
      {"the VGA's wait for a free memory slot", [] { return Figures{bus::kVgaSlotWait}; }},
      {"a read / a write of video memory (A000h window, B800h text)", VideoMemory},
      {"a byte to a port (VGA registers, timer, interrupt controller, port 61h) / a word to the "
       "VGA's index port / a byte from a port",
       Ports},
      {"an interrupt: hardware / software / a handler chaining to the one it replaced", Interrupts},
      {"entering a BIOS service (all that a mode the adapter lacks costs)", BiosEntry},
      {"BIOS mode set (00h), beyond the entry: the registers / the clear in mode 12h / the clear "
       "in mode 03h / the font in mode 03h",
       ModeSet},
      {"BIOS cursor shape (01h) / cursor position (02h) / display page (05h)", Cursor},
      {"BIOS scroll (06h): the call / a cell moved / a cell cleared, in text / a byte column of a "
       "character row moved / cleared, in mode 12h",
       Scroll},
      {"BIOS character and attribute (09h): the call / a character in text / a glyph in mode 12h",
       Characters},
      {"BIOS teletype (0Eh), in text: a character / a carriage return / a line feed on the last "
       "row, which scrolls the screen",
       Teletype},
      {"BIOS palette: the 16 registers and the border (10h/02h) / a DAC register (10h/10h) / 16 "
       "DAC registers (10h/12h)",
       Palette},
      {"BIOS scan lines (12h/30h) / grey-scale summing (12h/33h)", SmallVideoServices},
      {"BIOS queries: the mode (0Fh) / the cursor (03h) / the font (11h/30h) / the state (1Bh)",
       VideoQueries},
      {"keyboard BIOS: a look for a key (01h) / a read (00h) / its INT 09h, a key stored / the "
       "BIOS timer's INT 08h, with an empty INT 1Ch",
       Keyboard},
      {"DOS open, beyond the disk / read, beyond the disk / each byte read / close", DosFiles},
      {"DOS console output (06h), beyond the teletype / input without echo (07h), beyond the "
       "keyboard BIOS's read / 0Ch with 07h, beyond the read and the key's INT 09h",
       DosConsole},
      {"a disk request of one sector, the heads on its cylinder / each further sector / the seek "
       "to the next cylinder / a seek farther, or from a place not known",
       Disk},
      {"DOS's first open in a folder, beyond the open: its directory and FAT sectors",
       DirectoryRead},
      {"a call from the compiled script: without arguments / each argument",
       [] {
         // One argument less none gives the price of each argument.
         return Figures{cpu::FarCall(0), cpu::FarCall(1) - cpu::FarCall(0)};
       }},
      {"a console service's own work: its call without arguments, and its checks / each argument "
       "/ a printed character / a key string / `Beep`'s duration",
       [] {
         return Figures{console::ServiceCost(0), console::ServiceCost(1) - console::ServiceCost(0),
                        console::kPrintedCharacterWork, console::kTemporaryStringWork,
                        console::kBeepArithmetic};
       }},
      {"`GraphicsText`: the call / each character cell", GraphicsTextCells},
      {"`DrawLine`: each pixel of a diagonal line", DiagonalLine},
      {"`LatchCopy`: each row of a block one byte wide / each byte more of a row", LatchCopies},
      {"`PutImage`: each row of a picture 8 pixels wide, its four plane rows / 8 pixels more of a "
       "row wider than 16",
       PutImageRows},
  };
  return measures;
}

TEST(CostTable, EveryFigureIsWhatTheReferencePcCharges) {
  const std::vector<Row> rows = ReadCostTable();
  ASSERT_FALSE(rows.empty()) << "no table under \"### The reference PC\"";
  std::set<std::string> documented;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Recorded before the lookup, so that the loop at the end can tell which measures have a row.
    documented.insert(row.what);
    auto measure = Measures().find(row.what);
    if (measure == Measures().end()) {
      ADD_FAILURE() << "a row that nothing here measures";
      continue;
    }
    const Figures charged = measure->second();
    Figures written;
    // Parsing may throw on a malformed cell; catching it here fails this row and lets the rest of
    // the table be checked.
    std::vector<Time> times;
    try {
      written = ParseClocks(row.clocks);
      times = ParseTimes(row.time);
    } catch (const std::exception&) {
      ADD_FAILURE() << "figures that are no numbers: " << row.clocks << " | " << row.time;
      continue;
    }
    // Compares the number of figures and their order as well as the values.
    EXPECT_EQ(written, charged);
    if (times.empty()) continue;
    // An ASSERT, because the loop indexes charged by the position of each time; a row with more
    // times than figures would read past its end.
    ASSERT_EQ(times.size(), charged.size()) << "a time for each figure";
    for (size_t i = 0; i < times.size(); ++i) {
      // The charged clocks are converted, not the written ones, so the times are held to the model
      // directly. A written "0.92" in µs accepts results from 0.915 to 0.925.
      EXPECT_NEAR(InUnit(charged[i], times[i].unit), times[i].value, times[i].tolerance)
          << "figure " << i + 1 << ": " << charged[i] << " clocks";
    }
  }
  // The other direction: a measure whose row was removed or reworded fails here, where the loop
  // over the rows could not notice it.
  for (const auto& [what, measure] : Measures()) {
    EXPECT_TRUE(documented.count(what) != 0) << "no row of the table: " << what;
  }
}

}  // namespace
}  // namespace kn
