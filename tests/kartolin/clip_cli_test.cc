// The kartolin program as a user runs it: clip, view and info, and the
// refusal of bad input.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "formats/page_palette.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/commands/png_reader.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

namespace fs = std::filesystem;
using testing::EncodeIndexedTestPng;
using testing::EncodeTestPng;
using testing::PatternPicture;
using testing::ReadBytes;
using testing::RunKartolin;
using testing::ScratchDir;
using testing::ToRgb;
using testing::WriteBytes;

TEST(ClipCliTest, PngToBaxToPngKeepsEveryPixel) {
  ScratchDir dir;
  const IndexedImage picture = PatternPicture(13, 5);
  WriteBytes(dir / "art.png", EncodeIndexedTestPng(picture));

  ASSERT_EQ(
      RunKartolin({"clip", (dir / "art.png").string(), "-o", (dir / "ART.BAX").string()}).code, 0);
  const BsavePicture bax = ReadBsavePicture(ReadBytes(dir / "ART.BAX"));
  EXPECT_EQ(bax.image, picture);
  EXPECT_EQ(bax.header.segment, kStoredSegment);
  EXPECT_EQ(bax.header.offset, 0);  // not one of the six names
  EXPECT_EQ(bax.header.length, 4 + 4 * 5 * 2);

  ASSERT_EQ(
      RunKartolin({"view", (dir / "ART.BAX").string(), "-o", (dir / "back.png").string()}).code, 0);
  EXPECT_EQ(ReadPng(ReadBytes(dir / "back.png")).rgb, ToRgb(picture).rgb);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"ART.BAX", "art.png", "back.png"}));
}

TEST(ClipCliTest, ThirteenByTwoGivesTheTwentyByteRecord) {
  ScratchDir dir;
  IndexedImage picture(13, 2);
  for (int x = 0; x < 13; ++x) {
    picture.Set(x, 0, static_cast<uint8_t>(x));
    picture.Set(x, 1, 15);
  }
  WriteBytes(dir / "a.png", EncodeIndexedTestPng(picture));
  ASSERT_EQ(
      RunKartolin({"clip", (dir / "a.png").string(), "-o", (dir / "grape.bax").string()}).code, 0);
  const std::vector<uint8_t> expected = {
      0xFD, 0x00, 0x10, 0xF4, 0x74, 20,   0,                 // header: GRAPE's offset 74F4h
      0x0D, 0x00, 0x02, 0x00, 0x55, 0x50, 0x33, 0x30, 0x0F,  //
      0x08, 0x00, 0xF8, 0xFF, 0xF8, 0xFF, 0xF8, 0xFF, 0xF8, 0xFF, 0xF8};
  EXPECT_EQ(ReadBytes(dir / "grape.bax"), expected);
}

TEST(ClipCliTest, RectCutsFromTheImageAndViewScales) {
  ScratchDir dir;
  const IndexedImage source = PatternPicture(20, 10);
  WriteBytes(dir / "src.png", EncodeIndexedTestPng(source));
  ASSERT_EQ(RunKartolin({"clip", (dir / "src.png").string(), "--rect", "3,2,9,4", "-o",
                         (dir / "P.BAX").string()})
                .code,
            0);
  const IndexedImage clipped = ReadBsavePicture(ReadBytes(dir / "P.BAX")).image;
  ASSERT_EQ(clipped.width, 9);
  ASSERT_EQ(clipped.height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 9; ++x) EXPECT_EQ(clipped.At(x, y), source.At(3 + x, 2 + y));
  }

  const auto view = RunKartolin(
      {"view", (dir / "P.BAX").string(), "-o", (dir / "big.png").string(), "--scale", "3"});
  ASSERT_EQ(view.code, 0);
  EXPECT_EQ(view.out, "wrote " + (dir / "big.png").string() + ": 27\u00D712 pixels, " +
                          std::to_string(fs::file_size(dir / "big.png")) + " bytes\n");
  const RgbImage big = ReadPng(ReadBytes(dir / "big.png"));
  ASSERT_EQ(big.width, 27);
  ASSERT_EQ(big.height, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 27; ++x)
      EXPECT_EQ(big.At(x, y), formats::kPagePalette[clipped.At(x / 3, y / 3)]);
  }
}

