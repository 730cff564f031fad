// Permissions as they bind a user. Run as root (as CI runs the tests), a
// test of a file that may not be read or a folder that may not be written
// would see root read and write anything: it runs the part that must meet
// the permission in a child process that has given root up for the nobody
// user and group, instead of being skipped.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kn::test {

// The nobody user and group of a Debian system.
inline constexpr uid_t kNobodyId = 65534;

// `body`'s result (0 to 255), run in a child process as the nobody user
// and group with no other groups; the parent waits for it. Not root: run in
// this process as it is. None when the child could not become nobody here
// (an ID the system, or a user namespace, does not have).
std::optional<int> AsUnprivilegedUser(const std::function<int()>& body);

// `command` (a program and its arguments) as the nobody user (through
// setpriv) when root, as it is otherwise. None when root and that user
// cannot run the program here: no setpriv, or the program lies in a folder
// closed to other users.
std::optional<std::vector<std::string>> AsUnprivilegedCommand(std::vector<std::string> command);

// Why a test skips when neither can be had.
inline constexpr char kNoUnprivilegedUser[] =
    "skipped: running as root, and neither a child process nor setpriv can become the nobody "
    "user here (the system, or its user namespace, has no such ID, or the programs lie in a "
    "folder closed to it), so no permission binds";

// Lets every user list and search `folder` (o+rx): a folder the test made
// for itself (mode 0700) must be open to the nobody user for it to meet a
// permission of what is inside.
void LetOthersIn(const std::filesystem::path& folder);

}  // namespace kn::test
