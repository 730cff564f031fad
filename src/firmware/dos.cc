#include "firmware/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "firmware/bios_data_area.h"
#include "firmware/service_costs.h"
#include "formats/dos_name.h"

namespace kn::firmware {
namespace {

inline constexpr uint16_t kFirstHandle = 5;  // 0-4 are the standard devices
inline constexpr uint16_t kHandleLimit = 20;
inline constexpr uint8_t kConsoleColour = 0x07;
inline constexpr uint8_t kDefaultDrive = 2;  // C:

// Splits a DOS path into its parts; a leading drive letter names the current drive.
std::vector<std::string> PathParts(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::vector<std::string> parts;
  std::string current;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

uint16_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    default:
      return dos_error::kAccessDenied;
  }
}

// Opens a file of the host for reading as DOS reads a file, or says why
// not as a DOS error. Only a regular file reads as a DOS file does. DOS's
// own open refuses a name that is no file (a directory, a volume label)
// with "access denied"; a FIFO, socket or device of the host is no file
// either and gets the same answer, at once: the open never waits for a
// FIFO's writer, and nothing is read from a device. `size`: the file's.
int OpenRegularFile(const std::filesystem::path& path, uint16_t& error, uint64_t& size) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);  // a signal the host takes is no DOS error
  if (fd < 0) {
    // A socket cannot be opened at all.
    error = errno == ENXIO ? dos_error::kAccessDenied : ErrorFromErrno(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = dos_error::kAccessDenied;
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The folder a name is looked up in, as the name gives it.
std::string FolderOf(std::string_view name) {
  std::vector<std::string> parts = PathParts(name);
  std::string folder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder += formats::DosUpper(parts[i]) + "\\";
  return folder;
}

}  // namespace

Dos::Dos(hardware::Board& board, BiosVideo& video, BiosKeyboard& keyboard,
         std::filesystem::path directory, uint8_t major, uint8_t minor)
    : board_(board),
      video_(video),
      keyboard_(keyboard),
      directory_(std::move(directory)),
      major_(major),
      minor_(minor) {}

void Dos::PowerOn() {
  // Carry on after Ctrl-C; fail the call on a critical error.
  board_.SetVector(kCtrlCVector, board_.InstallHandler([] {}));
  board_.SetVector(kCriticalErrorVector,
                   board_.InstallHandler([this] { board_.registers().set_al(critical::kFail); }));
}

Dos::~Dos() {
  for (auto& [handle, file] : files_) std::fclose(file);
}

uint16_t Dos::Fail(uint16_t code) {
  extended_ = {code, 0, 0, 0};
  return code;
}

void Dos::InjectCriticalError(uint8_t code, bool character_device) {
  injected_ = std::make_pair(code, character_device);
}

bool Dos::TakeInjectedError() {
  if (!injected_) return false;
  auto [code, character_device] = *injected_;
  injected_.reset();
  return CriticalError(code, character_device);
}

bool Dos::CriticalError(uint8_t code, bool character_device) {
  hardware::Registers& regs = board_.registers();
  uint8_t flags = character_device ? critical::kCharacterDevice : 0;
  regs.ax = static_cast<uint16_t>(flags << 8 | kDefaultDrive);
  regs.di = code;
  board_.Interrupt(kCriticalErrorVector);
  // Ignore carries on as if nothing happened; retry repeats the operation,
  // which finds the device well again. Fail and abort fail the call.
  return regs.al() != critical::kIgnore && regs.al() != critical::kRetry;
}

// Finds each part of the name in its folder without regard to case, as
// DOS names are upper case and the host's may not be (FindDosName).
std::optional<std::filesystem::path> Dos::Resolve(std::string_view name, uint16_t& error) const {
  std::vector<std::string> parts = PathParts(name);
  if (parts.empty()) {
    error = dos_error::kFileNotFound;
    return std::nullopt;
  }
  std::filesystem::path path = directory_;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string wanted = formats::DosUpper(parts[i]);
    std::optional<std::filesystem::path> found;
    if (wanted == "." || wanted == "..") {
      found = path / wanted;
    } else if (std::optional<formats::DosNameMatch> match = formats::FindDosName(path, wanted)) {
      if (!match->namesakes.empty() && notices_) {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::absolute(path, ec).lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();  // "dir/." as "dir"
        notices_(wanted + ": " + formats::NamesakesNote(*match, folder.string()));
      }
      found = std::move(match->path);
    }
    if (!found) {
      error = last ? dos_error::kFileNotFound : dos_error::kPathNotFound;
      return std::nullopt;
    }
    std::error_code ec;
    if (!last && !std::filesystem::is_directory(*found, ec)) {
      error = dos_error::kPathNotFound;
      return std::nullopt;
    }
    path = *found;
  }
  return path;
}

