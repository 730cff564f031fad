// The disk time of DOS's reads on the reference PC, loaded as the program
// loads a picture (the 7-byte header, then the rest): which requests the
// drive gets and which seeks go before them, by where the files lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/disk_timing.h"
#include "firmware/dos.h"
#include "firmware/service_costs.h"
#include "pc/machine.h"
#include "support/scratch_dir.h"

namespace kn::firmware {
namespace {

using hardware::Cycles;

inline constexpr hardware::FarPtr kBuffer{0x3000, 0};
inline constexpr uint16_t kHeader = 7;

// A request of `sectors`, the heads already on its cylinder.
Cycles Request(Cycles sectors) {
  return disk::kCommand + disk::kAverageLatency + sectors * disk::kSectorUnderHead +
         disk::kSectorTransfer;
}

struct Load {
  const char* file;
  uint32_t size;
  Cycles header;  // the disk time of the header's read
  Cycles rest;    // and of the rest's
};

struct Case {
  const char* name;
  std::vector<Load> files;  // opened and read in this order
};

TEST(DiskTime, EachLoadsRequestsAndSeeksFollowWhereItsFileLies) {
  const Cycles kFar = disk::kAverageSeek;
  const Cycles kNext = disk::kTrackToTrackSeek;
  const Case cases[] = {
      // The shipped pictures' sizes, 14 clusters of one cylinder: only the
      // first read seeks, from the directory. Each rest is its whole
      // sectors and then the file's last, partial sector on its own.
      {"PicturesOfOneCylinder",
       {{"T1.BAX", 1'739, kFar + Request(1), Request(2) + Request(1)},
        {"LOGO.BAX", 10'571, Request(1), Request(19) + Request(1)},
        {"T2.BAX", 3'755, Request(1), Request(6) + Request(1)},
        {"GRAPE.BAX", 1'307, Request(1), Request(1) + Request(1)},
        {"211.BAX", 4'811, Request(1), Request(8) + Request(1)},
        {"OWORD.BAX", 1'131, Request(1), Request(1) + Request(1)}}},
      // A file that fills its last sector has no partial one; one that ends
      // in its first sector is read whole with the header.
      {"WholeSectorsAndOneSector",
       {{"A.BIN", 1'536, kFar + Request(1), Request(2)}, {"B.BIN", 300, Request(1), 0}}},
      // 39 clusters make a cylinder: the third file starts on the next one.
      {"FilesOnTwoCylinders",
       {{"A.BIN", 40'000, kFar + Request(1), Request(77) + Request(1)},
        {"B.BIN", 38'000, Request(1), Request(73) + Request(1)},
        {"C.BIN", 1'000, kNext + Request(1), Request(1)}}},
      // A file opened again is where it was put first, not after the
      // others (which fill the cylinder).
      {"OpenedAgain",
       {{"A.BIN", 600, kFar + Request(1), Request(1)},
        {"B.BIN", 60'000, Request(1), Request(116) + Request(1)},
        {"C.BIN", 16'000, Request(1), Request(30) + Request(1)},
        {"A.BIN", 600, Request(1), Request(1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir folder;
    for (const Load& load : c.files) folder.Write(load.file, std::vector<uint8_t>(load.size));
    pc::Machine machine(
        pc::MachineConfig{.speed = hardware::Speed::Reference(), .directory = folder.path()});
    machine.DisableInterrupts();
    Dos& dos = machine.dos();
    // The disk's share of a read: beyond DOS's work and the copy.
    auto disk_of = [&](uint16_t handle, uint16_t bytes) {
      const Cycles before = machine.work_cycles();
      const DosResult<uint16_t> read = dos.Read(handle, kBuffer, bytes);
      EXPECT_TRUE(read.ok());
      return machine.work_cycles() - before - cost::kDosCall - cost::kReadWork -
             read.value * cost::kBufferCopyPerByte;
    };
    dos.Open("NONE.BIN", kOpenReadOnly);  // the directory, read once
    for (const Load& load : c.files) {
      SCOPED_TRACE(load.file);
      const uint16_t handle = dos.Open(load.file, kOpenReadOnly).value;
      EXPECT_EQ(disk_of(handle, kHeader), load.header);
      EXPECT_EQ(disk_of(handle, static_cast<uint16_t>(load.size - kHeader)), load.rest);
      dos.Close(handle);
    }
  }
}

}  // namespace
}  // namespace kn::firmware
