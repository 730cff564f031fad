// DOS as the program meets it: files in the current directory with DOS's
// error codes, reads straight into memory, the critical-error vector, the
// console functions and the end of a program.
#include "firmware/dos.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "firmware/bios_data_area.h"
#include "firmware/bios_video.h"
#include "firmware/font.h"
#include "pc/machine.h"
#include "support/other_user.h"
#include "support/scratch_dir.h"

namespace kn::firmware {
namespace {

using hardware::FarPtr;
using hardware::kTextMemoryStart;
using hardware::Linear;
using hardware::MachineTime;
using hardware::Memory;
using hardware::Registers;
using hardware::WaitKind;
using pc::Host;
using pc::Machine;
using pc::MachineConfig;
using pc::WaitInfo;

namespace fs = std::filesystem;

inline constexpr int kHandleCount = 15;  // 20 in the table, 5 for the standard devices
inline constexpr uint16_t kFirstHandle = 5;
inline constexpr FarPtr kBuffer{0x2000, 0x0010};
inline constexpr uint8_t kGuard = 0xEE;

const std::vector<uint8_t> kTenBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

class DosTest : public ::testing::Test {
 protected:
  DosTest() {
    folder_.Write("t1.bax", kTenBytes);
    folder_.Write("Logo.Bax", {0xFD});
    fs::create_directory(folder_.path() / "SUB");
    folder_.Write("SUB/inner.bax", {42});
    folder_.Write("LOCKED.BAX", {1});
    fs::permissions(folder_.path() / "LOCKED.BAX", fs::perms::none);
    // Names of the folder that are no files: none may be opened, nor wait.
    mkfifo((folder_.path() / "FIFO.BAX").c_str(), 0644);
    fs::create_symlink("/dev/zero", folder_.path() / "ZERO.BAX");
    // Bound by a name relative to the folder: a socket's path is short.
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string("SOCKET.BAX").copy(address.sun_path, sizeof address.sun_path - 1);
    const fs::path here = fs::current_path();
    fs::current_path(folder_.path());
    EXPECT_EQ(bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::current_path(here);
    machine_ = std::make_unique<Machine>(MachineConfig{.directory = folder_.path()});
  }

  Dos& dos() { return machine_->dos(); }
  Memory& memory() { return machine_->memory(); }
  uint16_t OpenOrFail(const std::string& name) {
    DosResult<uint16_t> open = dos().Open(name, kOpenDenyWrite);
    EXPECT_TRUE(open.ok()) << name << ": error " << open.error;
    return open.value;
  }

  ~DosTest() override { close(socket_); }

  test::ScratchDir folder_;
  int socket_ = -1;
  std::unique_ptr<Machine> machine_;
};

TEST_F(DosTest, OpenReadClose) {
  uint16_t handle = OpenOrFail("T1.BAX");
  EXPECT_EQ(handle, kFirstHandle);
  EXPECT_EQ(dos().open_files(), 1);
  DosResult<uint16_t> read = dos().Read(handle, kBuffer, 10);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(memory().Peek8(kBuffer.Linear() + i), kTenBytes[i]);
  EXPECT_EQ(dos().Close(handle), 0);
  EXPECT_EQ(dos().open_files(), 0);
  EXPECT_EQ(dos().Close(handle), dos_error::kInvalidHandle);
}

struct OpenCase {
  const char* name;
  uint16_t error;  // 0: opens
};

TEST_F(DosTest, OpenGivesDosErrorCodes) {
  const OpenCase kCases[] = {
      {"T1.BAX", 0},
      {"t1.bax", 0},
      {"T1.bax", 0},
      {"LOGO.BAX", 0},
      {"C:T1.BAX", 0},
      {"SUB\\INNER.BAX", 0},
      {"sub/inner.bax", 0},
      {".\\T1.BAX", 0},
      {"NOPE.BAX", dos_error::kFileNotFound},
      {"T1", dos_error::kFileNotFound},
      {"SUB\\NOPE.BAX", dos_error::kFileNotFound},
      {"NODIR\\T1.BAX", dos_error::kPathNotFound},
      {"NODIR\\DEEPER\\T1.BAX", dos_error::kPathNotFound},
      {"T1.BAX\\X.BAX", dos_error::kPathNotFound},
      // What DOS answers for a directory, it answers for the host's other
      // names that are no files, at once.
      {"SUB", dos_error::kAccessDenied},
      {"FIFO.BAX", dos_error::kAccessDenied},
      {"ZERO.BAX", dos_error::kAccessDenied},
      {"SOCKET.BAX", dos_error::kAccessDenied},
  };
  for (const OpenCase& c : kCases) {
    DosResult<uint16_t> open = dos().Open(c.name, kOpenDenyWrite);
    EXPECT_EQ(open.error, c.error) << c.name;
    if (open.ok()) {
      EXPECT_EQ(dos().Close(open.value), 0);
    } else {
      EXPECT_EQ(dos().GetExtendedError().code, c.error) << c.name;
    }
  }
  EXPECT_EQ(dos().open_files(), 0);
}

// Names that differ only in case: the one as asked for, else the byte-wise
// smallest, and a notice naming them all when there is no exact name.
TEST_F(DosTest, OfSeveralNamesForOneFileTheExactOneElseTheSmallestIsRead) {
  folder_.Write("TWIN.BAX", {1});
  folder_.Write("twin.bax", {2});
  folder_.Write("Pair.bax", {3});
  folder_.Write("pair.BAX", {4});
  std::vector<std::string> notices;
  dos().SetNotices([&](const std::string& notice) { notices.push_back(notice); });
  for (const auto& [name, byte] : {std::pair("twin.bax", 1), std::pair("PAIR.BAX", 3)}) {
    SCOPED_TRACE(name);
    uint16_t handle = OpenOrFail(name);
    ASSERT_TRUE(dos().Read(handle, kBuffer, 1).ok());
    EXPECT_EQ(memory().Peek8(kBuffer.Linear()), byte);
    dos().Close(handle);
  }
  EXPECT_EQ(notices,
            std::vector<std::string>{"PAIR.BAX: Pair.bax and pair.BAX in " +
                                     fs::absolute(folder_.path()).lexically_normal().string() +
                                     " differ only in case; the first is read"});
}

// As a user whom the file's permissions bind (as root, in a child that is
// the nobody user), to whom the folder is open: another file of it opens.
TEST_F(DosTest, FileWithoutReadPermissionIsAccessDenied) {
  test::LetOthersIn(folder_.path());
  constexpr int kOtherFileClosed = 254;
  constexpr int kExtendedErrorDiffers = 255;
  std::optional<int> error = test::AsUnprivilegedUser([this] {
    DosResult<uint16_t> other = dos().Open("T1.BAX", kOpenDenyWrite);
    if (!other.ok()) return kOtherFileClosed;
    dos().Close(other.value);
    DosResult<uint16_t> open = dos().Open("LOCKED.BAX", kOpenDenyWrite);
    if (dos().GetExtendedError().code != open.error) return kExtendedErrorDiffers;
    return static_cast<int>(open.error);
  });
  if (!error) {
    GTEST_SKIP() << test::kNoUnprivilegedUser;
  }
  EXPECT_EQ(*error, dos_error::kAccessDenied);
}

TEST_F(DosTest, HandlesRunOutAfterFifteenFiles) {
  std::vector<uint16_t> handles;
  for (int i = 0; i < kHandleCount; ++i) handles.push_back(OpenOrFail("T1.BAX"));
  for (int i = 0; i < kHandleCount; ++i) EXPECT_EQ(handles[i], kFirstHandle + i);
  DosResult<uint16_t> one_more = dos().Open("T1.BAX", kOpenDenyWrite);
  EXPECT_EQ(one_more.error, dos_error::kTooManyOpenFiles);
  EXPECT_EQ(dos().GetExtendedError().code, dos_error::kTooManyOpenFiles);
  // A closed handle is the next one given out.
  EXPECT_EQ(dos().Close(handles[3]), 0);
  EXPECT_EQ(OpenOrFail("LOGO.BAX"), handles[3]);
  for (uint16_t handle : handles) EXPECT_EQ(dos().Close(handle), 0);
}

TEST_F(DosTest, EachHandleReadsItsOwnPosition) {
  uint16_t a = OpenOrFail("T1.BAX");
  uint16_t b = OpenOrFail("T1.BAX");
  dos().Read(a, kBuffer, 4);
  dos().Read(b, FarPtr{kBuffer.segment, 0x0100}, 1);
  EXPECT_EQ(memory().Peek8(FarPtr{kBuffer.segment, 0x0100}.Linear()), 0);
  dos().Read(a, kBuffer, 1);
  EXPECT_EQ(memory().Peek8(kBuffer.Linear()), 4);
}

TEST_F(DosTest, ReadsGoStraightToTheFarPointerAndStopShort) {
  for (int i = -2; i < 14; ++i) memory().Write8(kBuffer.Linear() + i, kGuard);
  uint16_t handle = OpenOrFail("T1.BAX");
  const struct {
    uint16_t asked;
    uint16_t got;
  } kReads[] = {{0, 0}, {7, 7}, {7, 3}, {7, 0}};
  uint16_t done = 0;
  for (const auto& r : kReads) {
    FarPtr at{kBuffer.segment, static_cast<uint16_t>(kBuffer.offset + done)};
    DosResult<uint16_t> read = dos().Read(handle, at, r.asked);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value, r.got) << "asked " << r.asked;
    done = static_cast<uint16_t>(done + read.value);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(memory().Peek8(kBuffer.Linear() + i), kTenBytes[i]);
  for (int i : {-2, -1, 10, 11, 12, 13}) EXPECT_EQ(memory().Peek8(kBuffer.Linear() + i), kGuard);
  EXPECT_EQ(dos().Close(handle), 0);
}

TEST_F(DosTest, ReadIntoTheVgaWindowGoesThroughTheWritePath) {
  machine_->video().SetMode(kBiosModePlanar);
  uint16_t handle = OpenOrFail("T1.BAX");
  dos().Read(handle, FarPtr{0xA000, 0x0000}, 10);
  for (int i = 0; i < 10; ++i) {
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(machine_->vga().PeekPlane(p, static_cast<uint16_t>(i)), kTenBytes[i]);
  }
  EXPECT_EQ(machine_->vga().counters().writes, 10u);
  dos().Close(handle);
}

TEST_F(DosTest, ReadOnAHandleNotOpenIsInvalidHandle) {
  for (uint16_t handle : {uint16_t{0}, uint16_t{4}, kFirstHandle, uint16_t{19}, uint16_t{200}}) {
    EXPECT_EQ(dos().Read(handle, kBuffer, 1).error, dos_error::kInvalidHandle) << handle;
  }
}

TEST_F(DosTest, VersionIsTheConfiguredOne) {
  EXPECT_EQ(dos().GetVersion().major, 5);
  EXPECT_EQ(dos().GetVersion().minor, 0);
  Machine old(MachineConfig{.dos_major = 3, .dos_minor = 30});
  EXPECT_EQ(old.dos().GetVersion().major, 3);
  EXPECT_EQ(old.dos().GetVersion().minor, 30);
}

TEST_F(DosTest, CtrlBreakCheckingStartsOffAndKeepsWhatIsSet) {
  EXPECT_FALSE(dos().GetCtrlBreak());
  dos().SetCtrlBreak(true);
  EXPECT_TRUE(dos().GetCtrlBreak());
  dos().SetCtrlBreak(false);
  EXPECT_FALSE(dos().GetCtrlBreak());
}

// What a critical-error handler saw and what it answered.
struct CriticalCall {
  uint16_t di;
  uint8_t ah;
};

class CriticalErrorTest : public DosTest {
 protected:
  void Hook(uint8_t action) {
    machine_->SetVector(kCriticalErrorVector, machine_->InstallHandler([this, action] {
      Registers& regs = machine_->registers();
      calls_.push_back({regs.di, regs.ah()});
      regs.set_al(action);
    }));
  }
  std::vector<CriticalCall> calls_;
};

TEST_F(CriticalErrorTest, HandlerGetsTheCodeInDiAndTheDeviceKindInAh) {
  const struct {
    uint8_t code;
    bool character_device;
  } kCases[] = {{critical::kWriteProtected, false}, {critical::kNotReady, false},
                {critical::kNotReady, true},        {critical::kUnknownMedia, false},
                {critical::kOutOfPaper, true},      {critical::kGeneralFailure, false}};
  Hook(critical::kFail);
  for (const auto& c : kCases) {
    calls_.clear();
    dos().InjectCriticalError(c.code, c.character_device);
    DosResult<uint16_t> open = dos().Open("T1.BAX", kOpenDenyWrite);
    EXPECT_EQ(open.error, dos_error::kFailOnInt24);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].di, c.code);
    EXPECT_EQ(calls_[0].ah & critical::kCharacterDevice,
              c.character_device ? critical::kCharacterDevice : 0);
    EXPECT_EQ(dos().open_files(), 0);
  }
}

TEST_F(CriticalErrorTest, InjectedErrorHitsTheNextOperationOnly) {
  Hook(critical::kFail);
  uint16_t handle = OpenOrFail("T1.BAX");
  dos().InjectCriticalError(critical::kReadFault);
  EXPECT_EQ(dos().Read(handle, kBuffer, 4).error, dos_error::kFailOnInt24);
  EXPECT_EQ(calls_.size(), 1u);
  DosResult<uint16_t> read = dos().Read(handle, kBuffer, 4);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.value, 4);
  dos().InjectCriticalError(critical::kNotReady);
  EXPECT_EQ(dos().Close(handle), dos_error::kFailOnInt24);
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_EQ(dos().open_files(), 0);  // the handle is gone even so
}

