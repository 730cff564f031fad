// The file-size limit of the shell (`ulimit -f`): a write beyond it kills a
// process with SIGXFSZ, with no message and the temporary left behind,
// unless the signal is ignored; then the write fails with EFBIG ("File too
// large") and is handled as any failed write: the output that met the
// limit says so, its temporary goes, the file keeps what it had, and the
// other outputs are completed.
#pragma once

namespace kn::files {

// Ignores SIGXFSZ for the rest of the process. At the start of a program,
// before any output is opened.
void FailWritesBeyondTheSizeLimit();

}  // namespace kn::files
