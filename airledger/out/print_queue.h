// Sending a PDF to a printer through the system's printing service (CUPS,
// through libcups): the default destination or one named, with the options
// the user keeps for it (lpoptions). The scheduler is the one libcups finds:
// CUPS_SERVER, ~/.cups/client.conf, /etc/cups/client.conf, else the local
// one.
#pragma once

#include <optional>
#include <string>

namespace air::ledger {

struct QueuedJob {
    std::string printer;  // the destination's name
    int job = 0;          // the scheduler's job number
};

// Queues the file; throws LedgerError with the reason in words when there is
// no scheduler to talk to, no such printer (or no default one), or the
// scheduler refuses the job.
QueuedJob SendToPrinter(const std::string& pdfPath, const std::optional<std::string>& printer,
                        const std::string& title);

// True when the file begins as a PDF does ("%PDF-").
bool LooksLikePdf(const std::string& path);

}  // namespace air::ledger
