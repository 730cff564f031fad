// The clip utility's conversion in the web page (page/clip.js), a program of
// its own that the page loads only when a person drops a picture: pixels
// the browser decoded, made into a .BAX file with the checks and the words
// of `kartolin clip PICTURE -o NAME [--nearest]`, line for line as it
// prints them.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kartolin/clip/clip.h"
#include "kartolin/clip/error.h"

namespace {

namespace kk = kn::kartolin;

inline constexpr char kProgramName[] = "kartolin";

// What one conversion made: the file (none when the picture could not be
// made) and the lines kartolin clip prints for it, each ending in '\n'.
struct ClipOutcome {
  std::vector<uint8_t> file;
  std::string words;
};

void Say(ClipOutcome& outcome, const std::string& line) {
  outcome.words += line;
  outcome.words += '\n';
}

}  // namespace

extern "C" {

// `rgba`: `width` x `height` pixels of red, green, blue and alpha in
// `rgba_size` bytes; `source`, the picture's file name; `output`, the .BAX
// file's name, which names its array. The caller frees the outcome.
EMSCRIPTEN_KEEPALIVE ClipOutcome* kn_clip(int width, int height, const uint8_t* rgba, int rgba_size,
                                          const char* source, const char* output, int nearest) {
  auto outcome = std::make_unique<ClipOutcome>();
  try {
    // A picture that cannot be read, as the readers say it, after its name.
    kk::RgbImage image;
    try {
      image = kk::FromRgba(width, height,
                           std::span<const uint8_t>(rgba, static_cast<size_t>(rgba_size)));
    } catch (const kk::FormatError& e) {
      throw kk::FormatError(std::string(source) + ": " + e.what());
    }
    const kk::ColourOptions colours{nearest != 0 ? kk::ColourMatch::kNearest
                                                 : kk::ColourMatch::kExact};
    kk::ClipResult clip = kk::ClipPicture(image, {source, std::nullopt, output, colours});
    outcome->file = std::move(clip.file);
    for (const kk::ClipMessage& message : clip.messages) {
      Say(*outcome, message.warning ? std::string(kProgramName) + ": warning: " + message.text
                                    : message.text);
    }
  } catch (const kk::Error& e) {
    Say(*outcome, std::string(kProgramName) + ": " + e.what());
  } catch (const std::bad_alloc&) {
    Say(*outcome, std::string(kProgramName) + ": out of memory");
  }
  return outcome.release();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* kn_clip_file(const ClipOutcome* outcome) {
  return outcome->file.data();
}

EMSCRIPTEN_KEEPALIVE int kn_clip_size(const ClipOutcome* outcome) {
  return static_cast<int>(outcome->file.size());
}

EMSCRIPTEN_KEEPALIVE const char* kn_clip_words(const ClipOutcome* outcome) {
  return outcome->words.c_str();
}

EMSCRIPTEN_KEEPALIVE void kn_clip_free(ClipOutcome* outcome) {
  delete outcome;
}

}  // extern "C"
