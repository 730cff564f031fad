// Text from outside the program (file and folder names, values typed on the
// command line) as it may stand in a message of one line: a name with a new
// line, an escape sequence or bytes that are no UTF-8 can neither split the
// message nor reach the terminal as commands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kn::files {

// `text` with every control character (the C0 codes, DEL and, in UTF-8, the
// C1 codes) and every byte that is not part of a valid UTF-8 character as
// \xNN, the way the key list shows a bad entry; everything else, other
// scripts' letters included, as it is. A backslash stays as it is, so that
// text escaped once stays the same when escaped again.
std::string Printable(std::string_view text);

inline std::string Printable(const std::string& text) {
  return Printable(std::string_view(text));
}
inline std::string Printable(const char* text) {
  return Printable(std::string_view(text));
}
inline std::string Printable(const std::filesystem::path& path) {
  return Printable(std::string_view(path.native()));
}

}  // namespace kn::files