// A 16-colour PCX of 8x1: colours 0..7, each plane line one byte, raw runs.
std::vector<uint8_t> EightPixelPcx() {
  std::vector<uint8_t> pcx(128, 0);
  pcx[0] = 0x0A;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 1;
  pcx[8] = 7;  // xmax
  for (int i = 0; i < 16; ++i) {
    pcx[16 + 3 * i] = formats::kPagePalette[i].r;
    pcx[17 + 3 * i] = formats::kPagePalette[i].g;
    pcx[18 + 3 * i] = formats::kPagePalette[i].b;
  }
  pcx[65] = 4;
  pcx[66] = 2;
  // planes 0..2 of colours 0..7: 55h, 33h, 0Fh; plane 3 empty; one padding byte each.
  pcx.insert(pcx.end(), {0x55, 0x00, 0x33, 0x00, 0x0F, 0x00, 0xC2, 0x00});
  return pcx;
}

TEST(ClipCliTest, ClipsAPcx) {
  ScratchDir dir;
  WriteBytes(dir / "art.pcx", EightPixelPcx());
  ASSERT_EQ(RunKartolin({"clip", (dir / "art.pcx").string(), "-o", (dir / "T.BAX").string()}).code,
            0);
  const IndexedImage picture = ReadBsavePicture(ReadBytes(dir / "T.BAX")).image;
  ASSERT_EQ(picture.width, 8);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(picture.At(x, 0), x);
}

TEST(ClipCliTest, StrangeColourIsAnErrorUnlessNearestIsAsked) {
  ScratchDir dir;
  RgbImage image = ToRgb(PatternPicture(6, 3));
  image.Set(4, 1, {200, 10, 20});
  WriteBytes(dir / "photo.png", EncodeTestPng(6, 3, PNG_FORMAT_RGB, image.rgb));

  const auto exact =
      RunKartolin({"clip", (dir / "photo.png").string(), "-o", (dir / "P.BAX").string()});
  EXPECT_EQ(exact.code, 2);
  EXPECT_NE(exact.err.find("kartolin: "), std::string::npos);
  EXPECT_NE(exact.err.find("pixel 4,1 has colour #C80A14"), std::string::npos) << exact.err;
  EXPECT_FALSE(fs::exists(dir / "P.BAX"));

  const auto nearest = RunKartolin(
      {"clip", (dir / "photo.png").string(), "-o", (dir / "P.BAX").string(), "--nearest"});
  ASSERT_EQ(nearest.code, 0) << nearest.err;
  const IndexedImage picture = ReadBsavePicture(ReadBytes(dir / "P.BAX")).image;
  EXPECT_EQ(picture.At(4, 1), 4);  // red
  EXPECT_EQ(picture.At(3, 1), PatternPicture(6, 3).At(3, 1));
}

