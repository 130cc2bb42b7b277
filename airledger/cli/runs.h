// The run functions of airledger's commands, one per row of the command
// table (commands.cpp), each beside the feature it runs, and the helpers
// they share for the options several commands take.
#pragma once

#include <string>
#include <vector>

#include "airledger/cli/command_line.h"
#include "airledger/log/calendar.h"
#include "airledger/log/hours_text.h"

namespace air::ledger {

// out/print_commands.cpp
int RunPdf(const Invocation& inv, LedgerIo& io);
int RunPrints(const Invocation& inv, LedgerIo& io);
int RunPrint(const Invocation& inv, LedgerIo& io);
// out/export_command.cpp, out/pages_command.cpp, out/backup_command.cpp
int RunExport(const Invocation& inv, LedgerIo& io);
int RunPages(const Invocation& inv, LedgerIo& io);
int RunBackup(const Invocation& inv, LedgerIo& io);
// in/import_command.cpp
int RunImport(const Invocation& inv, LedgerIo& io);
// reports/report_commands.cpp
int RunTotals(const Invocation& inv, LedgerIo& io);
int RunProgress(const Invocation& inv, LedgerIo& io);
int RunReport(const Invocation& inv, LedgerIo& io);
int RunCurrency(const Invocation& inv, LedgerIo& io);
int RunStatus(const Invocation& inv, LedgerIo& io);
int RunExperience(const Invocation& inv, LedgerIo& io);
int RunCheck(const Invocation& inv, LedgerIo& io);
// log/roles_command.cpp
int RunRoles(const Invocation& inv, LedgerIo& io);

// A YEAR operand: four digits from 1901 to 2099; else a UsageError.
int ParseYear(const std::string& year);
// The operands as years, in the order given; a year named twice is one year.
std::vector<int> YearOperands(const Invocation& inv);
// --time: decimal (default) or hhmm.
TimeFormat TimeOption(const Invocation& inv);
// --on: the day to judge (default: today).
Date OnOption(const Invocation& inv, LedgerIo& io);

// The help of --paper and of --time, for the rows that take them.
inline constexpr char PaperHelp[] =
    "letter, a4 or another paper libpaper knows (default:\n"
    "                       the system's: PAPERSIZE, PAPERCONF, /etc/papersize;\n"
    "                       letter where none is set)";
extern const OptionSpec TimeSpec;

}  // namespace air::ledger
