#include "cli/existing_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/printable.h"
#include "files/system_reason.h"

namespace kn::cli {

CLI::Validator ExistingFolder() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        struct stat st {};
        if (::stat(value.c_str(), &st) != 0) {
          return files::Printable(value) + ": " + files::Reason(errno);
        }
        if (!S_ISDIR(st.st_mode)) {
          return files::Printable(value) + ": it is " + std::string(files::KindName(st.st_mode)) +
                 ", not a folder";
        }
        return "";
      },
      "", "existing folder");
}

}  // namespace kn::cli
