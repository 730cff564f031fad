// The run-time error report: one line through DOS at wherever the cursor
// is, in whichever mode is set, then the exit procedure with its prompt.
#include <algorithm>
#include <string>

#include "console/messages.h"
#include "console/run_end.h"

namespace kn::console {
namespace {

std::string MessageFor(uint16_t number) {
  const auto& printable = messages::kPrintableErrors;
  if (std::find(printable.begin(), printable.end(), number) == printable.end()) {
    return std::string(messages::kUnprintable);
  }
  std::string message(messages::kError);
  message[messages::kErrorDigitsAt] = static_cast<char>('0' + number / 10);
  message[messages::kErrorDigitsAt + 1] = static_cast<char>('0' + number % 10);
  return message;
}

}  // namespace

std::string ErrorReportLine(uint16_t number, std::string_view address) {
  std::string line = MessageFor(number);
  line += messages::kIn;
  line += messages::kModule;
  line += messages::kModuleName;
  line += messages::kAtAddress;
  line += address;
  return line;
}

void RunEnd::PrintThroughDos(std::string_view text) {
  for (char c : text) machine_.dos().DirectConsoleOutput(static_cast<uint8_t>(c));
}

void RunEnd::ReportRuntimeError(const errors::RuntimeError& error) {
  exit_code_ = 255;
  if (observer_ != nullptr) {
    observer_->OnRuntimeError(error.number(), std::string(error.address()), error.file());
  }

  PrintThroughDos(messages::kNewLine);
  PrintThroughDos(ErrorReportLine(error.number(), error.address()));
  PrintThroughDos(messages::kNewLine);

  CloseOpenFiles();
  RunExitProcedure(true);
}

}  // namespace kn::console
