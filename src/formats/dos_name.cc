#include "formats/dos_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace kn::formats {

bool SameDosName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return DosUpper(x) == DosUpper(y); });
}

std::optional<DosNameMatch> FindDosName(const std::filesystem::path& folder,
                                        std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::filesystem::path exact = folder / std::string(name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return DosNameMatch{exact, {}};

  std::vector<std::string> matches;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameDosName(entry, name)) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  DosNameMatch match{folder / matches.front(), {}};
  if (matches.size() > 1) match.namesakes = std::move(matches);
  return match;
}

std::string NamesakesNote(const DosNameMatch& match, std::string_view folder) {
  std::string names;
  for (size_t i = 0; i < match.namesakes.size(); ++i) {
    if (i > 0) names += i + 1 == match.namesakes.size() ? " and " : ", ";
    names += match.namesakes[i];
  }
  if (!folder.empty()) names += " in " + std::string(folder);
  return names + " differ only in case; the first is read";
}

}  // namespace kn::formats
