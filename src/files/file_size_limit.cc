#include "files/file_size_limit.h"

#include <csignal>

namespace kn::files {

void FailWritesBeyondTheSizeLimit() {
#if defined(SIGXFSZ)  // not in the web page's C library
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace kn::files
