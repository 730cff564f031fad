#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "files/file_error.h"
#include "files/printable.h"
#include "files/system_reason.h"
#include "files/temporaries.h"

namespace kn::files {
namespace {

namespace fs = std::filesystem;

// Enough to make the writes of a GIF or a log few and large.
inline constexpr size_t kBufferBytes = 64 * 1024;
// Symbolic links followed before giving up, as the kernel does.
inline constexpr int kMaxLinks = 40;
// Tries at a fresh temporary name before giving up.
inline constexpr int kTemporaryTries = 100;
inline constexpr std::string_view kTemporaryEnd = ".tmp";
inline constexpr size_t kRandomChars = 6;

[[noreturn]] void FailOpen(FileProblem problem, const fs::path& path, std::string_view why) {
  throw FileError(problem, "cannot write " + Printable(path) + ": " + std::string(why));
}

// The name a chain of symbolic links ends in: the file to replace, or the
// name to create (a link may point to a name that does not exist yet).
fs::path FollowLinks(const fs::path& path) {
  fs::path name = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
    if (n < 0) FailOpen(ProblemOf(errno), path, Reason(errno));
    link.resize(static_cast<size_t>(n));
    const fs::path target(link);
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  FailOpen(FileProblem::kOpen, path, Reason(ELOOP));
}

// The longest file name the folder takes.
size_t NameMax(int folder) {
  const long max = ::fpathconf(folder, _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : NAME_MAX;
}

// ".NAME.XXXXXX.tmp", NAME shortened (at a UTF-8 character boundary) so
// that the whole fits the folder's limit even for a name at that limit.
std::string TemporaryName(const std::string& name, size_t name_max, std::mt19937& random) {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  const size_t fixed = 2 + kRandomChars + kTemporaryEnd.size();  // the two dots
  size_t keep = name_max > fixed ? std::min(name.size(), name_max - fixed) : 0;
  while (keep > 0 && keep < name.size() &&
         (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  std::string out = "." + name.substr(0, keep) + ".";
  std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
  for (size_t i = 0; i < kRandomChars; ++i) out += kChars[pick(random)];
  return out + std::string(kTemporaryEnd);
}

// The standard stream (1 or 2) that is this file and open for writing, or -1.
int StandardStreamOf(const struct stat& st) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
    if (::fstat(fd, &stream) == 0 && SameFile(stream, st)) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

OutputFile::OutputFile(fs::path path) : path_(std::move(path)) {
  if (path_.empty()) FailOpen(FileProblem::kNotFound, path_, "no file name given");
  buffer_.reserve(kBufferBytes);
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) FailOpen(ProblemOf(errno), path_, Reason(errno));
    // A new name, or a link to one.
    target_ = FollowLinks(path_);
    OpenTemporaryBeside(target_, nullptr);
    return;
  }
  if (S_ISDIR(st.st_mode)) FailOpen(FileProblem::kNotAFile, path_, "it is a folder");
  if (const int stream = StandardStreamOf(st); stream >= 0) {
    way_ = Way::kStream;
    fd_ = UniqueFd(::fcntl(stream, F_DUPFD_CLOEXEC, 3));
    if (!fd_.valid()) FailOpen(FileProblem::kOpen, path_, Reason(errno));
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    OpenDirect(st);
    return;
  }
  target_ = FollowLinks(path_);
  struct stat target {};
  if (::stat(target_.c_str(), &target) != 0 || !SameFile(target, st)) {
    // A link that names no path (such as /proc/self/fd/N of a deleted file).
    OpenDirect(st);
    return;
  }
  // A file the user may not write stays as it is, as it would for the
  // shell's `>`, although the folder would let a rename replace it.
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    FailOpen(ProblemOf(errno), path_, Reason(errno));
  }
  way_ = st.st_nlink > 1 ? Way::kCopyIn : Way::kReplace;
  OpenTemporaryBeside(target_, &st);
}

std::filesystem::path OutputFile::TargetOf(const std::filesystem::path& path) {
  return FollowLinks(path);
}

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::OpenTemporaryBeside(const fs::path& target, const struct stat* existing) {
  // The temporary is made, renamed and removed relative to its folder, so
  // that a path as long as the system takes works although the
  // temporary's own path would be longer.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  folder_ = UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.valid()) FailOpen(ProblemOf(errno), path_, Reason(errno));
  name_ = target.filename().string();
  const size_t name_max = NameMax(folder_.get());
  std::random_device seed;
  std::mt19937 random(seed());
  // Private until it has the mode of the file it replaces; a new file gets
  // the usual 0666 less the umask.
  const mode_t mode = existing != nullptr ? 0600 : 0666;
  for (int i = 0; i < kTemporaryTries; ++i) {
    const std::string temporary = TemporaryName(name_, name_max, random);
    fd_ = UniqueFd(::openat(folder_.get(), temporary.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd_.valid()) {
      temporary_ = temporary;
      ListTemporary(folder_.get(), temporary_.c_str());
      break;
    }
    if (errno != EEXIST) FailOpen(ProblemOf(errno), path_, Reason(errno));
  }
  if (!fd_.valid()) FailOpen(FileProblem::kOpen, path_, "no free temporary name beside it");
  if (existing == nullptr) return;
  // The owner first: a change of owner clears the set-user-ID bits that the
  // mode then restores. Where the owner may not be set, perhaps the group
  // may; otherwise the file becomes this user's.
  if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
    // (A result tested, as the checked functions want, even where nothing
    // is left to do when it fails.)
    if (::fchown(fd_.get(), existing->st_uid, existing->st_gid) != 0 &&
        ::fchown(fd_.get(), static_cast<uid_t>(-1), existing->st_gid) != 0) {
      // The file stays this user's.
    }
  }
  (void)::fchmod(fd_.get(), existing->st_mode & 07777);
}

void OutputFile::OpenDirect(const struct stat& st) {
  way_ = Way::kDirect;
  // O_NONBLOCK: a FIFO without a reader fails at once with ENXIO instead of
  // waiting; the writes then block as usual.
  fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                           (S_ISREG(st.st_mode) ? O_TRUNC : 0)));
  if (!fd_.valid()) {
    const int error = errno;
    if (error == ENXIO && S_ISFIFO(st.st_mode)) {
      FailOpen(FileProblem::kNoReader, path_, "it is a FIFO that no process is reading");
    }
    if (error == ENXIO && S_ISSOCK(st.st_mode)) {
      FailOpen(FileProblem::kNotAFile, path_, "it is a socket");
    }
    FailOpen(ProblemOf(error), path_, Reason(error));
  }
  const int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd_.get(), F_SETFL, flags & ~O_NONBLOCK);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  if (done_) return;
  if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
  if (bytes.size() >= kBufferBytes) {
    if (!WriteAll(fd_.get(), bytes.data(), bytes.size())) FailWrite(errno);
    return;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  const bool ok = WriteAll(fd_.get(), buffer_.data(), buffer_.size());
  buffer_.clear();
  if (!ok) FailWrite(errno);
}

