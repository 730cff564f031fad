// The six pictures that come with the page: each lies in its place without
// covering text, the frame or another picture, and the grape picture has a
// grape where the animation lifts one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/picture_format.h"
#include "kartolin/clip/bsave_picture.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

using testing::BinDir;
using testing::ReadBytes;

struct Box {
  int x0, y0, x1, y1;  // inclusive
  bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// The pixels every text line of the page covers.
constexpr Box kTextBoxes[] = {
    {192, 32, 511, 47},   {200, 48, 535, 63},   {200, 64, 551, 79},   {200, 96, 375, 111},
    {112, 112, 375, 127}, {112, 128, 367, 143}, {112, 144, 383, 159}, {112, 176, 527, 191},
    {112, 192, 527, 207}, {208, 208, 535, 223}, {208, 224, 527, 239}, {208, 240, 495, 255},
    {264, 272, 503, 287}, {264, 288, 519, 303}, {112, 304, 527, 319}, {112, 320, 527, 335},
    {112, 336, 527, 351}, {112, 352, 287, 367}, {96, 384, 383, 399},  {96, 400, 391, 415},
    {232, 432, 399, 447},
};

// Inside the red frame, whose outline runs along x 1 and 639, y 1 and 479.
constexpr Box kInsideFrame = {2, 2, 638, 478};

BsavePicture Shipped(const formats::PictureSlot& slot) {
  return ReadBsavePicture(ReadBytes(BinDir() / slot.file));
}

Box PageBox(const formats::PictureSlot& slot, const BsavePicture& p) {
  return {slot.put_x, slot.put_y, slot.put_x + p.image.width - 1, slot.put_y + p.image.height - 1};
}

TEST(ShippedPicturesTest, EachFitsItsArrayAndItsRoomOnThePage) {
  std::vector<Box> placed;
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    SCOPED_TRACE(std::string(slot.file));
    const BsavePicture picture = Shipped(slot);
    EXPECT_LE(picture.header.length, slot.capacity_bytes());
    EXPECT_EQ(picture.record_size, picture.header.length);
    const Box box = PageBox(slot, picture);
    EXPECT_GE(box.x0, kInsideFrame.x0);
    EXPECT_GE(box.y0, kInsideFrame.y0);
    EXPECT_LE(box.x1, kInsideFrame.x1);
    EXPECT_LE(box.y1, kInsideFrame.y1);
    for (const Box& text : kTextBoxes) {
      EXPECT_FALSE(box.Meets(text)) << "covers the text at " << text.x0 << "," << text.y0;
    }
    for (const Box& other : placed) EXPECT_FALSE(box.Meets(other)) << "covers another picture";
    placed.push_back(box);
  }
}

const formats::PictureSlot& GrapeSlot() {
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    if (slot.file == "GRAPE.BAX") return slot;
  }
  throw std::logic_error("no GRAPE.BAX");
}

// The block the animation lifts: page byte column 7 (x 56..63), rows 90..101.
constexpr Box kLiftedBlock = {56, 90, 63, 101};

TEST(ShippedPicturesTest, TheLiftedBlockHoldsAWholeGrapeStandingFree) {
  const formats::PictureSlot& slot = GrapeSlot();
  const IndexedImage grape = Shipped(slot).image;
  const auto at = [&](int page_x, int page_y) {
    const int x = page_x - slot.put_x;
    const int y = page_y - slot.put_y;
    return x < 0 || y < 0 || x >= grape.width || y >= grape.height ? 0 : grape.At(x, y);
  };
  int inked = 0;
  for (int y = kLiftedBlock.y0; y <= kLiftedBlock.y1; ++y) {
    for (int x = kLiftedBlock.x0; x <= kLiftedBlock.x1; ++x) inked += at(x, y) != 0;
  }
  EXPECT_GE(inked, 8 * 12 / 2) << "the block should be mostly grape";
  // A round grape leaves the block's corners and its bottom row as background.
  for (int x = kLiftedBlock.x0; x <= kLiftedBlock.x1; ++x) EXPECT_EQ(at(x, kLiftedBlock.y1), 0);
  EXPECT_EQ(at(kLiftedBlock.x0, kLiftedBlock.y0), 0);
  EXPECT_EQ(at(kLiftedBlock.x1, kLiftedBlock.y0), 0);
  // Nothing touches it left or right, and nothing of the picture lies under
  // it in the strip the falling grape wipes.
  for (int y = kLiftedBlock.y0; y <= kLiftedBlock.y1; ++y) {
    EXPECT_EQ(at(kLiftedBlock.x0 - 1, y), 0) << y;
    EXPECT_EQ(at(kLiftedBlock.x1 + 1, y), 0) << y;
  }
  for (int y = kLiftedBlock.y1 + 1; y < slot.put_y + grape.height; ++y) {
    for (int x = kLiftedBlock.x0; x <= kLiftedBlock.x1; ++x)
      EXPECT_EQ(at(x, y), 0) << x << "," << y;
  }
}

TEST(ShippedPicturesTest, TheBackgroundPatchBesideTheGrapeIsBlank) {
  // Page byte column 4 (x 32..39), rows 90..101: left of the picture.
  const formats::PictureSlot& slot = GrapeSlot();
  EXPECT_GT(slot.put_x, 39);
}

}  // namespace
}  // namespace kn::kartolin
