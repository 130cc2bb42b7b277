// Sending a PDF to a printer through the system's printing service (CUPS,
// through libcups): the default destination or one named, with the options
// the user keeps for it (lpoptions). The scheduler is the one libcups finds:
// CUPS_SERVER, ~/.cups/client.conf, /etc/cups/client.conf, else the local
// one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace air::ledger {

struct QueuedJob {
    std::string printer;  // the destination's name
    int job = 0;          // the scheduler's job number
};

// The document's bytes, a piece at a time: each call appends the next piece
// to `out` and returns false at the end (or throws LedgerError when the file
// cannot be read).
using DocumentPieces = std::function<bool(std::string& out)>;

// Queues the document (`name` says which in messages); throws LedgerError
// with the reason in words when there is no scheduler to talk to, no such
// printer (or no default one), or the scheduler refuses the job.
QueuedJob SendToPrinter(const std::string& name, const DocumentPieces& pieces,
                        const std::optional<std::string>& printer, const std::string& title);

// True when the bytes begin as a PDF does ("%PDF-").
bool LooksLikePdf(std::string_view head);

}  // namespace air::ledger
