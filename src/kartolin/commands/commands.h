// The four subcommands of the clip utility. Each raises an Error, or a
// files::FileError for a file or folder it cannot read or write; the command line
// reports it. What they have to say goes to `out`, warnings to `err`.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "kartolin/clip/page_colours.h"
#include "kartolin/clip/rect.h"

namespace kn::kartolin {

inline constexpr std::string_view kProgramName = "kartolin";

struct ClipOptions {
  std::filesystem::path image;
  std::optional<Rect> rect;  // the whole image when absent
  std::filesystem::path output;
  ColourOptions colours;  // --nearest or --dither, --background
};

struct ViewOptions {
  std::filesystem::path picture;
  std::filesystem::path output;
  int scale = 1;
};

inline constexpr int kMinViewScale = 1;
inline constexpr int kMaxViewScale = 16;

// Cut the rectangle out of a PNG or PCX and write it as a .BAX file; say
// what was written and, for one of the six picture names, whether the page
// can use it (a warning when not: it may be meant for something else).
void RunClip(const ClipOptions& options, std::ostream& out, std::ostream& err);

// Write a .BAX picture as an indexed 16-colour PNG, and say what was written.
void RunView(const ViewOptions& options, std::ostream& out, std::ostream& err);

// Print the header and record fields of a .BAX file and the arrays it fits.
void RunInfo(const std::filesystem::path& picture, std::ostream& out);

// Check the six picture files of a folder; one line each. True when all pass.
bool RunCheck(const std::filesystem::path& folder, std::ostream& out);

}  // namespace kn::kartolin
