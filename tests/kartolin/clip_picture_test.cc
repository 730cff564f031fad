// The conversion of a picture in memory into a .BAX file, as the web page
// runs it: the same file and the same words as kartolin clip on a PNG of
// the same pixels (colours, transparency), and RGBA pixels as a browser
// decodes them.
#include <gtest/gtest.h>
#include <png.h>

#include <optional>
#include <string>
#include <vector>

#include "kartolin/clip/clip.h"
#include "kartolin/clip/error.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

using testing::EncodeTestPng;
using testing::PatternPicture;
using testing::ReadBytes;
using testing::RunKartolin;
using testing::ScratchDir;
using testing::ToRgb;
using testing::WriteBytes;

// The options of kartolin clip that ask for `colours`.
std::vector<std::string> ColourArgs(const ColourOptions& colours) {
  // Turns the options back into arguments. Exact colours and background 0 are the program's
  // defaults, so they add nothing; nearest on background 1 gives --nearest --background 1.
  std::vector<std::string> args;
  if (colours.match == ColourMatch::kNearest) args.emplace_back("--nearest");
  if (colours.match == ColourMatch::kDither) args.emplace_back("--dither");
  if (colours.background != 0)
    args.insert(args.end(), {"--background", std::to_string(colours.background)});
  return args;
}

// The PNG of an image, with its alpha when it has one.
std::vector<uint8_t> PngOf(const RgbImage& image) {
  // An empty alpha list means that the picture is opaque throughout, so plain RGB loses nothing.
  if (image.alpha.empty())
    return EncodeTestPng(image.width, image.height, PNG_FORMAT_RGB, image.rgb);
  std::vector<uint8_t> rgba;
  // rgb holds three bytes per pixel and alpha one: pixel 31 is made of rgb bytes 93, 94 and 95 and
  // alpha entry 31.
  for (size_t i = 0; i < image.alpha.size(); ++i) {
    rgba.insert(rgba.end(),
                {image.rgb[i * 3], image.rgb[i * 3 + 1], image.rgb[i * 3 + 2], image.alpha[i]});
  }
  return EncodeTestPng(image.width, image.height, PNG_FORMAT_RGBA, rgba);
}

// What the program printed, as the lines of the messages.
std::string Lines(const ClipResult& clip, bool warnings) {
  std::string out;
  // Warnings go to the error stream with a prefix, the rest to standard output without one.
  // Calling this once for either kind splits one message list into the two streams, with the order
  // inside both kept.
  for (const ClipMessage& message : clip.messages) {
    if (message.warning != warnings) continue;
    out += (warnings ? "kartolin: warning: " : "") + message.text + "\n";
  }
  return out;
}

