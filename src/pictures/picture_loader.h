// Loading the picture files: BSAVE memory images read straight into the
// load segment at a given offset.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/run_end.h"
#include "errors/runtime_error.h"
#include "pc/machine.h"
#include "pictures/picture_array.h"

namespace kn::pictures {

// LoadImageFile's third argument: the offset is the caller's.
inline constexpr int16_t kOffsetGiven = 1;

// Where the loader reads a file's 7-byte header: the top of the data
// segment, clear of the picture arrays.
inline constexpr hardware::FarPtr kHeaderBuffer{kDataSegment, 0xFFF0};

class PictureLoader {
 public:
  // `end` names the call of a load for a critical error, and knows the DOS.
  PictureLoader(pc::Machine& machine, console::RunEnd& end);

  // The segment later loads write into; the data segment from the start.
  void SetLoadSegment(uint16_t segment) { load_segment_ = segment; }
  uint16_t load_segment() const { return load_segment_; }

  // Opens the file (name relative to the current directory, any case),
  // reads its header and then its L data bytes straight to load segment :
  // offset, and closes it. Every failure raises a run-time error:
  //  53 file not found (and any other open failure), 76 path not found,
  //  67 no handle free, 70 sharing or lock violation, 75 access denied;
  //  54 for a short header, an identifier other than FDh, short data, or
  //  a length the destination cannot hold (refused before any byte is
  //  written); 5 when `offset_given` is not kOffsetGiven.
  // The bytes of a short data block that did arrive stay in memory.
  void LoadImageFile(std::string_view name, uint16_t offset, int16_t offset_given,
                     errors::CallSite where = errors::CallSite::Here());

  // How many bytes a load may write at `offset` of the load segment: a
  // whole array at an array's start, up to the end of the arrays elsewhere
  // in them, and up to the end of the segment outside the data segment.
  uint32_t RoomAt(uint16_t offset) const;

 private:
  uint16_t OpenErrorNumber(uint16_t dos_error) const;

  pc::Machine& machine_;
  console::RunEnd& end_;
  uint16_t load_segment_ = kDataSegment;
};

}  // namespace kn::pictures
