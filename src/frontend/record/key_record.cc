/*
 * Gathers the keys sent during the run into one comma-separated list and writes it at exit, then
 * prints the options that play the run again. OnKeySent only appends to list_ and counts, so the
 * file has no content until OnExit. The printed command reads the list back through the shell,
 * hence the quoting of the file name.
 */
#include "frontend/record/key_record.h"

#include <algorithm>
#include <cctype>

#include "frontend/keys/key_list.h"
#include "frontend/run/messages.h"

namespace kn::frontend {
namespace {

// The name as a shell reads it: in single quotes unless it needs none.
std::string ShellWord(const std::string& name) {
  // An empty name is not plain, since unquoted it would vanish from the command. The cast is
  // needed because isalnum is undefined for negative values.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-' ||
           c == '/' || c == '+' || c == ',';
  });
  if (plain) return name;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

void KeyRecorder::OnKeySent(const pc::Machine& /*machine*/, std::string_view name, KeyMotion motion,
                            hardware::MachineTime at) {
  if (!list_.empty()) list_ += ',';
  list_ += KeyListEntry(name, motion, at);
  ++entries_;
}

void KeyRecorder::OnExit(const pc::Machine& machine, int /*code*/) {
  out_.Write(list_);
  // The shell's $(...) strips this newline, so it does not reach --keys.
  out_.Write("\n");
  out_.Commit();
  const std::string file = ShellWord(out_.path().string());
  PrintMessage("wrote " + out_.path().string() + ": " + std::to_string(entries_) +
               " keys; --headless --start-tick " + std::to_string(machine.config().start_tick) +
               " --keys \"$(cat " + file +
               ")\" with the same pictures and --speed plays the run again");
  // Either limit alone can rule out a replay; the file has been written in full by then, and this
  // only tells the user.
  if (entries_ > kMaxScriptedKeys || list_.size() > kMaxKeyArgumentBytes) {
    PrintMessage("--record-keys: " + std::to_string(entries_) + " keys in " +
                 std::to_string(list_.size()) + " bytes, more than --keys takes (" +
                 std::to_string(kMaxScriptedKeys) + " keys in one argument of at most " +
                 std::to_string(kMaxKeyArgumentBytes) + " bytes)");
  }
}

}  // namespace kn::frontend