void OutputFile::Commit() {
  if (done_) return;
  Flush();
  switch (way_) {
    case Way::kReplace:
      if (!fd_.Close()) FailWrite(errno);
      if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) != 0) {
        FailWrite(errno);
      }
      ForgetTemporary();
      break;
    case Way::kCopyIn:
      CopyIntoTarget();
      break;
    case Way::kDirect:
    case Way::kStream:
      if (!fd_.Close()) FailWrite(errno);
      break;
  }
  done_ = true;
}

// The complete temporary into the file itself, so that its other links see
// the new bytes. Should that fail, the target is damaged and the temporary
// is the only complete copy: it stays, and the message names it.
void OutputFile::CopyIntoTarget() {
  const std::string keep = " (the complete output is in " + Printable(temporary_name()) + ")";
  UniqueFd target(
      ::openat(folder_.get(), name_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (!target.valid()) FailWrite(errno);  // nothing changed yet
  if (::lseek(fd_.get(), 0, SEEK_SET) != 0) FailWrite(errno);
  const auto fail_keeping_temporary = [&](int error) {
    ForgetTemporary();  // kept
    FailWrite(error, keep);
  };
  std::vector<uint8_t> chunk(kBufferBytes);
  while (true) {
    const ssize_t n = ::read(fd_.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !WriteAll(target.get(), chunk.data(), static_cast<size_t>(n))) {
      fail_keeping_temporary(errno);
    }
    if (n == 0) break;
  }
  if (!target.Close()) fail_keeping_temporary(errno);
  fd_.Reset();
  ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  ForgetTemporary();
}

void OutputFile::FailWrite(int error_number, std::string_view also) {
  const std::string message =
      "cannot write " + Printable(path_) + ": " + Reason(error_number) + std::string(also);
  Abandon();
  throw FileError(FileProblem::kWrite, message);
}

void OutputFile::Abandon() noexcept {
  if (done_) return;
  done_ = true;
  buffer_.clear();
  fd_.Reset();
  if (!temporary_.empty()) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  ForgetTemporary();
}

void OutputFile::ForgetTemporary() noexcept {
  if (!temporary_.empty()) UnlistTemporary(temporary_.c_str());
  temporary_.clear();
}

fs::path OutputFile::temporary_name() const {
  if (temporary_.empty()) return {};
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  return folder / temporary_;
}

OutputFile::Way WriteWholeFile(const fs::path& path, std::span<const uint8_t> bytes) {
  OutputFile output(path);
  output.Write(bytes);
  output.Commit();
  return output.way();
}

}  // namespace kn::files
