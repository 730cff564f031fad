#include "firmware/disk_timing.h"

namespace kn::firmware {

using hardware::Cycles;

namespace {

uint32_t CylinderOf(uint64_t place) {
  return disk::kFirstFileCylinder + static_cast<uint32_t>(place / disk::kCylinderBytes);
}

uint64_t WholeClusters(uint64_t bytes) {
  return (bytes + disk::kClusterBytes - 1) / disk::kClusterBytes * disk::kClusterBytes;
}

}  // namespace

// The model knows three seeks: none, to the next cylinder, and the average
// for any longer way or from where the heads were before anyone looked.
Cycles DiskTiming::Seek(std::optional<uint32_t> from, uint32_t to) const {
  if (from == to) return 0;
  if (from && (*from + 1 == to || to + 1 == *from)) return disk::kTrackToTrackSeek;
  return disk::kAverageSeek;
}

Cycles DiskTiming::Request(uint32_t first, uint32_t last, uint64_t sectors) {
  Cycles seeks = Seek(head_, first) + Seek(first, last);
  head_ = last;
  return disk::kCommand + seeks + disk::kAverageLatency + sectors * disk::kSectorUnderHead +
         disk::kSectorTransfer;
}

Cycles DiskTiming::FileRequest(const File& file, int64_t first_sector, int64_t sectors) {
  uint64_t first = file.start + static_cast<uint64_t>(first_sector) * disk::kSectorBytes;
  uint64_t last = first + static_cast<uint64_t>(sectors - 1) * disk::kSectorBytes;
  return Request(CylinderOf(first), CylinderOf(last), static_cast<uint64_t>(sectors));
}

Cycles DiskTiming::ThroughBuffer(File& file, int64_t sector) {
  if (file.buffered == sector) return 0;
  file.buffered = sector;
  return FileRequest(file, sector, 1);
}

Cycles DiskTiming::Open(const std::filesystem::path& folder) {
  if (!folders_read_.insert(folder.lexically_normal().string()).second) return 0;
  return Request(disk::kDirectoryCylinder, disk::kDirectoryCylinder, 2);
}

void DiskTiming::Opened(uint16_t handle, const std::filesystem::path& file, uint64_t size) {
  auto [place, added] = places_.try_emplace(file.lexically_normal().string(), next_place_);
  if (added) next_place_ += WholeClusters(size);
  files_[handle] = File{place->second};
}

// The part of a sector before the first whole one, the whole sectors, and
// the part after the last whole one, each its own request.
Cycles DiskTiming::Read(uint16_t handle, uint32_t bytes) {
  auto it = files_.find(handle);
  if (it == files_.end() || bytes == 0) return 0;
  File& file = it->second;
  const int64_t start = file.position;
  const int64_t end = start + bytes;  // one past the last byte
  constexpr int64_t kSector = disk::kSectorBytes;
  const int64_t first = start / kSector;
  const int64_t last = (end - 1) / kSector;
  const int64_t first_whole = (start + kSector - 1) / kSector;
  const int64_t after_whole = end / kSector;
  Cycles cost = 0;
  const bool head_part = start % kSector != 0;
  if (head_part) cost += ThroughBuffer(file, first);
  if (first_whole < after_whole) cost += FileRequest(file, first_whole, after_whole - first_whole);
  if (end % kSector != 0 && !(head_part && last == first)) cost += ThroughBuffer(file, last);
  file.position += bytes;
  return cost;
}

}  // namespace kn::firmware
