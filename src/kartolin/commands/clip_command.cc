#include <string>

#include "files/output_file.h"
#include "kartolin/clip/clip.h"
#include "kartolin/clip/error.h"
#include "kartolin/commands/commands.h"
#include "kartolin/commands/file_io.h"
#include "kartolin/commands/source_image.h"

namespace kn::kartolin {

void RunClip(const ClipOptions& options, std::ostream& out, std::ostream& err) {
  const std::string source = options.image.string();
  RgbImage image;
  try {
    image = ReadSourceImage(ReadSourceFile(options.image));
  } catch (const FormatError& e) {
    throw FormatError(source + ": " + e.what());
  }
  const ClipResult clip =
      ClipPicture(image, {source, options.rect, options.output.string(), options.colours});
  const files::OutputFile::Way way = files::WriteWholeFile(options.output, clip.file);

  // Written to standard output, the picture leaves it no room for words.
  std::ostream& say = way == files::OutputFile::Way::kStream ? err : out;
  for (const ClipMessage& message : clip.messages) {
    if (message.warning) {
      err << kProgramName << ": warning: " << message.text << "\n";
    } else {
      say << message.text << "\n";
    }
  }
}

}  // namespace kn::kartolin
