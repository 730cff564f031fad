// Where the program reads its six pictures from. In this order: the folder
// --dir names; the current folder when it holds any of the six (so that a
// person's replacements are used, and a folder with some missing still
// gives the program's own error for the missing one); the pictures
// installed with the program, PREFIX/share/kartolin-notes seen from
// PREFIX/bin, so that a moved prefix and a DESTDIR staging find theirs; the
// pictures the build lays beside the program. When none holds a picture,
// the current folder, where the program then reports the first one missing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kn::frontend {

enum class PictureFolderWhy : uint8_t { kDirOption, kCurrent, kInstalled, kBuild, kNoneFound };

struct PictureFolder {
  std::filesystem::path path;
  PictureFolderWhy why = PictureFolderWhy::kNoneFound;
};

// The installed pictures, relative to the folder of the installed program.
inline constexpr std::string_view kInstalledPictures = "../share/kartolin-notes";

// The folder, from the --dir given (if any), the current folder and the
// folder that holds the program (if known). Paths are as given: the
// current folder is ".".
PictureFolder FindPictureFolder(const std::optional<std::filesystem::path>& dir_option,
                                const std::optional<std::filesystem::path>& program_folder);

// Whether `folder` holds a file of any of the six pictures' names, in any
// letter case, as the program's DOS finds them.
bool HoldsAnyPicture(const std::filesystem::path& folder);

// `folder` as a full path, without a "/" or "." at its end, as messages
// and the log name it; as given when there is no current folder.
std::filesystem::path FullFolderPath(const std::filesystem::path& folder);

// The folder of the running program; none where the system does not say.
std::optional<std::filesystem::path> ProgramFolder();

// For the log: "--dir", "current", "installed", "build" or "none".
std::string_view PictureFolderWhyName(PictureFolderWhy why);
// For people: "given with --dir", "the current folder holds pictures", ...
std::string_view PictureFolderWhyText(PictureFolderWhy why);

}  // namespace kn::frontend
