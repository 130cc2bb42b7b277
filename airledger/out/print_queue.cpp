// The scheduler is reached once, on one connection: a scheduler that cannot
// be reached is told apart from a printer it does not know, and the job goes
// out on the same connection the destination was found on.
#include "airledger/out/print_queue.h"

#include <cstdlib>
#include <memory>

#include "airledger/log/ledger_folder.h"
#include "airledger/out/loaded_library.h"

namespace air::ledger {

namespace {

struct ConnectionCloser {
    void operator()(http_t* http) const { Cups().httpClose(http); }
};
using Connection = std::unique_ptr<http_t, ConnectionCloser>;

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { Cups().cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestDeleter>;

// The scheduler as the pilot set it: a socket's path, or host and port
// (libcups splits CUPS_SERVER=host:port into the two).
std::string SchedulerName() {
    const std::string server = Cups().cupsServer();
    if (server.empty() || server.front() == '/') return server;
    return server + ":" + std::to_string(Cups().ippPort());
}

// The variable that chose the destination when no printer was named, as
// libcups looks for one: LPDEST, else PRINTER unless it is the plain "lp".
std::optional<std::string> DestinationVariable() {
    if (std::getenv("LPDEST")) return "LPDEST";
    if (const char* printer = std::getenv("PRINTER"); printer && std::string(printer) != "lp") return "PRINTER";
    return std::nullopt;
}

std::string LastError() {
    const char* text = Cups().cupsLastErrorString();
    return text && *text ? text : Cups().ippErrorString(Cups().cupsLastError());
}

}  // namespace

bool LooksLikePdf(std::string_view head) { return head.starts_with("%PDF-"); }

QueuedJob SendToPrinter(const std::string& name, const DocumentPieces& pieces,
                        const std::optional<std::string>& printer, const std::string& title) {
    const std::string server = Cups().cupsServer();
    const std::string scheduler = SchedulerName();
    Connection http(Cups().httpConnect2(server.c_str(), Cups().ippPort(), nullptr, AF_UNSPEC, Cups().cupsEncryption(),
                                        1, 10000, nullptr));
    if (!http)
        throw LedgerError("no printing service: the CUPS scheduler at " + scheduler +
                          " does not answer (is cupsd running? Debian package cups)");

    Destination dest(Cups().cupsGetNamedDest(http.get(), printer ? printer->c_str() : nullptr, nullptr));
    if (!dest) {
        if (Cups().cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            throw LedgerError("no printing service: the CUPS scheduler at " + scheduler + " does not answer (" +
                              LastError() + ")");
        if (printer) throw LedgerError("no printer named \"" + *printer + "\" (lpstat -p lists the printers)");
        // A variable naming a queue that is gone hides the default printer:
        // say so, as lp does, rather than that there is no default.
        if (const auto variable = DestinationVariable())
            throw LedgerError("the " + *variable + " environment variable names a printer that does not exist: \"" +
                              std::getenv(variable->c_str()) + "\" (lpstat -p lists the printers)");
        throw LedgerError(
            "no default printer: name one with --printer NAME (lpstat -p lists them), "
            "or choose a default with lpoptions -d NAME");
    }

    // The job is made first and the document sent into it on the same
    // connection, read a piece at a time: the file is never handed to
    // libcups by name, and its size costs no memory.
    auto refused = [&] {
        return LedgerError("the printer " + std::string(dest->name) + " refused " + name + ": " + LastError());
    };
    const int job = Cups().cupsCreateJob(http.get(), dest->name, title.c_str(), dest->num_options, dest->options);
    if (job <= 0) throw refused();
    if (Cups().cupsStartDocument(http.get(), dest->name, job, title.c_str(), CUPS_FORMAT_AUTO, 1) !=
        HTTP_STATUS_CONTINUE)
        throw refused();
    std::string piece;
    bool more = true;
    while (more) {
        piece.clear();
        try {
            more = pieces(piece);
        } catch (...) {
            Cups().cupsFinishDocument(http.get(), dest->name);
            Cups().cupsCancelJob2(http.get(), dest->name, job, 0);
            throw;
        }
        if (!piece.empty() &&
            Cups().cupsWriteRequestData(http.get(), piece.data(), piece.size()) != HTTP_STATUS_CONTINUE) {
            Cups().cupsFinishDocument(http.get(), dest->name);
            throw refused();
        }
    }
    if (Cups().cupsFinishDocument(http.get(), dest->name) != IPP_STATUS_OK) throw refused();
    return {dest->name, job};
}

}  // namespace air::ledger
