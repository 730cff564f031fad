#include "files/standard_streams.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "files/file_error.h"
#include "files/system_reason.h"

namespace kn::files {

void ReserveStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open returns the lowest free descriptor: this one.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void CloseStandardOutput() {
  // Whether anything is still to be written, before the flush writes it.
  const bool pending = __fpending(stdout) > 0;
  errno = 0;
  std::cout.flush();
  bool failed = std::cout.bad() || std::ferror(stdout) != 0;
  int error = failed ? errno : 0;
  // A write that failed before, while a text larger than the buffer was
  // written, left no reason; a descriptor that takes no writes still says.
  if (failed && error == 0 && ::write(STDOUT_FILENO, "", 0) < 0) error = errno;
  errno = 0;
  if (std::fclose(stdout) != 0) {
    // A closed descriptor that nothing was written to is no loss.
    if (pending || errno != EBADF) {
      failed = true;
      if (error == 0) error = errno;
    }
  }
  if (failed) {
    throw FileError(FileProblem::kWrite, "cannot write standard output: " + Reason(error));
  }
}

}  // namespace kn::files