DosResult<uint16_t> Dos::Open(std::string_view name, uint8_t mode) {
  board_.ServiceCall(cost::kDosCall + cost::kOpenWork);
  if ((mode & 0x07) != kOpenReadOnly) return {0, Fail(dos_error::kInvalidAccess)};
  if (TakeInjectedError()) return {0, Fail(dos_error::kFailOnInt24)};
  board_.SpendPolling(disk_.Open(FolderOf(name)));
  uint16_t error = 0;
  std::optional<std::filesystem::path> path = Resolve(name, error);
  if (!path) return {0, Fail(error)};
  uint16_t handle = kFirstHandle;
  while (files_.count(handle) != 0) ++handle;
  if (handle >= kHandleLimit) return {0, Fail(dos_error::kTooManyOpenFiles)};
  uint64_t size = 0;
  const int fd = OpenRegularFile(*path, error, size);
  if (fd < 0) return {0, Fail(error)};
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int reason = errno;
    ::close(fd);
    return {0, Fail(ErrorFromErrno(reason))};
  }
  files_[handle] = file;
  disk_.Opened(handle, *path, size);
  return {handle, 0};
}

DosResult<uint16_t> Dos::Read(uint16_t handle, hardware::FarPtr buffer, uint16_t count) {
  board_.ServiceCall(cost::kDosCall + cost::kReadWork);
  auto it = files_.find(handle);
  if (it == files_.end()) return {0, Fail(dos_error::kInvalidHandle)};
  if (TakeInjectedError()) return {0, Fail(dos_error::kFailOnInt24)};
  std::vector<uint8_t> bytes(count);
  size_t got = std::fread(bytes.data(), 1, count, it->second);
  if (got < count && std::ferror(it->second)) {
    if (CriticalError(critical::kReadFault, false)) return {0, Fail(dos_error::kFailOnInt24)};
  }
  // The disk's time, then the bytes straight to the caller's buffer, one
  // after the other.
  board_.SpendPolling(disk_.Read(handle, static_cast<uint32_t>(got)));
  board_.Spend(got * cost::kBufferCopyPerByte);
  board_.memory().Load(buffer.Linear(), bytes.data(), static_cast<uint32_t>(got));
  return {static_cast<uint16_t>(got), 0};
}

uint16_t Dos::Close(uint16_t handle) {
  board_.ServiceCall(cost::kDosCall + cost::kCloseWork);
  auto it = files_.find(handle);
  if (it == files_.end()) return Fail(dos_error::kInvalidHandle);
  std::fclose(it->second);
  files_.erase(it);
  disk_.Closed(handle);
  if (TakeInjectedError()) return Fail(dos_error::kFailOnInt24);
  return 0;
}

void Dos::DirectConsoleOutput(uint8_t ch) {
  board_.ServiceCall(cost::kDosCall + cost::kConsoleWork);
  video_.Teletype(ch, kConsoleColour);
}

uint8_t Dos::DirectInputNoEcho() {
  board_.ServiceCall(cost::kDosCall + cost::kConsoleWork);
  return InputNoEcho();
}

uint8_t Dos::InputNoEcho() {
  if (has_pending_char_) {
    has_pending_char_ = false;
    return pending_extended_char_;
  }
  uint16_t word = keyboard_.ReadKey(false);
  auto ch = static_cast<uint8_t>(word);
  if (ch == 0) {
    // An extended key comes as 0, then its scan code at the next call.
    pending_extended_char_ = static_cast<uint8_t>(word >> 8);
    has_pending_char_ = true;
  }
  return ch;
}

// One call into DOS: the input function runs inside it, as its own code
// and not through a second INT 21h.
std::optional<uint8_t> Dos::FlushAndInput(uint8_t function) {
  board_.ServiceCall(cost::kDosCall + cost::kConsoleWork);
  keyboard_.Flush();
  has_pending_char_ = false;
  if (function == 0x07) return InputNoEcho();
  return std::nullopt;
}

void Dos::Terminate(uint8_t code) {
  for (auto& [handle, file] : files_) std::fclose(file);
  files_.clear();
  throw ProgramExit{code};
}

}  // namespace kn::firmware
