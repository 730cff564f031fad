#include "files/out_of_memory.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kn::files {
namespace {

// Enough for a throw, the unwinding and the messages on the way out.
inline constexpr size_t kReserveBytes = 256 * 1024;

// The new handler takes no data of ours: what it needs is here.
const char* program_name = "";
void* reserve = nullptr;

void Write(std::string_view text) {
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

[[noreturn]] void EndBeforeMain() {
  Write(program_name);
  Write(": ");
  Write(kOutOfMemory);
  Write("\n");
  ::_exit(kExitOutOfMemory);
}

void OnFailedAllocation() {
  ThrowOutOfMemory();
}

}  // namespace

OutOfMemoryBeforeMain::OutOfMemoryBeforeMain(const char* program) noexcept {
  program_name = program;
  std::set_new_handler(EndBeforeMain);
}

void ThrowWhenOutOfMemory() {
  reserve = std::malloc(kReserveBytes);
  std::set_new_handler(OnFailedAllocation);
}

void ThrowOutOfMemory() {
  std::free(std::exchange(reserve, nullptr));
  throw std::bad_alloc();
}

}  // namespace kn::files