TEST(ClipCliTest, NearestSaysHowManyPixelsItChangedAndHowFar) {
  ScratchDir dir;
  RgbImage image = ToRgb(PatternPicture(6, 3));
  image.Set(4, 1, {200, 10, 20});  // red (AA0000) is 30, 10, 20 away: 37.4
  image.Set(0, 2, {1, 2, 250});    // blue (0000AA) is 1, 2, 80 away: 80.0
  WriteBytes(dir / "photo.png", EncodeTestPng(6, 3, PNG_FORMAT_RGB, image.rgb));
  WriteBytes(dir / "plain.png", EncodeIndexedTestPng(PatternPicture(6, 3)));
  const struct {
    const char* source;
    const char* says;
  } cases[] = {
      {"photo.png",
       "--nearest changed 2 pixels to the nearest page colour; the largest colour distance was "
       "80.0 (RGB, 0 to 255 a channel)\n"},
      {"plain.png", "--nearest: every pixel was a page colour already\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto result = RunKartolin(
        {"clip", (dir / c.source).string(), "-o", (dir / "P.BAX").string(), "--nearest"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(c.says)) << result.out;
  }
}

// A person's own picture: transparent pixels become black or the
// --background colour, a photograph's colours come through --dither, and
// the options are checked.
TEST(ClipCliTest, TransparencyBackgroundAndDither) {
  ScratchDir dir;
  // 4x2 RGBA: white, transparent, half-transparent white, mid grey; then
  // a row of mid grey.
  const std::vector<uint8_t> rgba = {255, 255, 255, 255, 9,   9,   9,   0,   255, 255, 255,
                                     128, 128, 128, 128, 255, 128, 128, 128, 255, 128, 128,
                                     128, 255, 128, 128, 128, 255, 128, 128, 128, 255};
  WriteBytes(dir / "icon.png", EncodeTestPng(4, 2, PNG_FORMAT_RGBA, rgba));
  const struct {
    std::vector<std::string> options;
    std::vector<uint8_t> first_row;
    const char* says;  // the first line
  } cases[] = {
      // Mid grey is 42 from light grey on each channel: 72.7.
      {{"--nearest"},
       {15, 0, 7, 7},
       "--nearest changed 6 pixels to the nearest page colour; the largest colour distance was "
       "72.7 (RGB, 0 to 255 a channel)\n"},
      // Half white over blue, (128,128,213): light grey still, 73.3 away.
      {{"--nearest", "--background", "1"},
       {15, 1, 7, 7},
       "--nearest changed 6 pixels to the nearest page colour; the largest colour distance was "
       "73.3 (RGB, 0 to 255 a channel)\n"},
      // Light grey for the first grey, and dark grey for the next, which
      // has taken on part of the first one's difference.
      {{"--dither"},
       {15, 0, 7, 8},
       "--dither changed 6 pixels to page colours, spreading the difference to their neighbours; "
       "the largest colour distance was 74.5 (RGB, 0 to 255 a channel)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> args = {"clip", (dir / "icon.png").string(), "-o",
                                     (dir / "I.BAX").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto result = RunKartolin(args);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(c.says)) << result.out;
    EXPECT_NE(result.out.find("\n2 pixels were transparent, wholly or partly: page colour "),
              std::string::npos)
        << result.out;
    const IndexedImage picture = ReadBsavePicture(ReadBytes(dir / "I.BAX")).image;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.At(x, 0), c.first_row[x]) << x;
  }
  const struct {
    std::vector<std::string> options;
    const char* message;
  } refused[] = {
      {{"--nearest", "--dither"}, "--nearest excludes --dither"},
      {{"--nearest", "--background", "16"}, "--background must be a page colour, 0 to 15"},
      {{"--nearest", "--background", "-1"}, "--background"},
      {{},
       "pixel 2,0 is partly transparent (alpha 128); laid over the background it has colour "
       "#808080, which is not one of the 16 page colours (--nearest or --dither maps it)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    std::vector<std::string> args = {"clip", (dir / "icon.png").string(), "-o",
                                     (dir / "NO.BAX").string()};
    args.insert(args.end(), r.options.begin(), r.options.end());
    const auto result = RunKartolin(args);
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "NO.BAX"));
  }
}

// The --rect a too large picture is told would fit does.
TEST(ClipCliTest, TheSuggestedRectFits) {
  ScratchDir dir;
  WriteBytes(dir / "big.png", EncodeIndexedTestPng(PatternPicture(120, 90)));
  for (const char* name : {"LOGO.BAX", "GRAPE.BAX", "OWORD.BAX", "ANY.BAX"}) {
    SCOPED_TRACE(name);
    const auto result =
        RunKartolin({"clip", (dir / "big.png").string(), "-o", (dir / name).string()});
    const std::smatch none;
    std::smatch found;
    const std::regex suggestion("--rect ([0-9,]+) would fit");
    if (!std::regex_search(result.err, found, suggestion)) {
      EXPECT_EQ(result.code, 0);
      EXPECT_EQ(result.err, "");
      continue;
    }
    const auto again = RunKartolin({"clip", (dir / "big.png").string(), "-o", (dir / name).string(),
                                    "--rect", found[1].str()});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "") << "after --rect " << found[1].str();
  }
}

