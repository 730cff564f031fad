// Writes the fuzzers' seed corpora: valid files and their near misses.
//   kn_fuzz_seeds BIN_DIR PNG_SOURCES OUT_DIR
// BIN_DIR holds the six .BAX pictures the build made, PNG_SOURCES their PNG
// sources; OUT_DIR receives one folder per fuzzer and the dictionaries.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "files/output_file.h"
#include "formats/page_palette.h"
#include "formats/picture_format.h"
#include "frontend/keys/pc_keys.h"
#include "kartolin/clip/image.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/commands/file_io.h"
#include "kartolin/commands/png_reader.h"
#include "kartolin/commands/png_writer.h"

namespace kn::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using formats::PictureSlot;
using kartolin::IndexedImage;

void Write(const fs::path& path, const Bytes& bytes) {
  files::WriteWholeFile(path, bytes);
}

void WriteText(const fs::path& path, std::string_view text) {
  Write(path, Bytes(text.begin(), text.end()));
}

void PutWord(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

IndexedImage Pattern(int width, int height) {
  IndexedImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Set(x, y, static_cast<uint8_t>((x * 5 + y * 3) % 16));
  }
  return image;
}

// --- BSAVE pictures -------------------------------------------------------

// A .BAX file of a record W x H with patterned rows, L = the record's size
// (or `length` when given).
Bytes BsaveFile(int16_t width, int16_t height, int64_t length = -1) {
  const int64_t record = formats::ImageRecordSize(width < 0 ? 0 : width, height < 0 ? 0 : height);
  const size_t data =
      static_cast<size_t>(std::max<int64_t>(record, formats::kImageRecordHeaderSize));
  Bytes file(formats::kBsaveHeaderSize + data);
  file[0] = formats::kBsaveIdentifier;
  PutWord(file, formats::kBsaveSegmentField, 0x1000);
  PutWord(file, formats::kBsaveLengthField, static_cast<uint16_t>(length < 0 ? data : length));
  PutWord(file, formats::kBsaveHeaderSize, static_cast<uint16_t>(width));
  PutWord(file, formats::kBsaveHeaderSize + 2, static_cast<uint16_t>(height));
  for (size_t i = formats::kBsaveHeaderSize + formats::kImageRecordHeaderSize; i < file.size();
       ++i) {
    file[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  return file;
}

// Each shipped picture and the ways it can be wrong.
void WritePictureSeeds(const fs::path& bin_dir, const fs::path& out) {
  fs::create_directories(out);
  Write(out / "empty", {});
  for (const PictureSlot& slot : formats::kPictureSlots) {
    const std::string name(slot.file.substr(0, slot.file.find('.')));
    const Bytes file = kartolin::ReadPictureFile(bin_dir / std::string(slot.file));
    const auto variant = [&](std::string_view what, const Bytes& bytes) {
      Write(out / (name + "-" + std::string(what)), bytes);
    };
    variant("valid", file);
    variant("6-bytes", Bytes(file.begin(), file.begin() + 6));
    variant("header-only", Bytes(file.begin(), file.begin() + formats::kBsaveHeaderSize));
    Bytes fe = file;
    fe[0] = 0xFE;
    variant("identifier-FE", fe);
    variant("one-byte-short", Bytes(file.begin(), file.end() - 1));
    Bytes over = file;
    const auto beyond = static_cast<uint16_t>(slot.capacity_bytes() + 2);
    PutWord(over, formats::kBsaveLengthField, beyond);
    over.resize(formats::kBsaveHeaderSize + beyond, 0x5A);
    variant("beyond-array", over);
    const size_t width_at = formats::kBsaveHeaderSize;
    const size_t height_at = width_at + 2;
    for (auto [what, at, value] :
         {std::tuple<const char*, size_t, int>{"w0", width_at, 0},
          {"h0", height_at, 0},
          {"w-1", width_at, -1},
          {"h-300", height_at, -300},
          {"too-wide", width_at, formats::kPageWidth - slot.put_x + 1},
          {"too-tall", height_at, formats::kPageHeight - slot.put_y + 1}}) {
      Bytes bad = file;
      PutWord(bad, at, static_cast<uint16_t>(value));
      variant(what, bad);
    }
    // Records that end exactly at the page's right and bottom edges.
    const auto right = static_cast<int16_t>(formats::kPageWidth - slot.put_x);
    const auto bottom = static_cast<int16_t>(formats::kPageHeight - slot.put_y);
    if (formats::ImageRecordSize(right, 1) <= slot.capacity_bytes())
      variant("right-edge", BsaveFile(right, 1));
    if (formats::ImageRecordSize(1, bottom) <= slot.capacity_bytes())
      variant("bottom-edge", BsaveFile(1, bottom));
    // A record that fills its array, and one a row longer than the array,
    // with L within the array; the narrowest such that fit the page.
    for (int row_bytes = 1; 8 * row_bytes <= right; ++row_bytes) {
      const int rows = (slot.capacity_bytes() - formats::kImageRecordHeaderSize) /
                       (formats::kPlaneCount * row_bytes);
      if (rows < 1 || rows + 1 > bottom) continue;
      const auto width = static_cast<int16_t>(8 * row_bytes);
      variant("fills-array", BsaveFile(width, static_cast<int16_t>(rows)));
      Bytes beyond_array = BsaveFile(width, static_cast<int16_t>(rows + 1), slot.capacity_bytes());
      beyond_array.resize(formats::kBsaveHeaderSize + slot.capacity_bytes());
      variant("record-beyond-array", beyond_array);
      break;
    }
  }
  // Small records at every shift of the byte grid the slots give.
  for (auto [width, height] :
       {std::pair<int16_t, int16_t>{1, 1}, {2, 1}, {13, 2}, {16, 3}, {9, 7}}) {
    Write(out / ("small-" + std::to_string(width) + "x" + std::to_string(height)),
          BsaveFile(width, height));
  }
  Write(out / "length-0", BsaveFile(1, 1, 0));
  Bytes surplus = BsaveFile(8, 2);
  surplus.resize(surplus.size() + 100, 0xC3);
  Write(out / "surplus", surplus);
}

// --- PNG sources ----------------------------------------------------------

struct PngLayout {
  int width, height, colour_type, bit_depth, interlace;
};

// libpng reports errors by a jump back here; nothing in this frame has a
// destructor.
bool EncodeRows(png_structp png, png_infop info, const PngLayout& layout, png_bytepp rows,
                png_colorp palette, int palette_size) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), layout.bit_depth, layout.colour_type,
               layout.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) {
    png_set_PLTE(png, info, palette, palette_size);
    png_byte alpha[1] = {0x80};
    png_set_tRNS(png, info, alpha, 1, nullptr);
  }
  png_set_gAMA(png, info, 0.45455);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

