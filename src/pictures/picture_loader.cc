// LoadImageFile: open, one read of the 7-byte header, one read of the L
// data bytes straight into the destination, close on every road, then the
// error if there was one.
#include "pictures/picture_loader.h"

#include <string>

#include "console/runtime_timing.h"
#include "formats/dos_name.h"

namespace kn::pictures {
namespace {

using hardware::FarPtr;

inline constexpr uint32_t kSegmentSize = 0x10000;
// The name made ready for DOS: each character upper-cased and copied into
// a zero-terminated buffer (LODSB, a compare or two, STOSB).
inline constexpr hardware::Cycles kNameCharacterWork =
    hardware::cpu::kLodsb + 3 * hardware::cpu::kAlu + hardware::cpu::kJumpNotTaken;
// The arrays lie back to back up to here.
inline constexpr uint32_t kArraysEnd =
    uint32_t{formats::kPictureSlots.back().offset} + formats::kPictureSlots.back().capacity_bytes();

}  // namespace

PictureLoader::PictureLoader(pc::Machine& machine, console::RunEnd& end)
    : machine_(machine), end_(end) {}

uint32_t PictureLoader::RoomAt(uint16_t offset) const {
  if (load_segment_ != kDataSegment) return kSegmentSize - offset;
  if (const formats::PictureSlot* slot = SlotAt(offset))
    return static_cast<uint32_t>(slot->capacity_bytes());
  return offset < kArraysEnd ? kArraysEnd - offset : 0;
}

uint16_t PictureLoader::OpenErrorNumber(uint16_t dos_error) const {
  namespace err = errors;
  switch (dos_error) {
    case firmware::dos_error::kPathNotFound:
      return err::kPathNotFound;
    case firmware::dos_error::kTooManyOpenFiles:
      return err::kTooManyFiles;
    case firmware::dos_error::kAccessDenied:
      // The extended error is asked only of a DOS that shares files.
      return end_.DosSharesFiles() &&
                     end_.IsSharingViolation(machine_.dos().GetExtendedError().code)
                 ? err::kPermissionDenied
                 : err::kPathFileAccessError;
    default:
      return err::kFileNotFound;
  }
}

void PictureLoader::LoadImageFile(std::string_view name, uint16_t offset, int16_t offset_given,
                                  errors::CallSite where) {
  machine_.Spend(console::ServiceCost(3) + name.size() * kNameCharacterWork);
  if (offset_given != kOffsetGiven) {
    errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  }
  firmware::Dos& dos = machine_.dos();
  hardware::Memory& memory = machine_.memory();
  console::RunEnd::FileCall call(end_, where, name);

  uint8_t mode = end_.DosSharesFiles() ? firmware::kOpenDenyWrite : firmware::kOpenReadOnly;
  firmware::DosResult<uint16_t> opened = dos.Open(formats::DosUpper(name), mode);
  if (!opened.ok()) errors::RaiseFileError(OpenErrorNumber(opened.error), name, where);
  uint16_t handle = opened.value;
  call.Opened(handle);

  bool failed = true;
  firmware::DosResult<uint16_t> header = dos.Read(handle, kHeaderBuffer, formats::kBsaveHeaderSize);
  if (header.ok() && header.value == formats::kBsaveHeaderSize &&
      memory.Read8(kHeaderBuffer) == formats::kBsaveIdentifier) {
    FarPtr length_field{kHeaderBuffer.segment,
                        static_cast<uint16_t>(kHeaderBuffer.offset + formats::kBsaveLengthField)};
    uint16_t length = memory.Read16(length_field);
    // The stored segment and offset play no part: the data go where asked.
    // A length the destination cannot hold is refused before any byte lands.
    if (length <= RoomAt(offset)) {
      firmware::DosResult<uint16_t> data = dos.Read(handle, {load_segment_, offset}, length);
      failed = !data.ok() || data.value < length;
    }
  }

  dos.Close(handle);
  call.Closed();
  if (failed) errors::RaiseFileError(errors::kBadFileMode, name, where);
}

}  // namespace kn::pictures
