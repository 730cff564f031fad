// kartolin-notes in a web page: the calls the page makes into the program.
// A run blocks in its waits as on a PC; Asyncify turns each wait into a
// return to the browser, so the page awaits kn_web_run's result.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/picture_format.h"
#include "frontend/real_time/real_time.h"
#include "frontend/run/run_driver.h"
#include "frontend/web/dom_key_map.h"
#include "frontend/web/page_bridge.h"
#include "frontend/web/web_host.h"
#include "presentation/run.h"

namespace {

// The folder of the page's file system the pictures are laid in (page/pictures.js).
inline constexpr char kPictureFolder[] = "/pictures";
// The run could not be made at all (kn_web_run's answer).
inline constexpr int kRunFailed = -1;

// The page's one recorder: it hears of a run-time error for the line below
// the canvas.
class ErrorToPage : public kn::frontend::RunListener {
 public:
  void OnRuntimeError(const kn::pc::Machine& /*machine*/, uint16_t number,
                      const std::string& address, std::string_view /*file*/) override {
    kn::frontend::web::PageRuntimeError(number, address);
  }
};

std::string Joined(const std::vector<std::string_view>& names) {
  std::string list;
  for (std::string_view name : names) {
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

}  // namespace

extern "C" {

// One whole run, its BIOS tick count starting at the time of day
// `ms_since_midnight`. Returns the program's exit code (0 for a run the
// person ended from the page), or kRunFailed when the run broke down (the
// reason on the console).
EMSCRIPTEN_KEEPALIVE int kn_web_run(double ms_since_midnight) {
  try {
    kn::frontend::RunSettings settings;
    settings.machine.directory = kPictureFolder;
    // The PC of the program's time, as every front end runs it.
    settings.machine.speed = kn::hardware::Speed::Reference();
    settings.machine.start_tick =
        kn::frontend::TicksAtTimeOfDay(static_cast<int64_t>(ms_since_midnight));
    auto recorders = std::make_unique<kn::frontend::RunListeners>();
    recorders->Add(std::make_unique<ErrorToPage>());
    kn::frontend::RunDriver driver(settings, std::move(recorders));
    kn::frontend::web::WebHost host(driver);
    int code = driver.Run(host, kn::presentation::Run);
    // The screen the program left, which no wait showed.
    host.Present(driver.machine());
    return code;
  } catch (const std::exception& e) {
    emscripten_log(EM_LOG_ERROR, "kartolin-notes: %s", e.what());
    return kRunFailed;
  }
}

// The picture files the program loads, comma-separated.
EMSCRIPTEN_KEEPALIVE const char* kn_web_picture_files() {
  static const std::string files = [] {
    std::vector<std::string_view> names;
    for (const auto& slot : kn::formats::kPictureSlots) names.push_back(slot.file);
    return Joined(names);
  }();
  return files.c_str();
}

// The KeyboardEvent codes of the keys the PC keyboard has, comma-separated.
EMSCRIPTEN_KEEPALIVE const char* kn_web_key_codes() {
  static const std::string codes = Joined(kn::frontend::web::PcKeyCodes());
  return codes.c_str();
}

}  // extern "C"
