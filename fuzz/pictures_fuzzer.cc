// A picture file as each of the six pictures: loaded into its array, then
// put at the array's place on the page with every action, all through the
// emulated PC, with run-time errors caught as the top of the run catches
// them. Beyond "no crash", every input is checked against a model of what
// the loader and the blit promise:
//  - a load writes nothing outside its array (the rest of the data segment
//    holds guard bytes), and in it exactly the bytes the file supplies:
//    none when the load is refused;
//  - a put draws exactly the record combined by its action and nothing
//    outside its rectangle; a refused put touches neither the page nor a
//    register;
//  - every failure is a run-time error, numbered as the error tables say.
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkdtemp is POSIX

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/graphics_window.h"
#include "errors/runtime_error.h"
#include "formats/picture_format.h"
#include "fuzz_check.h"
#include "pc/machine.h"
#include "pictures/picture_array.h"
#include "pictures/picture_loader.h"
#include "pictures/put_image.h"
#include "planar/display.h"

namespace kn::fuzz {
namespace {

namespace fs = std::filesystem;
namespace err = errors;
using formats::kPictureSlots;
using formats::PictureSlot;
using pc::Machine;

inline constexpr uint8_t kGuard = 0xA5;
inline constexpr uint32_t kSegmentBytes = 0x10000;
inline constexpr uint32_t kArraysStart = kPictureSlots.front().offset;
inline constexpr uint32_t kArraysEnd =
    uint32_t{kPictureSlots.back().offset} + kPictureSlots.back().capacity_bytes();
inline constexpr uint32_t kHeaderStart = pictures::kHeaderBuffer.offset;
inline constexpr uint32_t kHeaderEnd = kHeaderStart + formats::kBsaveHeaderSize;
inline constexpr uint8_t kPlanarBiosMode = 0x12;
inline constexpr uint32_t kPageBytes = uint32_t{planar::kBytesPerLine} * formats::kPageHeight;
inline constexpr console::GraphicsWindow kWholePage{true, 0, 0, 639, 479};
inline constexpr console::GraphicsWindow kTextScreen{};

// Every number the picture services and the console raise.
inline constexpr std::array<uint16_t, 14> kTableErrors = {
    err::kIllegalFunctionCall, err::kDeviceTimeout,    err::kDeviceFault,   err::kOutOfPaper,
    err::kFileNotFound,        err::kBadFileMode,      err::kDeviceIoError, err::kTooManyFiles,
    err::kDeviceUnavailable,   err::kPermissionDenied, err::kDiskNotReady,  err::kDiskMediaError,
    err::kPathFileAccessError, err::kPathNotFound,
};

// Each put with every action, XOR twice so that the second undoes the first.
inline constexpr std::array<uint16_t, 6> kActions = {
    pictures::kActionOr,      pictures::kActionAnd, pictures::kActionInvertedReplace,
    pictures::kActionReplace, pictures::kActionXor, pictures::kActionXor,
};

bool InTables(uint16_t number) {
  for (uint16_t known : kTableErrors) {
    if (known == number) return true;
  }
  return false;
}

// The folder the machine's DOS sees: the input under the six names, as hard
// links to one file, so that one write per input serves every load.
class InputFolder {
 public:
  InputFolder() {
    std::string name = (fs::temp_directory_path() / "kn-fuzz-pictures-XXXXXX").string();
    Require(mkdtemp(name.data()) != nullptr, "a scratch folder can be made");
    path_ = name;
    Write({});
    for (const PictureSlot& slot : kPictureSlots) {
      fs::create_hard_link(input(), path_ / std::string(slot.file));
    }
  }
  ~InputFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;

  const fs::path& path() const { return path_; }

  // Truncating keeps the file, so all six names see the new bytes.
  void Write(std::span<const uint8_t> bytes) const {
    std::FILE* file = std::fopen(input().c_str(), "wb");
    Require(file != nullptr, "the input file can be written");
    Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
            "the input file can be written");
    Require(std::fclose(file) == 0, "the input file can be written");
  }