TEST_F(CriticalErrorTest, IgnoreAndRetryCarryOn) {
  for (uint8_t action : {critical::kIgnore, critical::kRetry}) {
    Hook(action);
    dos().InjectCriticalError(critical::kNotReady);
    DosResult<uint16_t> open = dos().Open("T1.BAX", kOpenDenyWrite);
    EXPECT_TRUE(open.ok()) << "action " << int{action};
    dos().Close(open.value);
  }
}

TEST_F(CriticalErrorTest, HandlerThatThrowsEndsTheCall) {
  struct Raised {};
  machine_->SetVector(kCriticalErrorVector, machine_->InstallHandler([] { throw Raised{}; }));
  dos().InjectCriticalError(critical::kNotReady);
  EXPECT_THROW(dos().Open("T1.BAX", kOpenDenyWrite), Raised);
  EXPECT_EQ(dos().open_files(), 0);
}

TEST_F(DosTest, DirectConsoleOutputWritesTheTextScreen) {
  auto cursor = [&] { return machine_->bda().Get(bda::CursorPosition(0)); };
  auto cell = [&](int row, int column) {
    return memory().Peek16(kTextMemoryStart + (row * 80 + column) * 2);
  };
  for (char ch : std::string("AB\r\nC")) dos().DirectConsoleOutput(static_cast<uint8_t>(ch));
  EXPECT_EQ(cell(0, 0), 0x0741);
  EXPECT_EQ(cell(0, 1), 0x0742);
  EXPECT_EQ(cell(1, 0), 0x0743);
  EXPECT_EQ(cursor(), 0x0101);  // row 1, column 1
  // A full row wraps; the last row scrolls the screen up.
  for (int i = 0; i < 79; ++i) dos().DirectConsoleOutput('x');
  EXPECT_EQ(cursor(), 0x0200);
  machine_->video().SetCursorPosition(0, 24, 0);
  dos().DirectConsoleOutput('Z');
  dos().DirectConsoleOutput('\n');
  EXPECT_EQ(cursor(), 0x1801);
  EXPECT_EQ(cell(23, 0), 0x075A);
  EXPECT_EQ(cell(24, 0), 0x0720);
  EXPECT_EQ(cell(0, 0), 0x0743);  // what was row 1
}

