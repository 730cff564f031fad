// Helpers for the clip utility's tests: running the program, and small
// source files made in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "formats/colour.h"
#include "kartolin/clip/image.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/scratch_dir.h"

namespace kn::kartolin::testing {

using test::BinDir;
using test::CopyShippedPictures;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// Runs the kartolin program with these arguments.
test::ProgramResult RunKartolin(const std::vector<std::string>& args);

// PNGs of the given libpng simplified-API format (PNG_FORMAT_RGB, _RGBA,
// _GRAY ...): `pixels` holds the channels of that format, rows top down.
std::vector<uint8_t> EncodeTestPng(int width, int height, uint32_t format,
                                   std::span<const uint8_t> pixels);
// An 8-bit palette PNG whose palette is the page palette.
std::vector<uint8_t> EncodeIndexedTestPng(const IndexedImage& image);

// An RGB image of the given page colour indices.
RgbImage ToRgb(const IndexedImage& image);

// A picture whose pixels run through the 16 colours in a pattern.
IndexedImage PatternPicture(int width, int height);

}  // namespace kn::kartolin::testing
