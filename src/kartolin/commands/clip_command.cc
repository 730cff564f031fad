/*
 * Runs the clip command: reads the source, has ClipPicture make the whole file in memory, writes
 * it, then prints the messages. Since writing comes after every step that can reject the source or
 * the rectangle, a failed clip leaves an existing output alone.
 */
#include <string>

#include "files/output_file.h"
#include "files/printable.h"
#include "kartolin/clip/clip.h"
#include "kartolin/clip/error.h"
#include "kartolin/commands/commands.h"
#include "kartolin/commands/file_io.h"
#include "kartolin/commands/output_name.h"
#include "kartolin/commands/source_image.h"

namespace kn::kartolin {

void RunClip(const ClipOptions& options, std::ostream& out, std::ostream& err) {
  const std::string source = files::Printable(options.image);
  // Has to run before the write, which would otherwise replace the source.
  CheckNotTheInput(options.image, options.output);
  RgbImage image;
  try {
    image = ReadSourceImage(ReadSourceFile(options.image));
  } catch (const FormatError& e) {
    // The reader's errors do not know the file, so its name is put in front.
    throw FormatError(source + ": " + e.what());
  }
  const ClipResult clip =
      ClipPicture(image, {source, options.rect, files::Printable(options.output), options.colours});
  const files::OutputFile::Way way = files::WriteWholeFile(options.output, clip.file);

  // Written to standard output, the picture leaves it no room for words.
  std::ostream& say = way == files::OutputFile::Way::kStream ? err : out;
  // Warnings go to err wherever the picture went; other messages follow `say`.
  for (const ClipMessage& message : clip.messages) {
    if (message.warning) {
      err << kProgramName << ": warning: " << message.text << "\n";
    } else {
      say << message.text << "\n";
    }
  }
  WarnOfExtension(options.output, way, ".BAX", "clip writes a BSAVE picture for the page", err);
}

}  // namespace kn::kartolin
