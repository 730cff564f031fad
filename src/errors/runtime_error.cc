// Where a run-time error was raised, as a segment:offset pair, and the
// report's words for its number.
#include "errors/runtime_error.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace kn::errors {
namespace {

// The last part of a path, with either kind of separator.
std::string_view FileNameOf(std::string_view path) {
  auto last = path.find_last_of("/\\");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

uint16_t HashSegment(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(((hash ^ (hash >> 16)) & (kOutsideScriptBit - 1u)) |
                               kOutsideScriptBit);
}

inline constexpr size_t kAddressLength = 9;  // SSSS:OOOO

}  // namespace

CallSite CallSite::Of(const SourceLocation& where) {
  uint32_t line = where.line();
  return {HashSegment(FileNameOf(where.file_name())),
          static_cast<uint16_t>(line > 0xFFFF ? 0xFFFF : line)};
}

// The address is formatted here, once, at the end of the message.
RuntimeError::RuntimeError(uint16_t number, CallSite site, std::string_view file)
    : number_(number), site_(site) {
  int length = std::snprintf(message_.data(), message_.size(), "run-time error %u at %04X:%04X",
                             unsigned{number}, unsigned{site.segment}, unsigned{site.offset});
  length_ = static_cast<size_t>(length);
  file_length_ = file.copy(file_.data(), file_.size());
}

std::string_view RuntimeError::address() const {
  return std::string_view(message_.data(), length_).substr(length_ - kAddressLength);
}

void RaiseRuntimeError(uint16_t number, CallSite where) {
  throw RuntimeError(number, where);
}

namespace {

struct Meaning {
  uint16_t number;
  std::string_view words;
};

inline constexpr std::array<Meaning, 14> kMeanings = {{
    {kIllegalFunctionCall, "illegal function call"},
    {kDeviceTimeout, "device timeout"},
    {kDeviceFault, "device fault"},
    {kOutOfPaper, "out of paper"},
    {kFileNotFound, "file not found"},
    {kBadFileMode, "bad file mode"},
    {kDeviceIoError, "device I/O error"},
    {kTooManyFiles, "too many files"},
    {kDeviceUnavailable, "device unavailable"},
    {kPermissionDenied, "permission denied"},
    {kDiskNotReady, "disk not ready"},
    {kDiskMediaError, "disk-media error"},
    {kPathFileAccessError, "path/file access error"},
    {kPathNotFound, "path not found"},
}};

}  // namespace

std::string_view ErrorMeaning(uint16_t number) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.number == number) return meaning.words;
  }
  return {};
}

void RaiseFileError(uint16_t number, std::string_view file, CallSite where) {
  throw RuntimeError(number, where, file);
}

}  // namespace kn::errors