void Append(png_structp png, png_bytep data, size_t count) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// A PNG of any layout; the rows are patterned bytes of the layout's size.
Bytes EncodePng(const PngLayout& layout) {
  const int channels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
  const size_t row_bytes =
      (static_cast<size_t>(layout.width) * channels[layout.colour_type] * layout.bit_depth + 7) / 8;
  std::vector<Bytes> row_data(static_cast<size_t>(layout.height), Bytes(row_bytes));
  std::vector<png_bytep> rows;
  for (size_t y = 0; y < row_data.size(); ++y) {
    for (size_t i = 0; i < row_bytes; ++i) row_data[y][i] = static_cast<uint8_t>(i * 7 + y * 13);
    rows.push_back(row_data[y].data());
  }
  std::vector<png_color> palette;
  for (const formats::Rgb8& c : formats::kPagePalette) palette.push_back({c.r, c.g, c.b});
  const bool indexed = layout.colour_type == PNG_COLOR_TYPE_PALETTE;
  if (indexed) {
    // Indices beyond the palette would be refused; keep them within it.
    for (Bytes& row : row_data) {
      if (layout.bit_depth == 8) {
        for (uint8_t& byte : row) byte &= 0x0F;
      }
    }
  }

  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, nullptr);
  const int palette_size = std::min(static_cast<int>(palette.size()), 1 << layout.bit_depth);
  const bool ok =
      EncodeRows(png, info, layout, rows.data(), indexed ? palette.data() : nullptr, palette_size);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("libpng could not write a seed");
  return out;
}

