// The run-time error: a numbered failure that a service raises where it
// happens and only the top of the run handles, with the place in the
// script that called the service. Every layer that raises one (the console
// services, the picture loader and blit) and the top of the run use it.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string_view>

#include "errors/source_location.h"

namespace kn::errors {

// The place of a call, reported as segment:offset. The script gives each
// of its calls an address of its own, in its tables, so that an address
// stays what it was whatever happens to the source. A service called from
// anywhere else (a test, a tool) names its caller by the source instead.
struct CallSite {
  uint16_t segment = 0;
  uint16_t offset = 0;
  // A caller outside the script: a segment from a hash of its file's name
  // (not its folder, so a build anywhere gives the same), with
  // kOutsideScriptBit set, and the line of the call as the offset.
  static CallSite Of(const SourceLocation& where);
  // The same for the caller of a service whose default argument it is.
  static CallSite Here(SourceLocation where = SourceLocation::current()) { return Of(where); }
  friend bool operator==(const CallSite&, const CallSite&) = default;
};

// Set in the segment of every caller outside the script; the script's own
// segments lie below it.
inline constexpr uint16_t kOutsideScriptBit = 0x8000;

class RuntimeError : public std::exception {
 public:
  // `file`: the file a file service was working on, if any (a name of the
  // script; the first kMaxFileName bytes are kept).
  RuntimeError(uint16_t number, CallSite site, std::string_view file = {});
  uint16_t number() const { return number_; }
  CallSite site() const { return site_; }
  // The file of a file service's error; empty for other errors.
  std::string_view file() const { return {file_.data(), file_length_}; }
  // The call site as the report prints it, "SSSS:OOOO": the end of what().
  std::string_view address() const;
  // "run-time error N at SSSS:OOOO"
  const char* what() const noexcept override { return message_.data(); }

 private:
  uint16_t number_;
  CallSite site_;
  std::array<char, 40> message_{};
  size_t length_ = 0;
  static constexpr size_t kMaxFileName = 64;
  std::array<char, kMaxFileName> file_{};
  size_t file_length_ = 0;
};

[[noreturn]] void RaiseRuntimeError(uint16_t number, CallSite where = CallSite::Here());
// The same for a file service, naming the file it was working on.
[[noreturn]] void RaiseFileError(uint16_t number, std::string_view file,
                                 CallSite where = CallSite::Here());

// Error numbers the services raise.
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

// What an error number means, in the words of the BASIC the script was
// written in, in small letters ("file not found"); "" for a number no
// service raises.
std::string_view ErrorMeaning(uint16_t number);

}  // namespace kn::errors
