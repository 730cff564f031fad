#include "frontend/run/picture_folder.h"

#include <system_error>

#include "formats/dos_name.h"
#include "formats/picture_format.h"

namespace kn::frontend {
namespace {

namespace fs = std::filesystem;

struct WhyNames {
  PictureFolderWhy why;
  std::string_view name;
  std::string_view text;
};
inline constexpr WhyNames kWhyNames[] = {
    {PictureFolderWhy::kDirOption, "--dir", "given with --dir"},
    {PictureFolderWhy::kCurrent, "current", "the current folder holds pictures"},
    {PictureFolderWhy::kInstalled, "installed", "the pictures installed with the program"},
    {PictureFolderWhy::kBuild, "build", "the pictures the build laid beside the program"},
    {PictureFolderWhy::kNoneFound, "none", "no folder holds the pictures"},
};

const WhyNames& NamesOf(PictureFolderWhy why) {
  for (const WhyNames& names : kWhyNames) {
    if (names.why == why) return names;
  }
  return kWhyNames[std::size(kWhyNames) - 1];
}

}  // namespace

bool HoldsAnyPicture(const fs::path& folder) {
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    if (formats::FindDosName(folder, slot.file)) return true;
  }
  return false;
}

PictureFolder FindPictureFolder(const std::optional<fs::path>& dir_option,
                                const std::optional<fs::path>& program_folder) {
  if (dir_option) return {*dir_option, PictureFolderWhy::kDirOption};
  const fs::path current = ".";
  if (HoldsAnyPicture(current)) return {current, PictureFolderWhy::kCurrent};
  if (program_folder) {
    fs::path installed = (*program_folder / kInstalledPictures).lexically_normal();
    if (HoldsAnyPicture(installed)) return {installed, PictureFolderWhy::kInstalled};
    if (HoldsAnyPicture(*program_folder)) return {*program_folder, PictureFolderWhy::kBuild};
  }
  return {current, PictureFolderWhy::kNoneFound};
}

fs::path FullFolderPath(const fs::path& folder) {
  std::error_code ec;
  fs::path full = fs::absolute(folder, ec);
  if (ec) return folder;
  full = full.lexically_normal();
  // "dir/" as "dir"
  return full.has_filename() || !full.has_parent_path() ? full : full.parent_path();
}

std::optional<fs::path> ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !self.is_absolute()) return std::nullopt;
  return self.parent_path();
}

std::string_view PictureFolderWhyName(PictureFolderWhy why) {
  return NamesOf(why).name;
}
std::string_view PictureFolderWhyText(PictureFolderWhy why) {
  return NamesOf(why).text;
}

}  // namespace kn::frontend
