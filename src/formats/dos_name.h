// DOS file names are upper case, and DOS upper-cases only the ASCII letters.
//
// Finding a file by its DOS name in a folder of the host: a program asks
// for "T1.BAX", and the folder may hold it as t1.bax. The name as asked for
// is looked up first, without reading the folder, so that an open in a
// folder of many files costs one lookup. Only when it is not there is the
// folder read for names that differ from it in the case of the letters a
// to z alone; should several do (t1.bax and T1.bax), the byte-wise smallest
// is taken, whatever order the folder lists them in, and all of them are
// named so that the caller can warn. The PC's DOS and the clip utility's
// check both find pictures through here, so they always agree on which
// file a name means.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kn::formats {

constexpr char DosUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string DosUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = DosUpper(c);
  return upper;
}

// Whether the two names are one under DOS: equal but for the case of a to z.
bool SameDosName(std::string_view a, std::string_view b);

struct DosNameMatch {
  std::filesystem::path path;  // folder / the name taken
  // When more than one name of the folder means the name: all of them,
  // byte-wise sorted, the one taken first. Empty otherwise.
  std::vector<std::string> namesakes;
};

// The entry of `folder` (a file of any kind) that `name` means; none when
// no entry does or the folder cannot be read.
std::optional<DosNameMatch> FindDosName(const std::filesystem::path& folder, std::string_view name);

// "t1.BAX and t1.bax differ only in case; the first is read" for a match
// with namesakes; with a folder, "t1.BAX and t1.bax in FOLDER differ ...".
std::string NamesakesNote(const DosNameMatch& match, std::string_view folder = {});

}  // namespace kn::formats
