// Draws the desktop icon from the grape of the page, GRAPE.BAX, in the
// page's colours: the picture in the middle of a 64-pixel square, the black
// around it (the page's colour 0, reached from the picture's edge)
// transparent, and black within the grape kept. At 64, 128 and 256 pixels
// each pixel of the picture is a square of 1, 2 or 4; at 48, 32 and 16 the
// 64-pixel square is brought down by the share of each pixel it covers. The
// scalable icon is the same 64-pixel square as an SVG, a square a pixel.
//
//   kn_make_icons GRAPE.BAX OUTPUT_DIR NAME
//
// writes OUTPUT_DIR/<N>x<N>/NAME.png and OUTPUT_DIR/scalable/NAME.svg.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/page_palette.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/commands/file_io.h"

namespace {

namespace fs = std::filesystem;
namespace kk = kn::kartolin;

inline constexpr int kSquare = 64;
// Sizes drawn from the square by whole pixels, and by their share.
inline constexpr int kWholeScales[] = {1, 2, 4};
inline constexpr int kSmallSizes[] = {48, 32, 16};
inline constexpr uint8_t kBackground = 0;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Picture {
  int size = 0;  // square
  std::vector<Rgba> pixels;
  explicit Picture(int side) : size(side), pixels(static_cast<size_t>(side) * side) {}
  Rgba& At(int x, int y) { return pixels[static_cast<size_t>(y) * size + x]; }
  const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * size + x]; }
};

// The grape in the middle of the square, the background reached from the
// picture's edge through background pixels (side by side) transparent.
Picture Square(const kk::IndexedImage& grape) {
  const int left = (kSquare - grape.width) / 2;
  const int top = (kSquare - grape.height) / 2;
  std::vector<bool> outside(grape.pixels.size(), false);
  std::vector<std::array<int, 2>> todo;
  auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= grape.width || y >= grape.height) return;
    size_t i = static_cast<size_t>(y) * grape.width + x;
    if (outside[i] || grape.pixels[i] != kBackground) return;
    outside[i] = true;
    todo.push_back({x, y});
  };
  for (int x = 0; x < grape.width; ++x) {
    reach(x, 0);
    reach(x, grape.height - 1);
  }
  for (int y = 0; y < grape.height; ++y) {
    reach(0, y);
    reach(grape.width - 1, y);
  }
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    reach(x + 1, y);
    reach(x - 1, y);
    reach(x, y + 1);
    reach(x, y - 1);
  }
  Picture square(kSquare);
  for (int y = 0; y < grape.height; ++y) {
    for (int x = 0; x < grape.width; ++x) {
      if (outside[static_cast<size_t>(y) * grape.width + x]) continue;
      kn::formats::Rgb8 c = kn::formats::kPagePalette[grape.At(x, y)];
      square.At(left + x, top + y) = {c.r, c.g, c.b, 255};
    }
  }
  return square;
}

Picture Enlarged(const Picture& picture, int scale) {
  Picture out(picture.size * scale);
  for (int y = 0; y < out.size; ++y) {
    for (int x = 0; x < out.size; ++x) out.At(x, y) = picture.At(x / scale, y / scale);
  }
  return out;
}

// Each pixel of the result the mean of the part of `picture` it covers,
// weighted by the share of each pixel covered and by its opacity.
Picture Reduced(const Picture& picture, int size) {
  Picture out(size);
  const double step = static_cast<double>(picture.size) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int sy = static_cast<int>(y * step); sy < picture.size && sy < (y + 1) * step; ++sy) {
        double cover_y = std::min<double>(sy + 1, (y + 1) * step) - std::max<double>(sy, y * step);
        for (int sx = static_cast<int>(x * step); sx < picture.size && sx < (x + 1) * step; ++sx) {
          double cover =
              cover_y * (std::min<double>(sx + 1, (x + 1) * step) - std::max<double>(sx, x * step));
          const Rgba& p = picture.At(sx, sy);
          double alpha = cover * p.a;
          sum[0] += alpha * p.r;
          sum[1] += alpha * p.g;
          sum[2] += alpha * p.b;
          sum[3] += alpha;
        }
      }
      const double area = step * step;
      Rgba& q = out.At(x, y);
      q.a = static_cast<uint8_t>(std::lround(sum[3] / area));
      if (sum[3] > 0) {
        q.r = static_cast<uint8_t>(std::lround(sum[0] / sum[3]));
        q.g = static_cast<uint8_t>(std::lround(sum[1] / sum[3]));
        q.b = static_cast<uint8_t>(std::lround(sum[2] / sum[3]));
      }
    }
  }
  return out;
}

void WritePng(const Picture& picture, const fs::path& path) {
  fs::create_directories(path.parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.size);
  image.height = static_cast<png_uint_32>(picture.size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
  }
}

// One rectangle for each run of pixels of one colour along a row.
void WriteSvg(const Picture& picture, const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  const std::string side = std::to_string(picture.size);
  out << R"(<?xml version="1.0" encoding="UTF-8"?>)"
      << "\n"
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" << side << R"(" height=")" << side
      << R"(" viewBox="0 0 )" << side << " " << side << R"(" shape-rendering="crispEdges">)"
      << "\n";
  for (int y = 0; y < picture.size; ++y) {
    for (int x = 0; x < picture.size;) {
      const Rgba& p = picture.At(x, y);
      int end = x + 1;
      while (end < picture.size && picture.At(end, y).a == p.a && picture.At(end, y).r == p.r &&
             picture.At(end, y).g == p.g && picture.At(end, y).b == p.b) {
        ++end;
      }
      if (p.a != 0) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", p.r, p.g, p.b);
        out << R"(<rect x=")" << x << R"(" y=")" << y << R"(" width=")" << end - x
            << R"(" height="1" fill=")" << colour << "\"/>\n";
      }
      x = end;
    }
  }
  out << "</svg>\n";
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kn_make_icons GRAPE.BAX OUTPUT_DIR NAME\n");
    return 2;
  }
  try {
    const fs::path output = argv[2];
    const std::string name = std::string(argv[3]);
    kk::BsavePicture grape = kk::ReadBsavePicture(kk::ReadPictureFile(argv[1]));
    Picture square = Square(grape.image);
    auto file = [&](int size) {
      return output / (std::to_string(size) + "x" + std::to_string(size)) / (name + ".png");
    };
    for (int scale : kWholeScales) WritePng(Enlarged(square, scale), file(kSquare * scale));
    for (int size : kSmallSizes) WritePng(Reduced(square, size), file(size));
    WriteSvg(square, output / "scalable" / (name + ".svg"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kn_make_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
