// Writing a file that the user named, so that a failed or interrupted run
// never leaves a broken file and never replaces what is not a regular file.
//
// How the bytes reach the name depends on what the name is when opened
// (symbolic links are followed to the name they end in):
//   - a new name or a regular file the user may write: the bytes go to a
//     temporary file beside it, which Commit renames over the name (a file
//     the user may not write is refused). A replaced file keeps its
//     mode, and its owner and group where the user may set them. A file
//     with more than one hard link is kept instead: Commit copies the
//     complete temporary into it, so that every link sees the new bytes.
//   - the file this process has as standard output or standard error (such
//     as /dev/stdout): written through that stream, which keeps its
//     position and append mode.
//   - a device or a FIFO: written directly and never replaced. A FIFO that
//     no process reads is an error at once (kNoReader), not a wait.
//   - a folder or a socket: refused.
// Until Commit the output can be abandoned (the destructor does so): the
// temporary is removed and the name is as it was. Bytes written directly to
// a device or stream cannot be taken back.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/unique_fd.h"

namespace kn::files {

class OutputFile {
 public:
  enum class Way : uint8_t {
    kReplace,  // temporary renamed over the name
    kCopyIn,   // temporary copied into a file with several links
    kDirect,   // a device or FIFO, written as it is
    kStream,   // this process's standard output or error
  };

  // Opens the output; a FileError (kNotFound, kNoPermission, kNotAFile,
  // kNoReader, kOpen) naming the path when it cannot be written.
  explicit OutputFile(std::filesystem::path path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffered; a FileError (kWrite) naming the path when a write fails, after
  // which the output is abandoned. Ignored after Commit or Abandon.
  void Write(std::span<const uint8_t> bytes);
  void Write(std::string_view text);

  // Puts the complete output in place; a FileError (kWrite) naming the path
  // and the reason if it cannot, and the name is then as it was (for kCopyIn
  // the message also names the temporary that keeps the complete output).
  void Commit();
  // Removes the temporary, if any; the name keeps what it had.
  void Abandon() noexcept;

  // The name an output of `path` writes: symbolic links followed to the
  // name they end in. A FileError when a link cannot be read or they loop.
  static std::filesystem::path TargetOf(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }
  Way way() const { return way_; }
  // The temporary being written, beside the target (empty when none).
  // While there is one it is also listed for a signal handler
  // (files/temporaries.h).
  std::filesystem::path temporary_name() const;

 private:
  void OpenTemporaryBeside(const std::filesystem::path& target, const struct stat* existing);
  void OpenDirect(const struct stat& st);
  void Flush();
  void CopyIntoTarget();
  [[noreturn]] void FailWrite(int error_number, std::string_view also = "");
  // Takes the temporary off the signal handler's list and drops its name;
  // the file itself is left as it is.
  void ForgetTemporary() noexcept;

  std::filesystem::path path_;    // as given
  std::filesystem::path target_;  // the name the links end in
  UniqueFd folder_;               // the target's folder, while there is a temporary in it
  std::string name_;              // the target's name in it
  std::string temporary_;         // the temporary's name in it
  Way way_ = Way::kReplace;
  UniqueFd fd_;
  std::vector<uint8_t> buffer_;
  bool done_ = false;
};

// The whole of `bytes` as the output `path`, committed; a FileError as
// OutputFile. The way it went (kStream: through this process's standard
// output or error).
OutputFile::Way WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace kn::files
