#include "frontend/run/messages.h"

#include <cstdio>
#include <new>
#include <string>

#include "files/printable.h"

namespace kn::frontend {
namespace {

// Without memory to escape it: the message's plain ASCII, one byte at a time.
void PrintAsciiOnly(std::string_view message) {
  for (char c : message) std::fputc(c >= ' ' && c < '\x7F' ? c : '?', stderr);
}

}  // namespace

// Through stdio rather than iostreams, which would more than double the
// web page's program for this one line.
void PrintMessage(std::string_view message) {
  std::fprintf(stderr, "%.*s: ", static_cast<int>(kProgramName.size()), kProgramName.data());
  // Whatever a name or a value in it holds, the message stays one line that
  // sends the terminal nothing but text.
  try {
    const std::string line = files::Printable(message);
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (const std::bad_alloc&) {
    PrintAsciiOnly(message);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace kn::frontend
