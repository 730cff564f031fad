// The run-time error: a numbered failure that a service raises and only the
// top of the run handles, with the place in the script that called it.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "console/source_location.h"

namespace kn::console {

using kn::SourceLocation;

// The place of a call in the script, reported as segment:offset.
struct CallSite {
  uint16_t segment = 0;
  uint16_t offset = 0;
  static CallSite Of(const SourceLocation& where);
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(uint16_t number, CallSite site);
  uint16_t number() const { return number_; }
  CallSite site() const { return site_; }

 private:
  uint16_t number_;
  CallSite site_;
};

[[noreturn]] void RaiseRuntimeError(uint16_t number,
                                    SourceLocation where = SourceLocation::current());

// Error numbers the services raise.
namespace error {
inline constexpr uint16_t kIllegalFunctionCall = 5;
inline constexpr uint16_t kDeviceFault = 25;
inline constexpr uint16_t kOutOfPaper = 27;
inline constexpr uint16_t kDeviceTimeout = 24;
inline constexpr uint16_t kFileNotFound = 53;
inline constexpr uint16_t kBadFileMode = 54;
inline constexpr uint16_t kDeviceIoError = 57;
inline constexpr uint16_t kTooManyFiles = 67;
inline constexpr uint16_t kDeviceUnavailable = 68;
inline constexpr uint16_t kPermissionDenied = 70;
inline constexpr uint16_t kDiskNotReady = 71;
inline constexpr uint16_t kDiskMediaError = 72;
inline constexpr uint16_t kPathFileAccessError = 75;
inline constexpr uint16_t kPathNotFound = 76;
}  // namespace error

}  // namespace kn::console