TEST_F(DosTest, DirectConsoleOutputDrawsGlyphsInThePlanarMode) {
  machine_->video().SetMode(kBiosModePlanar);
  machine_->video().SetCursorPosition(0, 2, 5);
  dos().DirectConsoleOutput('K');
  for (int line = 0; line < kGlyphHeight; ++line) {
    auto offset = static_cast<uint16_t>((2 * kGlyphHeight + line) * 80 + 5);
    uint8_t glyph = kFont8x16['K' * kGlyphHeight + line];
    // Colour 7: planes 0 to 2 carry the glyph, plane 3 nothing.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(machine_->vga().PeekPlane(p, offset), glyph) << line;
    EXPECT_EQ(machine_->vga().PeekPlane(3, offset), 0) << line;
  }
  EXPECT_EQ(machine_->bda().Get(bda::CursorPosition(0)), 0x0206);
  EXPECT_NE(kFont8x16['K' * kGlyphHeight + 5], 0);
}

// A host that types a key when the program waits for one.
class TypingHost : public Host {
 public:
  explicit TypingHost(std::vector<std::vector<uint8_t>> keys) : keys_(std::move(keys)) {}
  MachineTime Idle(Machine& machine, const WaitInfo& wait) override {
    waits.push_back(wait.kind);
    if (wait.kind == WaitKind::kKey && next_ < keys_.size()) {
      machine.keyboard_controller().Send(keys_[next_++], machine.now() + 10);
      return machine.now() + 10;
    }
    return wait.next_event;
  }
  std::vector<WaitKind> waits;

