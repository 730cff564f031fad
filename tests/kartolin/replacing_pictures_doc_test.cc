// docs/replacing-pictures.md followed word for word: its shell blocks run in
// order, from a folder laid out as the repository after a build, with the
// picture painted where the text says to paint it; the page shot it names
// must then show the new picture at its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/page_palette.h"
#include "formats/picture_format.h"
#include "kartolin/clip/image.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/commands/png_reader.h"
#include "support/files.h"
#include "support/shell.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

namespace fs = std::filesystem;
using testing::BinDir;
using testing::CopyShippedPictures;
using testing::EncodeIndexedTestPng;
using testing::PatternPicture;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// The text between each "```sh" line and the "```" that ends it.
std::vector<std::string> ShellBlocks(const fs::path& markdown) {
  std::ifstream in(markdown);
  std::vector<std::string> blocks;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside && line == "```sh") {
      inside = true;
      blocks.emplace_back();
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      blocks.back() += line + "\n";
    }
  }
  return blocks;
}

struct ShellResult {
  int exit_code = -1;
  std::string output;
};

ShellResult RunBlock(const fs::path& folder, const std::string& block) {
  const fs::path script = folder.parent_path() / "block.sh";
  const fs::path output = folder.parent_path() / "block.out";
  test::WriteText(script, "set -e\ncd " + test::ShellQuote(folder.string()) + "\n" + block);
  const int code = test::RunShell("sh " + test::ShellQuote(script.string()) + " >" +
                                  test::ShellQuote(output.string()) + " 2>&1");
  return {code, test::ReadText(output)};
}

TEST(ReplacingPicturesDocTest, FollowedWordForWordItPutsTheNewPictureOnThePage) {
  const std::vector<std::string> blocks = ShellBlocks(KN_SOURCE_DIR "/docs/replacing-pictures.md");
  ASSERT_EQ(blocks.size(), 2u) << "the walk-through: set up a folder, then clip, check and run";

  // The repository after `make build`: the programs and pictures in
  // build/bin, the picture sources in assets/pictures.
  ScratchDir scratch;
  const fs::path repo = scratch / "repository";
  fs::create_directories(repo / "build/bin");
  fs::create_directories(repo / "assets/pictures");
  for (const char* program : {"kartolin", "kartolin-notes"}) {
    fs::create_symlink(BinDir() / program, repo / "build/bin" / program);
  }
  CopyShippedPictures(repo / "build/bin");
  fs::copy_file(KN_SOURCE_DIR "/assets/pictures/grape.png", repo / "assets/pictures/grape.png");

  const ShellResult setup = RunBlock(repo, blocks[0]);
  ASSERT_EQ(setup.exit_code, 0) << blocks[0] << setup.output;
  // "Paint over my-grape.png": a new grape of the shipped size.
  ASSERT_TRUE(fs::exists(repo / "my-grape.png"));
  const IndexedImage painted = PatternPicture(48, 54);
  WriteBytes(repo / "my-grape.png", EncodeIndexedTestPng(painted));

  const ShellResult run = RunBlock(repo, blocks[1]);
  ASSERT_EQ(run.exit_code, 0) << blocks[1] << run.output;
  for (const char* line :
       {"wrote my-pictures/GRAPE.BAX: 48\u00D754 pixels, 1,300 bytes\n",
        "GRAPE.BAX fits its array (1,300 of 1,348 bytes) and its place on the page at 54,63\n",
        "GRAPE.BAX: ok (48x54, 1300 of 1348 bytes)\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }

  const RgbImage page = ReadPng(ReadBytes(repo / "my-shots/02-key-wait.png"));
  ASSERT_EQ(page.width, formats::kPageWidth);
  ASSERT_EQ(page.height, formats::kPageHeight);
  int wrong = 0;
  for (int y = 0; y < painted.height; ++y) {
    for (int x = 0; x < painted.width; ++x) {
      if (page.At(54 + x, 63 + y) != formats::kPagePalette[painted.At(x, y)]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the new picture not on the page at 54,63";
}

}  // namespace
}  // namespace kn::kartolin