// What clip says it wrote, and, under one of the six names, whether the
// page can use the file there: a warning, not an error, when it cannot.
TEST(ClipCliTest, SaysWhatItWroteAndWhetherThePageCanUseIt) {
  const struct {
    const char* name;
    int width;
    int height;
    const char* out;  // after "wrote DIR/"
    const char* err;
  } cases[] = {
      {"GRAPE.BAX", 48, 54,
       "GRAPE.BAX: 48\u00D754 pixels, 1,300 bytes\n"
       "GRAPE.BAX fits its array (1,300 of 1,348 bytes) and its place on the page at 54,63\n",
       ""},
      // 4 + 4 * 56 * 7 bytes: more than GRAPE.BAX's array, less than LOGO.BAX's.
      {"grape.bax", 56, 56, "grape.bax: 56\u00D756 pixels, 1,572 bytes\n",
       "kartolin: warning: the page cannot use this as GRAPE.BAX: a 56x56 picture is 224 bytes "
       "too large for its array (its record takes 1,572 of 1,348); --rect 0,0,56,48 would fit\n"},
      {"211.BAX", 211, 4, "211.BAX: 211\u00D74 pixels, 436 bytes\n",
       "kartolin: warning: the page cannot use this as 211.BAX: a 211x4 picture is 1 pixel too "
       "wide for its place on the page at 430,352; --rect 0,0,210,4 would fit\n"},
      {"ART.BAX", 640, 1, "ART.BAX: 640\u00D71 pixels, 324 bytes\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteBytes(dir / "art.png", EncodeIndexedTestPng(PatternPicture(c.width, c.height)));
    const auto result =
        RunKartolin({"clip", (dir / "art.png").string(), "-o", (dir / c.name).string()});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "wrote " + (dir / "").string() + c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ReadBsavePicture(ReadBytes(dir / c.name)).image, PatternPicture(c.width, c.height));
  }
}

