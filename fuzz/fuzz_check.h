// What the fuzzers assert beyond "no crash": a broken invariant prints what
// broke and aborts, which libFuzzer reports as a finding with its input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kn::fuzz {

inline void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

// An error for a person: one line of printable text.
inline bool IsOneLineMessage(std::string_view message) {
  if (message.empty()) return false;
  for (char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace kn::fuzz
