// Lets the host hear of the run's own events that the machine cannot see:
// a run-time error and the place of the failing call, and the script's
// picture loads, key flush and texts on the page as they happen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kn::console {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // `address` is the failing call site as printed: "SSSS:OOOO"; `file` the
  // file of a file service's error as the script names it, "" for others.
  virtual void OnRuntimeError(uint16_t number, const std::string& address,
                              std::string_view file) = 0;
  // A load of the script begins, and has put its picture into its array
  // (a load that fails ends in the run-time error instead).
  virtual void OnLoadStart(std::string_view /*file*/) {}
  virtual void OnLoadEnd(std::string_view /*file*/) {}
  // The key flush has found the buffer empty, after throwing away `discarded` keys.
  virtual void OnKeyFlush(int /*discarded*/) {}
  // The script has written `text` on the planar page from text row `row`
  // and column `column` (both from 1), as it handed it to GraphicsText.
  virtual void OnText(int /*row*/, int /*column*/, std::string_view /*text*/) {}
};

}  // namespace kn::console