void WritePngSeeds(const fs::path& sources, const fs::path& out) {
  fs::create_directories(out);
  for (const auto& entry : fs::directory_iterator(sources)) {
    if (entry.path().extension() == ".png") {
      Write(out / entry.path().filename(), kartolin::ReadSourceFile(entry.path()));
    }
  }
  Write(out / "page-1x1.png", kartolin::EncodePagePng(Pattern(1, 1)));
  Write(out / "page-13x2.png", kartolin::EncodePagePng(Pattern(13, 2)));
  const PngLayout layouts[] = {
      {5, 3, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
      {9, 9, PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_ADAM7},
      {4, 4, PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE},
      {6, 2, PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE},
      {3, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_ADAM7},
      {7, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE},
      {8, 8, PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_ADAM7},
      {11, 3, PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE},
  };
  int n = 0;
  Bytes last;
  for (const PngLayout& layout : layouts) {
    last = EncodePng(layout);
    Write(out / ("layout-" + std::to_string(n++) + ".png"), last);
  }
  // Near misses: the signature alone, cut inside the header, cut in the data.
  Write(out / "signature-only.png", Bytes(last.begin(), last.begin() + 8));
  Write(out / "cut-in-header.png", Bytes(last.begin(), last.begin() + 20));
  Write(out / "cut-in-data.png", Bytes(last.begin(), last.end() - 20));
  // A chunk whose length claims far more than the file holds.
  Bytes long_chunk = kartolin::EncodePagePng(Pattern(1, 1));
  const Bytes text = {0x7E, 0x00, 0x00, 0x0A, 'z', 'T', 'X', 't', 'a', 'b'};
  long_chunk.insert(long_chunk.begin() + 8 + 25, text.begin(), text.end());  // after IHDR
  Write(out / "chunk-longer-than-file.png", long_chunk);
}

// --- PCX sources ----------------------------------------------------------

inline constexpr size_t kPcxHeaderSize = 128;

Bytes PcxHeader(int bits, int planes, int width, int height, int bytes_per_line, uint8_t version,
                uint8_t encoding) {
  Bytes h(kPcxHeaderSize, 0);
  h[0] = 0x0A;
  h[1] = version;
  h[2] = encoding;
  h[3] = static_cast<uint8_t>(bits);
  PutWord(h, 8, static_cast<uint16_t>(width - 1));
  PutWord(h, 10, static_cast<uint16_t>(height - 1));
  for (size_t i = 0; i < formats::kPagePalette.size(); ++i) {
    h[16 + 3 * i] = formats::kPagePalette[i].r;
    h[17 + 3 * i] = formats::kPagePalette[i].g;
    h[18 + 3 * i] = formats::kPagePalette[i].b;
  }
  h[65] = static_cast<uint8_t>(planes);
  PutWord(h, 66, static_cast<uint16_t>(bytes_per_line));
  return h;
}

// Run-length coding: a byte with the top two bits set counts the byte after it.
void AppendRle(Bytes& out, const Bytes& line) {
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
    if (run > 1 || (line[i] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}

// The 16-colour kind: four planes of one bit a pixel.
Bytes SixteenColourPcx(const IndexedImage& image, bool rle, uint8_t version = 5) {
  const int bytes_per_line = ((image.width + 15) / 16) * 2;  // even, as writers make it
  Bytes out = PcxHeader(1, 4, image.width, image.height, bytes_per_line, version, rle ? 1 : 0);
  for (int y = 0; y < image.height; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      Bytes line(static_cast<size_t>(bytes_per_line), 0);
      for (int x = 0; x < image.width; ++x) {
        if ((image.At(x, y) >> plane) & 1) line[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
      }
      if (rle) {
        AppendRle(out, line);
      } else {
        out.insert(out.end(), line.begin(), line.end());
      }
    }
  }
  return out;
}

// The 256-colour kind: one byte a pixel, the palette after the data.
Bytes TwoFiftySixColourPcx(int width, int height) {
  const int bytes_per_line = width + (width & 1);
  Bytes out = PcxHeader(8, 1, width, height, bytes_per_line, 5, 1);
  for (int y = 0; y < height; ++y) {
    Bytes line(static_cast<size_t>(bytes_per_line));
    for (int x = 0; x < bytes_per_line; ++x)
      line[static_cast<size_t>(x)] = static_cast<uint8_t>(x / 3 + y * 40);
    AppendRle(out, line);
  }
  out.push_back(0x0C);
  for (int i = 0; i < 256; ++i)
    out.insert(out.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
  return out;
}

IndexedImage PageColours(const kartolin::RgbImage& source) {
  IndexedImage image(source.width, source.height);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      image.Set(x, y, kartolin::NearestPageColour(source.At(x, y)));
    }
  }
  return image;
}

void WritePcxSeeds(const fs::path& sources, const fs::path& out) {
  fs::create_directories(out);
  for (const auto& entry : fs::directory_iterator(sources)) {
    if (entry.path().extension() != ".png") continue;
    const IndexedImage image =
        PageColours(kartolin::ReadPng(kartolin::ReadSourceFile(entry.path())));
    Write(out / (entry.path().stem().string() + ".pcx"), SixteenColourPcx(image, true));
  }
  const IndexedImage small = Pattern(10, 2);
  Write(out / "sixteen-rle.pcx", SixteenColourPcx(small, true));
  Write(out / "sixteen-raw.pcx", SixteenColourPcx(small, false));
  Write(out / "sixteen-version-3.pcx", SixteenColourPcx(small, true, 3));
  const Bytes vga = TwoFiftySixColourPcx(9, 4);
  Write(out / "256-colour.pcx", vga);

  // Near misses.
  Bytes sixteen = SixteenColourPcx(small, true);
  Write(out / "header-only.pcx", Bytes(sixteen.begin(), sixteen.begin() + kPcxHeaderSize));
  Write(out / "cut-in-data.pcx", Bytes(sixteen.begin(), sixteen.end() - 3));
  Bytes narrow = sixteen;
  PutWord(narrow, 66, 1);
  Write(out / "line-too-short.pcx", narrow);
  Bytes empty_window = sixteen;
  PutWord(empty_window, 4, 5);
  Write(out / "empty-window.pcx", empty_window);
  Bytes no_palette = vga;
  no_palette[no_palette.size() - 769] = 0x00;
  Write(out / "256-no-marker.pcx", no_palette);
}

// --- key lists ------------------------------------------------------------

void WriteKeyListSeeds(const fs::path& out) {
  fs::create_directories(out);
  const std::string_view lists[] = {
      "Space,@10:Esc,F1",
      "",
      "Esc",
      "@0:CtrlBreak",
      "a,B,c",
      " F12 , PgUp\t,Del",
      "@1573040:RAlt,LShift,Enter",
      "Up,Down,Left,Right,Home,End,Ins",
      // near misses
      "@:Esc",
      "@-1:Esc",
      "@1573041:Esc",
      "Foo",
      "Esc!",
      ",",
      "@10Esc",
      "Space,,Esc",
      "@12:",
  };
  int n = 0;
  for (std::string_view list : lists) WriteText(out / ("list-" + std::to_string(n++)), list);
}

void WriteDictionaries(const fs::path& out) {
  std::string keys;
  for (const frontend::PcKey& key : frontend::kPcKeys)
    keys += "\"" + std::string(key.name) + "\"\n";
  keys += "\"@\"\n\":\"\n\",\"\n\"@1573040:\"\n";
  WriteText(out / "key_list.dict", keys);

  std::string chunks;
  for (std::string_view type :
       {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "bKGD",
        "hIST", "pHYs", "sPLT", "tIME", "tEXt", "zTXt", "iTXt"}) {
    chunks += "\"" + std::string(type) + "\"\n";
  }
  WriteText(out / "png.dict", chunks);
}

}  // namespace
}  // namespace kn::fuzz

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kn_fuzz_seeds BIN_DIR PNG_SOURCES OUT_DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path bin_dir = argv[1];
  const fs::path sources = argv[2];
  const fs::path out = argv[3];
  try {
    kn::fuzz::WritePictureSeeds(bin_dir, out / "pictures");
    kn::fuzz::WritePictureSeeds(bin_dir, out / "bsave");
    kn::fuzz::WritePngSeeds(sources, out / "png");
    kn::fuzz::WritePcxSeeds(sources, out / "pcx");
    kn::fuzz::WriteKeyListSeeds(out / "key_list");
    kn::fuzz::WriteDictionaries(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kn_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
