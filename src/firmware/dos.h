// DOS (INT 21h) as typed calls: files in the current directory, the version,
// Ctrl-Break checking, console input and output, and the end of a program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "firmware/bios_keyboard.h"
#include "firmware/bios_video.h"
#include "firmware/disk_timing.h"
#include "hardware/address.h"
#include "hardware/board.h"

namespace kn::firmware {

// DOS error codes, as the open, read and close functions report them.
namespace dos_error {
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInvalidAccess = 12;
inline constexpr uint16_t kSharingViolation = 0x20;
inline constexpr uint16_t kLockViolation = 0x21;
inline constexpr uint16_t kFailOnInt24 = 0x53;
}  // namespace dos_error

// Open-mode bytes.
inline constexpr uint8_t kOpenReadOnly = 0x00;
inline constexpr uint8_t kOpenDenyWrite = 0x20;

// The first DOS with file sharing: sharing modes when opening, and the
// sharing and lock violation errors.
inline constexpr uint8_t kFirstDosWithSharing = 3;

inline constexpr uint8_t kCtrlCVector = 0x23;
inline constexpr uint8_t kCriticalErrorVector = 0x24;

// Critical-error codes DOS gives the INT 24h handler (in DI).
namespace critical {
inline constexpr uint8_t kWriteProtected = 0x00;
inline constexpr uint8_t kUnknownUnit = 0x01;
inline constexpr uint8_t kNotReady = 0x02;
inline constexpr uint8_t kUnknownMedia = 0x07;
inline constexpr uint8_t kOutOfPaper = 0x09;
inline constexpr uint8_t kWriteFault = 0x0A;
inline constexpr uint8_t kReadFault = 0x0B;
inline constexpr uint8_t kGeneralFailure = 0x0C;
// AH bit 7: the failing device is a character device, not a disk.
inline constexpr uint8_t kCharacterDevice = 0x80;
// Actions the handler may return in AL.
inline constexpr uint8_t kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3;
}  // namespace critical

template <typename T>
struct DosResult {
  T value{};
  uint16_t error = 0;  // 0: success
  bool ok() const { return error == 0; }
};

struct ExtendedError {
  uint16_t code = 0;
  uint8_t error_class = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};

// Thrown by the terminate function: the program has ended with this code.
struct ProgramExit {
  uint8_t code;
};

class Dos {
 public:
  Dos(hardware::Board& board, BiosVideo& video, BiosKeyboard& keyboard,
      std::filesystem::path directory, uint8_t major, uint8_t minor);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Power-on: DOS's own Ctrl-C and critical-error handlers.
  void PowerOn();

  struct Version {
    uint8_t major, minor;
  };
  Version GetVersion() const { return {major_, minor_}; }         // 30h
  bool GetCtrlBreak() const { return ctrl_break_; }               // 33h/00h
  void SetCtrlBreak(bool on) { ctrl_break_ = on; }                // 33h/01h
  DosResult<uint16_t> Open(std::string_view name, uint8_t mode);  // 3Dh: the handle
  DosResult<uint16_t> Read(uint16_t handle, hardware::FarPtr buffer,
                           uint16_t count);                     // 3Fh: bytes read
  uint16_t Close(uint16_t handle);                              // 3Eh: the error
  ExtendedError GetExtendedError() const { return extended_; }  // 59h
  void DiskReset() {}                                           // 0Dh
  void DirectConsoleOutput(uint8_t ch);                         // 06h, DL != FFh
  uint8_t DirectInputNoEcho();                                  // 07h: waits
  // 0Ch: empties the keyboard buffer, then runs input function 07h (or none for 00h).
  std::optional<uint8_t> FlushAndInput(uint8_t function);
  [[noreturn]] void Terminate(uint8_t code);  // 4Ch

  int open_files() const { return static_cast<int>(files_.size()); }
  // Where DOS tells the person at the computer what a program cannot see:
  // a name that several files of the folder answer to. None: nowhere.
  void SetNotices(std::function<void(const std::string&)> notices) {
    notices_ = std::move(notices);
  }
  // Makes the next file operation fail as a disk or device would, through
  // the critical-error handler.
  void InjectCriticalError(uint8_t code, bool character_device = false);

 private:
  uint16_t Fail(uint16_t code);
  // Function 07h's work once inside DOS: a key without echo, an extended
  // key's scan code at the next call.
  uint8_t InputNoEcho();
  // Calls the INT 24h handler; true when it asks to fail the call.
  bool CriticalError(uint8_t code, bool character_device);
  bool TakeInjectedError();
  std::optional<std::filesystem::path> Resolve(std::string_view name, uint16_t& error) const;

  hardware::Board& board_;
  BiosVideo& video_;
  BiosKeyboard& keyboard_;
  std::filesystem::path directory_;
  uint8_t major_, minor_;
  bool ctrl_break_ = false;
  ExtendedError extended_;
  std::map<uint16_t, std::FILE*> files_;
  DiskTiming disk_;
  std::optional<std::pair<uint8_t, bool>> injected_;
  std::function<void(const std::string&)> notices_;
  uint8_t pending_extended_char_ = 0;
  bool has_pending_char_ = false;
};

}  // namespace kn::firmware
