// The export command: the entries as CSV or JSON, or for another logbook.
#include "airledger/cli/command_line.h"
#include "airledger/cli/output.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"
#include "airledger/out/export.h"
#include "airledger/out/foreign_export.h"

namespace air::ledger {

// Writes the chosen years of a log folder as one stream, either as the plain table or in another
// logbook's layout. The format word is checked before the folder is opened, and the later two-way
// choices rely on that check.
int RunExport(const Invocation& inv, LedgerIo& io) {
    const std::string format = inv.Option("format", "csv");
    if (format != "csv" && format != "json" && format != "myflightbook" && format != "foreflight")
        throw UsageError("--format must be csv, json, myflightbook or foreflight");
    std::vector<int> years = YearOperands(inv);
    LedgerFolder folder(FolderOption(inv), &io.err);
    if (inv.operands.empty()) {
        years = folder.Years();
        // Only a warning: the run goes on with no years, so a CSV export is its header row alone.
        if (years.empty()) folder.Warn("no LOGyyyy.LGG in " + folder.Directory());
    }
    if (format == "myflightbook" || format == "foreflight") {
        // Loaded ahead of StreamOutput, so an error thrown here comes before any row is written.
        const LogRoles roles = LoadRoles(folder, folder.Titles());
        StreamOutput(inv, io, [&](std::ostream& out) {
            ForeignExport(folder, roles, years,
                          format == "foreflight" ? ForeignFormat::ForeFlight : ForeignFormat::MyFlightbook, out);
        });
        return ExitOk;
    }
    StreamOutput(inv, io, [&](std::ostream& out) {
        // Anything but json means csv here, since the foreign formats have returned above.
        ExportEntries(folder, years, format == "json" ? ExportFormat::Json : ExportFormat::Csv, out);
    });
    return ExitOk;
}

}  // namespace air::ledger
