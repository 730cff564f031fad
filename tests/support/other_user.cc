#include "support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "support/shell.h"

namespace kn::test {
namespace {

// The program's file, found through PATH as a shell finds it.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

}  // namespace

std::optional<int> AsUnprivilegedUser(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  int result[2];
  if (pipe(result) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    close(result[0]);
    // Groups first: once the user is nobody it may no longer change them.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobodyId, kNobodyId, kNobodyId) != 0 ||
        setresuid(kNobodyId, kNobodyId, kNobodyId) != 0) {
      _exit(1);
    }
    const auto value = static_cast<unsigned char>(body());
    _exit(write(result[1], &value, 1) == 1 ? 0 : 1);
  }
  close(result[1]);
  unsigned char value = 0;
  ssize_t n = 0;
  do {
    n = read(result[0], &value, 1);
  } while (n < 0 && errno == EINTR);
  close(result[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (n != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return value;
}

std::optional<std::vector<std::string>> AsUnprivilegedCommand(std::vector<std::string> command) {
  if (geteuid() != 0) return command;
  const std::string id = std::to_string(kNobodyId);
  std::vector<std::string> as_nobody = {FindProgram("setpriv"), "--reuid=" + id, "--regid=" + id,
                                        "--clear-groups"};
  std::string probe;
  for (const std::string& word : as_nobody) probe += ShellQuote(word) + " ";
  probe += ShellQuote(command.front()) + " --version >/dev/null 2>&1";
  if (RunShell(probe) != 0) return std::nullopt;
  as_nobody.insert(as_nobody.end(), std::make_move_iterator(command.begin()),
                   std::make_move_iterator(command.end()));
  return as_nobody;
}

void LetOthersIn(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
}

}  // namespace kn::test