 private:
  fs::path input() const { return path_ / "input"; }
  fs::path path_;
};

// What a load of `file` into `slot` must do.
struct LoadOutcome {
  uint16_t error = 0;
  size_t bytes_written = 0;  // data bytes that land at the array's start
};

LoadOutcome ExpectedLoad(std::span<const uint8_t> file, const PictureSlot& slot) {
  constexpr size_t kHeader = formats::kBsaveHeaderSize;
  if (file.size() < kHeader || file[0] != formats::kBsaveIdentifier) {
    return {err::kBadFileMode, 0};
  }
  const size_t length =
      file[formats::kBsaveLengthField] | size_t{file[formats::kBsaveLengthField + 1]} << 8;
  // Refused before any byte is written: the array cannot hold it.
  if (length > static_cast<size_t>(slot.capacity_bytes())) return {err::kBadFileMode, 0};
  const size_t available = file.size() - kHeader;
  if (available < length) return {err::kBadFileMode, available};
  return {0, length};
}

// The data segment and the planes as they must be.
struct Model {
  std::vector<uint8_t> data;   // the data segment
  std::vector<uint32_t> page;  // the planes, byte p of a word is plane p
};

uint32_t DataLinear(uint32_t offset) {
  return hardware::Linear(pictures::kDataSegment, static_cast<uint16_t>(offset));
}

// Guard bytes all round the arrays, which hold zeros as at the start of a run.
std::vector<uint8_t> FreshDataSegment() {
  std::vector<uint8_t> data(kSegmentBytes, kGuard);
  std::fill(data.begin() + kArraysStart, data.begin() + kArraysEnd, uint8_t{0});
  return data;
}

void CheckDataSegment(Machine& machine, Model& model) {
  for (uint32_t at = 0; at < kSegmentBytes; ++at) {
    if (at >= kHeaderStart && at < kHeaderEnd) {
      model.data[at] = machine.memory().Peek8(DataLinear(at));  // the loader's own buffer
      continue;
    }
    Require(machine.memory().Peek8(DataLinear(at)) == model.data[at],
            "the data segment holds what the loads put there and nothing else");
  }
}

void Load(Machine& machine, pictures::PictureLoader& loader, Model& model,
          std::span<const uint8_t> file, const PictureSlot& slot) {
  const LoadOutcome expected = ExpectedLoad(file, slot);
  uint16_t number = 0;
  try {
    loader.SetLoadSegment(pictures::kDataSegment);
    loader.LoadImageFile(slot.file, slot.offset, pictures::kOffsetGiven);
  } catch (const errors::RuntimeError& error) {
    number = error.number();
    Require(InTables(number), "a failed load raises a number of the error tables");
  }
  Require(number == expected.error, "a load fails exactly when its file is wrong, with 54");
  Require(machine.dos().open_files() == 0, "the file is closed on every road");
  for (size_t i = 0; i < expected.bytes_written; ++i) {
    model.data[slot.offset + i] = file[formats::kBsaveHeaderSize + i];
  }
  CheckDataSegment(machine, model);
}

int16_t Word(const std::vector<uint8_t>& data, uint32_t at) {
  return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

bool PutFits(const Model& model, const PictureSlot& slot) {
  const int width = Word(model.data, slot.offset);
  const int height = Word(model.data, slot.offset + 2);
  return width >= 1 && height >= 1 && slot.put_x + width <= formats::kPageWidth &&
         slot.put_y + height <= formats::kPageHeight &&
         formats::ImageRecordSize(width, height) <= slot.capacity_bytes();
}

bool CombinedBit(uint16_t action, bool old_bit, bool bit) {
  switch (action) {
    case pictures::kActionOr:
      return old_bit || bit;
    case pictures::kActionAnd:
      return old_bit && bit;
    case pictures::kActionInvertedReplace:
      return !bit;
    case pictures::kActionReplace:
      return bit;
    default:
      return old_bit != bit;
  }
}

// The blit pixel by pixel: pixel i of a plane row is bit 7 - i % 8 of its
// byte i / 8; plane rows follow each other in the order 0 to 3.
void ModelPut(Model& model, const PictureSlot& slot, uint16_t action) {
  const int width = Word(model.data, slot.offset);
  const int height = Word(model.data, slot.offset + 2);
  const int row_bytes = formats::PlaneRowBytes(width);
  for (int row = 0; row < height; ++row) {
    for (int plane = 0; plane < formats::kPlaneCount; ++plane) {
      const uint32_t source = slot.offset + formats::kImageRecordHeaderSize +
                              static_cast<uint32_t>((4 * row + plane) * row_bytes);
      for (int i = 0; i < width; ++i) {
        const bool bit = (model.data[source + static_cast<uint32_t>(i / 8)] >> (7 - i % 8)) & 1;
        const int x = slot.put_x + i;
        const int y = slot.put_y + row;
        uint32_t& word = model.page[static_cast<size_t>(y) * planar::kBytesPerLine + x / 8];
        const uint32_t mask = uint32_t{1} << (8 * plane + 7 - x % 8);
        if (CombinedBit(action, (word & mask) != 0, bit)) {
          word |= mask;
        } else {
          word &= ~mask;
        }
      }
    }
  }
}

void CheckPage(Machine& machine, const Model& model, uint32_t bytes) {
  const hardware::Vga& vga = machine.vga();
  for (uint32_t at = 0; at < bytes; ++at) {
    Require(vga.PeekPacked(static_cast<uint16_t>(at)) == model.page[at],
            "the page shows the records combined by their actions and nothing else");
  }
}

// The default register state, with read map select at the last plane.
void CheckRegistersAfterPut(Machine& machine) {
  const hardware::SequencerRegisters& seq = machine.vga().sequencer();
  const hardware::GraphicsRegisters& gc = machine.vga().graphics();
  Require(seq.map_mask() == 0x0F && seq.index == hardware::kSeqMapMask,
          "a put leaves the map mask at 0Fh and the sequencer index at 2");
  Require(gc.enable_set_reset() == 0 && gc.colour_compare() == 0 &&
              gc.reg[hardware::kGcDataRotate] == 0 && gc.bit_mask() == 0xFF &&
              gc.colour_dont_care() == 0x0F && gc.reg[hardware::kGcMode] == 0 &&
              gc.read_map() == 3 && gc.index == hardware::kGcMode,
          "a put leaves the default register state, read map 3, index 5");
}

struct Accesses {
  uint64_t reads, writes, port_writes;
  friend bool operator==(const Accesses&, const Accesses&) = default;
};

Accesses AccessesOf(Machine& machine) {
  const hardware::VgaCounters& c = machine.vga().counters();
  return {c.reads, c.writes, c.port_writes};
}

// A put that must be refused: error 5, and the VGA untouched.
void RefusedPut(Machine& machine, const console::GraphicsWindow& window, const PictureSlot& slot,
                uint16_t action) {
  const Accesses before = AccessesOf(machine);
  uint16_t number = 0;
  try {
    pictures::PutImage(machine, window, slot.put_x, slot.put_y, pictures::ArrayOf(slot), action);
  } catch (const errors::RuntimeError& error) {
    number = error.number();
  }
  Require(number == err::kIllegalFunctionCall, "a put that cannot be drawn raises error 5");
  Require(AccessesOf(machine) == before, "a refused put touches neither page nor register");
}

void Put(Machine& machine, Model& model, const PictureSlot& slot, uint16_t action) {
  if (!PutFits(model, slot)) {
    RefusedPut(machine, kWholePage, slot, action);
    return;
  }
  try {
    pictures::PutImage(machine, kWholePage, slot.put_x, slot.put_y, pictures::ArrayOf(slot),
                       action);
  } catch (const errors::RuntimeError&) {
    Require(false, "a record that fits the page and its array is drawn");
  }
  ModelPut(model, slot, action);
  CheckPage(machine, model, kPageBytes);
  CheckRegistersAfterPut(machine);
}

}  // namespace
}  // namespace kn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace kn;
  using namespace kn::fuzz;
  static const InputFolder folder;
  static const std::vector<uint8_t> fresh_data_segment = FreshDataSegment();
  const std::span<const uint8_t> file(bytes, size);
  folder.Write(file);

  Machine machine(pc::MachineConfig{.directory = folder.path()});
  console::Console console(machine);
  pictures::PictureLoader loader(machine, console.end());
  // A fresh machine's memory is zero (checked below): only the guard bytes
  // need writing.
  machine.memory().Load(DataLinear(0), fresh_data_segment.data(), kArraysStart);
  machine.memory().Load(DataLinear(kArraysEnd), fresh_data_segment.data() + kArraysEnd,
                        kSegmentBytes - kArraysEnd);
  Model model{fresh_data_segment, {}};
  CheckDataSegment(machine, model);

  for (const PictureSlot& slot : kPictureSlots) Load(machine, loader, model, file, slot);

  // In text mode every put is refused, whatever the record.
  RefusedPut(machine, kTextScreen, kPictureSlots.front(), pictures::kActionReplace);

  machine.video().SetMode(kPlanarBiosMode);
  model.page.assign(hardware::kPlaneSize, 0);
  CheckPage(machine, model, hardware::kPlaneSize);
  for (const PictureSlot& slot : kPictureSlots) {
    for (uint16_t action : kActions) Put(machine, model, slot, action);
  }
  CheckPage(machine, model, hardware::kPlaneSize);
  CheckDataSegment(machine, model);  // the puts only read the records
  return 0;
}
