#include "kartolin/file_io.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "kartolin/error.h"

namespace kn::kartolin {
namespace {

// Far more than any picture source; a guard against reading a device or a
// huge file by mistake.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 28;

std::string Reason() {
  return errno != 0 ? std::strerror(errno) : "I/O error";
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  std::random_device random;
  const std::string suffix = ".kartolin-" + std::to_string(random()) + ".tmp";
  std::filesystem::path temp = path;
  temp += suffix;
  return temp;
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  errno = 0;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw FileError("cannot read " + path.string() + ": it is a folder");
  }
  if (std::filesystem::is_regular_file(path, ec) &&
      std::filesystem::file_size(path, ec) > kMaxFileBytes) {
    throw FileError("cannot read " + path.string() + ": the file is too large");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("cannot read " + path.string() + ": " + Reason());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError("cannot read " + path.string() + ": " + Reason());
  return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path temp = TemporaryBeside(path);
  errno = 0;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError("cannot write " + path.string() + ": " + Reason());
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      const std::string reason = Reason();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw FileError("cannot write " + path.string() + ": " + reason);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw FileError("cannot write " + path.string() + ": " + ec.message());
  }
}

}  // namespace kn::kartolin
