// The airledger command line: subcommands pdf, export, totals and currency,
// --help for each and for the whole, the data folder as --dir (default: the
// current directory), output to standard output or to -o FILE, messages on
// standard error, and exit status 0 (done), 1 (failed) or 2 (usage).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "airledger/calendar.h"

namespace air::ledger {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

struct LedgerIo {
    std::ostream& out;
    std::ostream& err;
    std::function<Date()> today;
    bool outIsTerminal = false;  // a PDF is not sent to a terminal
};

// The local date of the system clock.
Date SystemToday();

// Runs one command; args are the arguments after the program name.
int RunLedger(const std::vector<std::string>& args, LedgerIo& io);

}  // namespace air::ledger
