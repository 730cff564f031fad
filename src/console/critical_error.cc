// Critical errors: DOS calls INT 24h when a disk or device fails during a
// file operation. The handler never lets DOS ask "abort, retry, fail": it
// closes the file the failing service holds and raises a run-time error
// for the call of the script that the service serves. The file services
// tell which call that is and which file they hold open.
#include <array>

#include "console/run_end.h"
#include "firmware/dos.h"

namespace kn::console {
namespace {

enum class Device : uint8_t { kAny, kDisk, kCharacter };

struct CriticalErrorRow {
  uint8_t code;  // as DOS gives it in DI
  Device device;
  uint16_t number;
};

inline constexpr std::array<CriticalErrorRow, 7> kCriticalErrors = {{
    {firmware::critical::kWriteProtected, Device::kAny, errors::kPermissionDenied},
    {firmware::critical::kUnknownUnit, Device::kAny, errors::kDeviceUnavailable},
    {firmware::critical::kOutOfPaper, Device::kAny, errors::kOutOfPaper},
    {firmware::critical::kWriteFault, Device::kAny, errors::kDeviceFault},
    {firmware::critical::kNotReady, Device::kDisk, errors::kDiskNotReady},
    {firmware::critical::kUnknownMedia, Device::kDisk, errors::kDiskMediaError},
    {firmware::critical::kNotReady, Device::kCharacter, errors::kDeviceTimeout},
}};
inline constexpr uint16_t kOtherCriticalError = errors::kDeviceIoError;

}  // namespace

RunEnd::FileCall::FileCall(RunEnd& end, errors::CallSite where, std::string_view file) : end_(end) {
  end_.file_call_ = where;
  end_.file_call_name_ = file;
}

RunEnd::FileCall::~FileCall() {
  end_.file_call_.reset();
  end_.file_call_name_ = {};
}

void RunEnd::FileCall::Opened(uint16_t handle) {
  end_.open_file_ = handle;
}

void RunEnd::FileCall::Closed() {
  end_.open_file_.reset();
}

bool RunEnd::DosSharesFiles() const {
  return dos_major_ >= firmware::kFirstDosWithSharing;
}

bool RunEnd::IsSharingViolation(uint16_t extended_error) const {
  return DosSharesFiles() && (extended_error == firmware::dos_error::kSharingViolation ||
                              extended_error == firmware::dos_error::kLockViolation);
}

void RunEnd::CloseOpenFiles() {
  if (!open_file_) return;
  uint16_t handle = *open_file_;
  open_file_.reset();
  machine_.dos().Close(handle);
}

void RunEnd::OnCriticalError() {
  firmware::Dos& dos = machine_.dos();
  hardware::Registers& registers = machine_.registers();
  auto code = static_cast<uint8_t>(registers.di);
  Device device = (registers.ah() & firmware::critical::kCharacterDevice) != 0 ? Device::kCharacter
                                                                               : Device::kDisk;
  uint16_t number = kOtherCriticalError;
  if (IsSharingViolation(dos.GetExtendedError().code)) {
    number = errors::kPermissionDenied;
  } else {
    for (const CriticalErrorRow& row : kCriticalErrors) {
      if (row.code == code && (row.device == Device::kAny || row.device == device)) {
        number = row.number;
        break;
      }
    }
    if (code == firmware::critical::kWriteProtected) dos.DiskReset();
  }
  errors::CallSite where = file_call_.value_or(errors::CallSite::Here());
  CloseOpenFiles();
  errors::RaiseFileError(number, file_call_name_, where);
}

}  // namespace kn::console
