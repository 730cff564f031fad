// The four subcommands of the clip utility. Each raises an Error for bad
// input; the command line reports it.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "kartolin/rect.h"

namespace kn::kartolin {

struct ClipOptions {
  std::filesystem::path image;
  std::optional<Rect> rect;  // the whole image when absent
  std::filesystem::path output;
  bool nearest = false;
};

struct ViewOptions {
  std::filesystem::path picture;
  std::filesystem::path output;
  int scale = 1;
};

inline constexpr int kMaxViewScale = 16;

// Cut the rectangle out of a PNG or PCX and write it as a .BAX file.
void RunClip(const ClipOptions& options);

// Write a .BAX picture as an indexed 16-colour PNG.
void RunView(const ViewOptions& options);

// Print the header and record fields of a .BAX file and the arrays it fits.
void RunInfo(const std::filesystem::path& picture, std::ostream& out);

// Check the six picture files of a folder; one line each. True when all pass.
bool RunCheck(const std::filesystem::path& folder, std::ostream& out);

}  // namespace kn::kartolin
