#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "files/file_error.h"
#include "files/printable.h"
#include "files/system_reason.h"

namespace kn::files {
namespace {

[[noreturn]] void Fail(FileProblem problem, const std::filesystem::path& path,
                       std::string_view why) {
  throw FileError(problem, "cannot read " + Printable(path) + ": " + std::string(why));
}

[[noreturn]] void NotAFile(const std::filesystem::path& path, mode_t mode) {
  Fail(FileProblem::kNotAFile, path, "it is " + std::string(KindName(mode)) + ", not a file");
}

}  // namespace

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path)) {
  if (path_.empty()) Fail(FileProblem::kNotFound, path_, "no file name given");
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd_.valid()) {
    const int error = errno;
    // A socket cannot be opened at all: say what it is.
    struct stat st {};
    if (error == ENXIO && ::stat(path_.c_str(), &st) == 0) NotAFile(path_, st.st_mode);
    Fail(ProblemOf(error), path_, Reason(error));
  }
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) Fail(FileProblem::kOpen, path_, Reason(errno));
  if (!S_ISREG(st.st_mode)) NotAFile(path_, st.st_mode);
  size_ = st.st_size;
  // Blocking reads from here on (a regular file does not block anyway).
  const int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd_.get(), F_SETFL, flags & ~O_NONBLOCK);
}

size_t InputFile::Read(std::span<uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd_.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(FileProblem::kOpen, path_, Reason(errno));
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path, const ReadLimit& limit) {
  InputFile file(path);
  const auto too_large = [&] {
    Fail(FileProblem::kTooLarge, path, "it is larger than " + std::string(limit.description));
  };
  if (file.size() < 0 || static_cast<uintmax_t>(file.size()) > limit.max_bytes) too_large();
  // One byte more than the limit tells a file that grew since it was opened.
  std::vector<uint8_t> bytes(static_cast<size_t>(file.size()) + 1);
  size_t length = 0;
  while (true) {
    length += file.Read(std::span(bytes).subspan(length));
    if (length < bytes.size()) break;
    if (length > limit.max_bytes) too_large();
    bytes.resize(std::min(limit.max_bytes + 1, bytes.size() * 2));
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace kn::files
