#include "files/temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace kn::files {
namespace {

// A slot is taken when its name is set; its folder is written before the
// name and read after it.
struct Slot {
  std::atomic<int> folder{-1};
  std::atomic<const char*> name{nullptr};
};

std::array<Slot, kMaxTemporaries> listed{};
static_assert(std::atomic<const char*>::is_always_lock_free, "a signal handler reads the list");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the list");

// Marks a slot as being filled, so that no other output takes it meanwhile.
const char* const kFilling = "";

}  // namespace

void ListTemporary(int folder, const char* name) noexcept {
  for (Slot& slot : listed) {
    const char* empty = nullptr;
    if (!slot.name.compare_exchange_strong(empty, kFilling)) continue;
    slot.folder.store(folder);
    slot.name.store(name);
    return;
  }
}

void UnlistTemporary(const char* name) noexcept {
  for (Slot& slot : listed) {
    const char* expected = name;
    if (slot.name.compare_exchange_strong(expected, nullptr)) return;
  }
}

void RemoveTemporariesNow() noexcept {
  for (Slot& slot : listed) {
    const char* name = slot.name.load();
    if (name == nullptr || name == kFilling) continue;
    ::unlinkat(slot.folder.load(), name, 0);
  }
}

}  // namespace kn::files
