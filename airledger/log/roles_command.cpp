// The roles command: what each column means, and a starting roles file.
#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"

namespace air::ledger {

// Loads the titles, then the roles that rest on them, so a roles file the reader refuses stops the
// command before it writes or prints. With `write` it saves those roles and returns without a
// report.
int RunRoles(const Invocation& inv, LedgerIo& io) {
    LedgerFolder folder(FolderOption(inv), &io.err);
    folder.Dir().SetFaults(io.faults);
    const TitleSet titles = folder.Titles();
    const LogRoles roles = LoadRoles(folder, titles);
    if (inv.Has("write")) {
        const std::string path = WriteStartingRolesFile(folder, roles, titles);
        io.out << "Wrote " << path << ": the roles now in force, to be edited.\n";
        return ExitOk;
    }
    int year = 0;
    if (inv.Has("year")) {
        year = ParseYear(inv.Option("year"));
    } else {
        const std::vector<int> years = folder.Years();
        // back() needs a non-empty list, so a log-book without years takes the current one.
        year = years.empty() ? io.today().year : years.back();
    }
    WriteOutput(inv, io, RolesReport(roles, titles, year));
    return ExitOk;
}

}  // namespace air::ledger
