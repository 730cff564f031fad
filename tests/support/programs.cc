#include "support/programs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "formats/picture_format.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace kn::test {
namespace fs = std::filesystem;

fs::path BinDir() {
  if (const char* dir = std::getenv("KN_BIN_DIR"); dir != nullptr && *dir != '\0') return dir;
  return KN_DEFAULT_BIN_DIR;
}

void CopyShippedPictures(const fs::path& folder) {
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    const fs::path shipped = BinDir() / slot.file;
    if (!fs::exists(shipped))
      throw std::runtime_error("no " + shipped.string() + "; build kn_pictures_bax");
    fs::copy_file(shipped, folder / slot.file);
  }
}

ProgramResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                         const fs::path& dir) {
  const ScratchDir capture;
  const std::string out = (capture / "out").string();
  const std::string err = (capture / "err").string();
  const std::string path = fs::absolute(program).string();  // it may run in another folder
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    // Only what is safe between fork and exec: 127 when any step fails.
    const int in_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0 || (!dir.empty() && chdir(dir.c_str()) != 0)) {
      _exit(127);
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  ProgramResult result;
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(out);
  result.err = ReadText(err);
  return result;
}

}  // namespace kn::test