TEST(ClipCliTest, InfoShowsTheFieldsAndTheArraysThatFit) {
  ScratchDir dir;
  WriteBytes(dir / "g.png", EncodeIndexedTestPng(PatternPicture(48, 54)));
  ASSERT_EQ(
      RunKartolin({"clip", (dir / "g.png").string(), "-o", (dir / "GRAPE.BAX").string()}).code, 0);
  const auto info = RunKartolin({"info", (dir / "GRAPE.BAX").string()});
  ASSERT_EQ(info.code, 0) << info.err;
  for (const char* line :
       {"identifier:     FDh\n", "stored segment: 1000h\n", "stored offset:  74F4h\n",
        "length:         1300 bytes\n", "width:          48\n", "height:         54\n",
        "record size:    1300 bytes\n", "GRAPE.BAX (1348 bytes, at 54,63)"}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  // 1300 bytes: too many for OWORD.BAX's 1134.
  EXPECT_EQ(info.out.find("OWORD.BAX"), std::string::npos) << info.out;
}

TEST(ClipCliTest, HelpAndVersion) {
  const auto help = RunKartolin({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"clip", "view", "info", "check", "help", "--version"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
  EXPECT_EQ(RunKartolin({"clip", "--help"}).code, 0);
  EXPECT_EQ(RunKartolin({"help"}).out, help.out);

  // help COMMAND: the same text as COMMAND --help.
  for (const char* command : {"clip", "view", "info", "check"}) {
    SCOPED_TRACE(command);
    const auto topic = RunKartolin({"help", command});
    EXPECT_EQ(topic.code, 0);
    EXPECT_NE(topic.out.find(std::string("Usage: kartolin ") + command), std::string::npos)
        << topic.out;
    EXPECT_EQ(topic.out, RunKartolin({command, "--help"}).out);
  }
  const auto unknown = RunKartolin({"help", "paint"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err,
            "kartolin: no command \"paint\": the commands are clip, view, info, check and help\n");

  const auto version = RunKartolin({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("kartolin \\d+\\.\\d+\\.\\d+\ncommit .+\n"
                                                       "built with (GCC|clang) [0-9][^\n]*\n"
                                                       "running with libpng \\d+\\.\\d+\\.\\d+\n")))
      << version.out;
}

struct BadInput {
  const char* name;
  std::vector<std::string> args;  // {dir} stands for the scratch folder
  const char* message;
};

std::vector<std::string> Expand(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> out;
  for (std::string arg : args) {
    if (const size_t at = arg.find("{dir}"); at != std::string::npos) {
      arg.replace(at, 5, dir.string());
    }
    out.push_back(arg);
  }
  return out;
}

TEST(ClipCliTest, BadInputIsOneLineExitTwoAndNoOutput) {
  ScratchDir dir;
  const std::vector<uint8_t> png = EncodeIndexedTestPng(PatternPicture(40, 30));
  WriteBytes(dir / "good.png", png);
  WriteBytes(dir / "cut.png", std::span(png).first(png.size() / 2));
  WriteBytes(dir / "wide.png", EncodeIndexedTestPng(IndexedImage(641, 1)));
  WriteBytes(dir / "tall.png", EncodeIndexedTestPng(IndexedImage(200, 480)));
  std::vector<uint8_t> pcx = EightPixelPcx();
  pcx.resize(pcx.size() - 3);
  WriteBytes(dir / "cut.pcx", pcx);
  WriteBytes(dir / "notes.txt", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  std::vector<uint8_t> bax = WriteBsavePicture(PatternPicture(8, 8), kStoredSegment, 0);
  WriteBytes(dir / "cut.bax", std::span(bax).first(bax.size() - 1));
  bax[0] = 0xFE;
  WriteBytes(dir / "fe.bax", bax);
  const std::vector<std::string> inputs = dir.Entries();

  const std::vector<BadInput> table = {
      {"truncated PNG", {"clip", "{dir}/cut.png", "-o", "{dir}/OUT"}, "damaged PNG"},
      {"truncated PCX", {"clip", "{dir}/cut.pcx", "-o", "{dir}/OUT"}, "damaged PCX"},
      {"not a picture", {"clip", "{dir}/notes.txt", "-o", "{dir}/OUT"}, "neither a PNG nor a PCX"},
      {"missing source", {"clip", "{dir}/none.png", "-o", "{dir}/OUT"}, "cannot read"},
      {"rect outside",
       {"clip", "{dir}/good.png", "--rect", "30,20,11,5", "-o", "{dir}/OUT"},
       "30,20,11,5 reaches outside the 40x30 image"},
      {"zero width",
       {"clip", "{dir}/good.png", "--rect", "0,0,0,5", "-o", "{dir}/OUT"},
       "is empty"},
      {"zero height",
       {"clip", "{dir}/good.png", "--rect", "0,0,5,0", "-o", "{dir}/OUT"},
       "is empty"},
      {"rect not four numbers",
       {"clip", "{dir}/good.png", "--rect", "1,2,3", "-o", "{dir}/OUT"},
       "--rect wants X,Y,W,H"},
      {"negative rect",
       {"clip", "{dir}/good.png", "--rect", "-1,0,3,3", "-o", "{dir}/OUT"},
       "--rect wants X,Y,W,H"},
      {"wider than the page",
       {"clip", "{dir}/wide.png", "-o", "{dir}/OUT"},
       "a 641x1 picture is 1 pixel too wide for the page; --rect 0,0,640,1 would fit"},
      {"record over every array",
       {"clip", "{dir}/tall.png", "-o", "{dir}/OUT"},
       "a 200x480 picture is 36,002 bytes too large for the largest array (its record takes "
       "48,004 of 12,002); --rect 0,0,200,119 would fit"},
      {"unwritable output", {"clip", "{dir}/good.png", "-o", "{dir}/no/such/OUT"}, "cannot write"},
      {"view of a non-BSAVE", {"view", "{dir}/fe.bax", "-o", "{dir}/OUT"}, "identifier FEh"},
      {"view scale 0",
       {"view", "{dir}/cut.bax", "-o", "{dir}/OUT", "--scale", "0"},
       "--scale must be 1 to 16"},
      {"info of a cut file", {"info", "{dir}/cut.bax"}, "truncated"},
      {"unknown subcommand", {"paint", "x"}, "unknown subcommand \"paint\""},
      {"no output named", {"clip", "{dir}/good.png"}, "--output is required"},
      {"check of no folder", {"check", "{dir}/nowhere"}, "cannot read the folder"},
  };
  for (const BadInput& row : table) {
    SCOPED_TRACE(row.name);
    const auto result = RunKartolin(Expand(row.args, dir.path()));
    EXPECT_EQ(result.code, 2);
    EXPECT_TRUE(result.err.starts_with("kartolin: ")) << result.err;
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(dir.Entries(), inputs);  // no output and no temporary left behind
  }
}

TEST(ClipCliTest, FailedClipLeavesAnExistingOutputAlone) {
  ScratchDir dir;
  WriteBytes(dir / "cut.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  const std::vector<uint8_t> old = {1, 2, 3};
  WriteBytes(dir / "OLD.BAX", old);
  EXPECT_EQ(
      RunKartolin({"clip", (dir / "cut.png").string(), "-o", (dir / "OLD.BAX").string()}).code, 2);
  EXPECT_EQ(ReadBytes(dir / "OLD.BAX"), old);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"OLD.BAX", "cut.png"}));
}

}  // namespace
}  // namespace kn::kartolin
