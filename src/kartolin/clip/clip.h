// A picture in memory made into a .BAX file, with the checks and the words
// of kartolin clip: the rectangle lies inside the image, no picture array
// is too small for it nor the page, each pixel is one of the page's colours
// (or is moved to the nearest or dithered, when asked; a transparent one
// shows the background), and for a file named as one of the six pictures,
// whether the page can use it. Neither files nor libpng:
// the web page runs it on a picture the browser decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kartolin/clip/image.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/clip/rect.h"

namespace kn::kartolin {

struct ClipRequest {
  std::string source;        // the picture's name, put before a colour error
  std::optional<Rect> rect;  // the whole image when absent
  std::string output;        // the file's name as the words show it; its last part names the array
  ColourOptions colours;     // exact, nearest or dithered; the background
};

// One line of what the clip has to say: a report, or a warning (that the
// page cannot use the file under its name: it may be meant for something
// else), which the command line puts after "kartolin: warning: ".
struct ClipMessage {
  bool warning = false;
  std::string text;
  friend bool operator==(const ClipMessage&, const ClipMessage&) = default;
};

struct ClipResult {
  std::vector<uint8_t> file;          // the .BAX file's bytes
  std::vector<ClipMessage> messages;  // in order, for once the file is written
};

// A ClipError when the picture cannot be made, naming the source for a
// pixel of another colour.
ClipResult ClipPicture(const RgbImage& image, const ClipRequest& request);

// The image of width x height pixels of 4 bytes, red, green, blue and
// alpha, as a browser decodes a picture and the PNG reader reads one, the
// opacity kept only where some pixel is not opaque. A FormatError for a
// size of no pixels, beyond the readers' limits, or more than the bytes
// hold.
RgbImage FromRgba(int width, int height, std::span<const uint8_t> rgba);

}  // namespace kn::kartolin
