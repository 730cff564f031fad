// Helpers of the front end's tests: a stand-in program's end, PNG pictures
// and GIF files decoded, the built program run with arguments, and its
// event log read back.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "firmware/dos.h"
#include "pc/machine.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/scratch_dir.h"

namespace kn::frontend::testing {

using test::Lines;
using test::ProgramResult;
using test::ScratchDir;

// A stand-in program's end through DOS: returns the exit code DOS was given.
inline uint8_t Exit(pc::Machine& machine, uint8_t code) {
  try {
    machine.dos().Terminate(code);
  } catch (const firmware::ProgramExit& exit) {
    return exit.code;
  }
}

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
};

inline RgbPicture ReadPng(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  RgbPicture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
  }
  return picture;
}

// A GIF file read whole: its frames and their delays in centiseconds.
struct Gif {
  GifFileType* file = nullptr;
  bool read = false;  // opened and decoded
  explicit Gif(const std::filesystem::path& path) {
    int error = 0;
    file = DGifOpenFileName(path.c_str(), &error);
    read = file != nullptr && DGifSlurp(file) == GIF_OK;
    if (!read) ADD_FAILURE() << "cannot read " << path;
  }
  ~Gif() {
    int error = 0;
    if (file != nullptr) DGifCloseFile(file, &error);
  }
  Gif(const Gif&) = delete;
  Gif& operator=(const Gif&) = delete;
  int images() const { return read ? file->ImageCount : -1; }
  int delay(int image) const {
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(file, image, &control);
    return control.DelayTime;
  }
  const SavedImage& image(int i) const { return file->SavedImages[i]; }
};

inline std::filesystem::path ProgramPath() {
  return test::BinDir() / "kartolin-notes";
}

// Runs kartolin-notes in `dir` with the arguments.
inline ProgramResult RunProgram(const std::filesystem::path& dir,
                                const std::vector<std::string>& args) {
  return test::RunProgram(ProgramPath(), args, dir);
}

// One line of a run's --log: its tick, its kind and the whole line.
struct LogEvent {
  double tick;
  std::string event;
  std::string line;
};

inline std::vector<LogEvent> ReadLog(const std::filesystem::path& path) {
  std::vector<LogEvent> events;
  const std::regex form(R"(\{"tick":([0-9.]+),"event":"([a-z-]+)\".*)");
  for (const std::string& line : Lines(test::ReadText(path))) {
    std::smatch m;
    if (!std::regex_match(line, m, form)) {
      ADD_FAILURE() << "not a log line: " << line;
      continue;
    }
    events.push_back({std::stod(m[1]), m[2], line});
  }
  return events;
}

}  // namespace kn::frontend::testing
