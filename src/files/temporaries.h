// The temporaries of the outputs being written (files::OutputFile), for a
// signal handler to remove when the process must end at once: the names
// the outputs replace then keep what they had, and no temporary is left.
//
// The list is the one piece of global mutable state of the file library
// besides the stop signals' (files/stop_signals.h): a signal handler can
// reach nothing else. Each entry is a temporary's folder, as an open
// descriptor, and its name in that folder, so that a temporary is removed
// however long the folder's path; an output adds its temporary once it
// exists and takes it out before the name or the descriptor goes away.
#pragma once

namespace kn::files {

// Adds and takes out a temporary; `name` and `folder` stay valid while
// listed. Beyond kMaxTemporaries outputs at once a temporary is not listed,
// and would stay behind such an end.
void ListTemporary(int folder, const char* name) noexcept;
void UnlistTemporary(const char* name) noexcept;

// Unlinks every listed temporary. Async-signal-safe.
void RemoveTemporariesNow() noexcept;

inline constexpr int kMaxTemporaries = 64;

}  // namespace kn::files