 private:
  std::vector<std::vector<uint8_t>> keys_;
  size_t next_ = 0;
};

TEST_F(DosTest, DirectInputWaitsForAKey) {
  TypingHost host({{0x1C, 0x9C}});
  machine_->SetHost(&host);
  EXPECT_EQ(dos().DirectInputNoEcho(), 0x0D);
  EXPECT_EQ(host.waits, (std::vector<WaitKind>{WaitKind::kKey}));
  EXPECT_EQ(machine_->now(), 10u);
  EXPECT_EQ(machine_->keyboard().waiting(), 0);
}

TEST_F(DosTest, DirectInputGivesAnExtendedKeyAsZeroThenItsScanCode) {
  TypingHost host({{0x3B, 0xBB}, {0x1E, 0x9E}});  // F1, then 'a'
  machine_->SetHost(&host);
  EXPECT_EQ(dos().DirectInputNoEcho(), 0x00);
  EXPECT_EQ(dos().DirectInputNoEcho(), 0x3B);
  EXPECT_EQ(dos().DirectInputNoEcho(), 'a');
  EXPECT_EQ(host.waits.size(), 2u);
}

TEST_F(DosTest, FlushAndInputEmptiesTheBufferFirst) {
  TypingHost host({{0x1E, 0x9E}});  // 'a', typed at the wait
  machine_->SetHost(&host);
  machine_->keyboard_controller().Send({0x01, 0x81}, 0);  // Esc, typed before
  machine_->RunUntil(1);
  EXPECT_EQ(machine_->keyboard().waiting(), 1);
  EXPECT_EQ(dos().FlushAndInput(0x07), 'a');
  machine_->keyboard_controller().Send({0x01, 0x81}, machine_->now());
  machine_->RunUntil(machine_->now());
  EXPECT_EQ(dos().FlushAndInput(0x00), std::nullopt);
  EXPECT_EQ(machine_->keyboard().waiting(), 0);
}

TEST_F(DosTest, TerminateThrowsProgramExitAndClosesFiles) {
  OpenOrFail("T1.BAX");
  OpenOrFail("LOGO.BAX");
  for (uint8_t code : {uint8_t{0}, uint8_t{255}}) {
    try {
      dos().Terminate(code);
      FAIL() << "Terminate returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, code);
    }
    EXPECT_EQ(dos().open_files(), 0);
  }
}

}  // namespace
}  // namespace kn::firmware
