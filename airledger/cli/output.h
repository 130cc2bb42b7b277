// A command's output written as it is made, for the commands whose output
// grows with the log (export, check, status): a row goes out when it is
// ready, so nothing of the whole output is held at once. It goes where
// WriteOutput sends it: standard output, or the file of -o.
#pragma once

#include <functional>
#include <ostream>

#include "airledger/cli/command_line.h"

namespace air::ledger {

// Checks that -o may be written (as WriteOutput does), then lets `write`
// put the output into the stream, and flushes it. A failure to write ends
// the command with a LedgerError naming the file. Whatever must be checked
// before any output (missing years, say) is checked before this is called,
// so a command that fails that way writes nothing.
void StreamOutput(const Invocation& inv, LedgerIo& io, const std::function<void(std::ostream&)>& write);

}  // namespace air::ledger
