// A file the front end writes could not be written.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kn::frontend {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Recorders could not finish their files: one message for each, in the
// order of the recorders, and whether memory ran out for any (its file then
// keeps what it had).
class OutputErrors : public std::runtime_error {
 public:
  OutputErrors(std::vector<std::string> messages, bool out_of_memory)
      : std::runtime_error(messages.empty() ? "out of memory" : messages.front()),
        messages_(std::move(messages)),
        out_of_memory_(out_of_memory) {}
  const std::vector<std::string>& messages() const { return messages_; }
  bool out_of_memory() const { return out_of_memory_; }

 private:
  std::vector<std::string> messages_;
  bool out_of_memory_;
};

}  // namespace kn::frontend
