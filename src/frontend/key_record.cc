#include "frontend/key_record.h"

#include "frontend/keys/key_list.h"
#include "frontend/run/messages.h"

namespace kn::frontend {

void KeyRecorder::OnKeySent(const pc::Machine& /*machine*/, std::string_view name,
                            KeyMotion motion, hardware::MachineTime at) {
  if (!list_.empty()) list_ += ',';
  list_ += KeyListEntry(name, motion, at);
  ++entries_;
}

void KeyRecorder::OnExit(const pc::Machine& /*machine*/, int /*code*/) {
  out_.Write(list_);
  out_.Write("\n");
  out_.Commit();
  if (entries_ > kMaxScriptedKeys || list_.size() > kMaxKeyArgumentBytes) {
    PrintMessage("--record-keys: " + std::to_string(entries_) + " keys in " +
                 std::to_string(list_.size()) + " bytes, more than --keys takes (" +
                 std::to_string(kMaxScriptedKeys) + " keys in one argument of at most " +
                 std::to_string(kMaxKeyArgumentBytes) + " bytes)");
  }
}

}  // namespace kn::frontend
