// The pages command: the years as the pages of a paper pilot logbook.
#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"
#include "airledger/out/logbook_pages.h"

namespace air::ledger {

// Reads the options and the output target before opening the folder, so a bad layout or time
// format is reported without looking for any log. Years, titles and roles then come from that one
// folder, and LogbookPages builds the whole PDF in memory before WriteOutput gets it.
int RunPages(const Invocation& inv, LedgerIo& io) {
    const std::string layoutName = inv.Option("layout", "easa");
    if (layoutName != "easa" && layoutName != "faa") throw UsageError("--layout must be easa or faa");
    PagesOptions options;
    options.layout = layoutName == "faa" ? PageLayout::Faa : PageLayout::Easa;
    if (!ParseTimeFormat(inv.Option("time", "decimal"), options.hours))
        throw UsageError("--time must be decimal or hhmm");
    options.linesPerPage = ParseWhole("lines", inv.Option("lines", "18"), 5, 30);
    const std::string output = inv.Option("output");
    if ((output.empty() || output == "-") && io.outIsTerminal)
        throw UsageError("a PDF is not for the terminal: give -o FILE.pdf");
    std::vector<int> years = YearOperands(inv);
    LedgerFolder folder(FolderOption(inv), &io.err);
    // Year operands take precedence; without them the folder lists its own. The second test
    // therefore fails only for a folder with no logs, and LogbookPages gets at least one year.
    if (years.empty()) years = folder.Years();
    if (years.empty()) throw LedgerError("no LOGyyyy.LGG in " + folder.Directory() + ": no pages to make");
    const TitleSet titles = folder.Titles();
    const LogRoles roles = LoadRoles(folder, titles);
    WriteOutput(inv, io, LogbookPages(folder, roles, years, options).pdf);
    return ExitOk;
}

}  // namespace air::ledger
