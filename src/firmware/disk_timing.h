// The time DOS's file reads take on the reference PC's hard disk, an IDE
// drive of 1989-90 (Seagate ST157A: 560 cylinders of 6 tracks, 26 sectors
// of 512 bytes a track, 3,600 rpm; 28 ms average seek, 8 ms track to
// track), behind DOS's sector buffers.
//
// Where things lie:
// - a folder's directory sector and a FAT sector side by side at the
//   start of the disk, cylinder 0;
// - the files one after the other, each from a cluster boundary, in the
//   order a program first opens them (as if copied onto the disk in that
//   order), from the start of a cylinder a third of the way in: an average
//   seek from the directory.
//
// What a disk request costs: the command; a seek when the head must move
// (none within a cylinder, whose tracks are a head switch apart; the
// track-to-track seek to the next cylinder; the average seek farther);
// half a turn of the disk on average; the sectors passing under the head
// one after another (the drive keeps up with the processor's transfer);
// and the last one still coming over the bus.
//
// What DOS asks of the disk:
// - the first open in a folder reads its directory and FAT sectors; they
//   stay in DOS's buffers for later opens;
// - a read moves the whole sectors it spans straight into the caller's
//   memory, as one request; a part of a sector at either end goes through
//   DOS's sector buffer, as a request of its own unless the buffer holds
//   that sector from the handle's previous read. The end of a file is
//   such a part when the file does not fill its last sector.
//
// The time goes by with interrupts enabled (the BIOS waits for the
// drive's interrupt).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "hardware/bus_timing.h"
#include "hardware/clock.h"

namespace kn::firmware {

namespace disk {
using hardware::Cycles;
inline constexpr Cycles kAverageSeek = hardware::kReferenceCpuHz / 1000 * 28;
inline constexpr Cycles kTrackToTrackSeek = hardware::kReferenceCpuHz / 1000 * 8;
inline constexpr Cycles kRevolution = hardware::kReferenceCpuHz / 60;  // 3,600 rpm
inline constexpr Cycles kAverageLatency = kRevolution / 2;
inline constexpr uint32_t kSectorsPerTrack = 26;
inline constexpr uint32_t kTracksPerCylinder = 6;
inline constexpr uint32_t kCylinders = 560;
inline constexpr Cycles kSectorUnderHead = kRevolution / kSectorsPerTrack;
inline constexpr uint32_t kSectorBytes = 512;
inline constexpr uint32_t kCylinderBytes = kSectorsPerTrack * kTracksPerCylinder * kSectorBytes;
// DOS's clusters on a disk of this size: four sectors.
inline constexpr uint32_t kClusterBytes = 4 * kSectorBytes;
inline constexpr uint32_t kDirectoryCylinder = 0;
inline constexpr uint32_t kFirstFileCylinder = kCylinders / 3;
// The BIOS's INT 13h and the drive's command set-up (an estimate: half a
// millisecond).
inline constexpr Cycles kCommand = hardware::kReferenceCpuHz / 2000;
// A sector over the bus: 256 INSW (15 clocks, each a 16-bit I/O cycle with
// one wait state).
inline constexpr Cycles kSectorTransfer =
    256 * (15 - hardware::bus::kZeroWaitCycle + 3 * hardware::bus::kBusClock);
}  // namespace disk

class DiskTiming {
 public:
  // An open of a name in `folder`: the directory search's disk time.
  hardware::Cycles Open(const std::filesystem::path& folder);
  // A handle now names the open file `file` of `size` bytes, read from its
  // start. A file opened for the first time gets its place on the disk.
  void Opened(uint16_t handle, const std::filesystem::path& file, uint64_t size);
  // `bytes` read at the handle's position, which moves on by them.
  hardware::Cycles Read(uint16_t handle, uint32_t bytes);
  void Closed(uint16_t handle) { files_.erase(handle); }

 private:
  struct File {
    uint64_t start = 0;  // its first byte's place on the disk, from the first file's cylinder
    uint32_t position = 0;
    int64_t buffered = -1;  // the sector DOS holds from the handle's last read
  };
  // One request of `sectors` sectors that begin on cylinder `first` and
  // end on `last`; the heads stay on `last`.
  hardware::Cycles Request(uint32_t first, uint32_t last, uint64_t sectors);
  // Sectors of an open file, counted from its start.
  hardware::Cycles FileRequest(const File& file, int64_t first_sector, int64_t sectors);
  // A part of one sector, through DOS's buffer.
  hardware::Cycles ThroughBuffer(File& file, int64_t sector);
  hardware::Cycles Seek(std::optional<uint32_t> from, uint32_t to) const;

  std::set<std::string> folders_read_;
  std::map<std::string, uint64_t> places_;  // each file's start, as File::start
  uint64_t next_place_ = 0;
  std::map<uint16_t, File> files_;
  std::optional<uint32_t> head_;  // the cylinder the heads are on, once known
};

}  // namespace kn::firmware