TEST(ClipPictureTest, MakesTheFileAndSaysTheWordsOfKartolinClip) {
  RgbImage odd = ToRgb(PatternPicture(30, 20));
  odd.Set(4, 7, {200, 10, 10});
  odd.Set(5, 7, {1, 2, 3});
  RgbImage see_through = odd;
  // alpha needs one entry per pixel, here 600. With rows of 30 pixels, entry 31 is pixel 1,1.
  see_through.alpha.assign(30 * 20, kOpaque);
  see_through.alpha[0] = 0;
  see_through.alpha[31] = 128;
  const ColourOptions nearest{ColourMatch::kNearest};
  // The rectangle covers x 2..21 and y 3..12, so the strange pixels at 4,7 and 5,7 are inside it
  // and --nearest has work to do. Against GRAPE.BAX's 1,348 bytes, 40x30 takes 4 + 4 * 30 * 5 =
  // 604 and fits, while 200x30 takes 3,004 and brings the warning.
  const struct Case {
    const char* name;
    RgbImage image;
    std::optional<Rect> rect;
    const char* output;  // in the scratch folder
    ColourOptions colours;
    bool warns;  // that the page cannot use it under its name
  } cases[] = {
      {"no picture's name", ToRgb(PatternPicture(13, 5)), std::nullopt, "art.bax", {}, false},
      {"a picture's name, fits",
       ToRgb(PatternPicture(40, 30)),
       std::nullopt,
       "grape.bax",
       {},
       false},
      {"a picture's name, too large",
       ToRgb(PatternPicture(200, 30)),
       std::nullopt,
       "GRAPE.BAX",
       {},
       true},
      {"a rectangle, nearest colours", odd, Rect{2, 3, 20, 10}, "T1.BAX", nearest, false},
      {"nearest colours of none other", ToRgb(PatternPicture(8, 8)), std::nullopt, "x.bax", nearest,
       false},
      {"dithered", odd, std::nullopt, "d.bax", {ColourMatch::kDither}, false},
      {"transparent, on blue",
       see_through,
       std::nullopt,
       "t.bax",
       {ColourMatch::kNearest, 1},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // The program and ClipPicture get the same source and output strings, because messages can
    // quote a path and the texts are compared whole.
    const std::string source = (dir / "source.png").string();
    WriteBytes(source, PngOf(c.image));
    const std::string output = (dir / c.output).string();
    std::vector<std::string> args = {"clip", source, "-o", output};
    if (c.rect) args.insert(args.end(), {"--rect", FormatRect(*c.rect)});
    for (const std::string& arg : ColourArgs(c.colours)) args.push_back(arg);
    const test::ProgramResult program = RunKartolin(args);
    ASSERT_EQ(program.code, 0) << program.err;

    const ClipResult clip = ClipPicture(c.image, {source, c.rect, output, c.colours});
    // The file at output was written by the program; ClipPicture hands its own back in memory.
    EXPECT_EQ(clip.file, ReadBytes(output));
    EXPECT_EQ(Lines(clip, false), program.out);
    EXPECT_EQ(Lines(clip, true), program.err);
    // Checks the table's expectation itself: two empty error texts would match above even where a
    // warning was due.
    EXPECT_EQ(!program.err.empty(), c.warns) << program.err;
  }
}

TEST(ClipPictureTest, RefusesAsKartolinClipRefuses) {
  RgbImage odd = ToRgb(PatternPicture(30, 20));
  odd.Set(4, 7, {200, 10, 10});
  // 25 + 10 = 35 reaches past the 30-pixel width, and 300x100 takes 4 + 4 * 100 * 38 = 15,204
  // bytes, above the largest array's 12,002. The image in the rectangle rows also holds a strange
  // colour, so both sides must agree on which complaint comes first.
  const struct Case {
    const char* name;
    RgbImage image;
    std::optional<Rect> rect;
  } cases[] = {
      {"a colour not on the page", odd, std::nullopt},
      {"a rectangle outside the image", odd, Rect{25, 0, 10, 5}},
      {"an empty rectangle", odd, Rect{0, 0, 0, 5}},
      {"larger than any array", ToRgb(PatternPicture(300, 100)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string source = (dir / "in.png").string();
    WriteBytes(source, EncodeTestPng(c.image.width, c.image.height, PNG_FORMAT_RGB, c.image.rgb));
    const std::string output = (dir / "out.bax").string();
    std::vector<std::string> args = {"clip", source, "-o", output};
    if (c.rect) args.insert(args.end(), {"--rect", FormatRect(*c.rect)});
    const test::ProgramResult program = RunKartolin(args);
    ASSERT_EQ(program.code, 2);
    try {
      ClipPicture(c.image, {source, c.rect, output, {}});
      ADD_FAILURE() << "clipped";
    } catch (const ClipError& e) {
      // The exception carries the bare message; the program adds the prefix and the newline. Full
      // equality also pins the numbers inside the message.
      EXPECT_EQ("kartolin: " + std::string(e.what()) + "\n", program.err);
    }
  }
}

TEST(FromRgbaTest, KeepsTheAlphaWhereSomePixelIsNotOpaque) {
  const std::vector<uint8_t> rgba = {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 128};
  const RgbImage image = FromRgba(3, 1, rgba);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 1);
  // The wholly transparent pixel keeps its colour 1,2,3, and the opaque one still gets an alpha
  // entry, so both lists stay in step.
  EXPECT_EQ(image.rgb, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(image.alpha, (std::vector<uint8_t>{0, 255, 128}));
  // With all pixels opaque the list is left empty, the form PngOf reads as no alpha.
  EXPECT_TRUE(FromRgba(1, 1, std::vector<uint8_t>{1, 2, 3, 255}).alpha.empty());

  EXPECT_THROW(FromRgba(2, 2, rgba), FormatError);  // 12 bytes for 16
  EXPECT_THROW(FromRgba(0, 1, rgba), FormatError);
  EXPECT_THROW(FromRgba(3, -1, rgba), FormatError);
  EXPECT_THROW(FromRgba(kMaxSourceSide + 1, 1, rgba), FormatError);
  EXPECT_THROW(FromRgba(kMaxSourceSide, kMaxSourceSide, rgba), FormatError);  // pixels
}

}  // namespace
}  // namespace kn::kartolin
