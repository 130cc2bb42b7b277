// airledger: printouts as PDF, export, totals and currency for the log-book
// folder that airbook and airtitle keep.
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "airledger/cli/command_line.h"
#include "folder_variable.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    air::ledger::LedgerIo io{std::cout, std::cerr, air::ledger::SystemToday, ::isatty(STDOUT_FILENO) == 1};
    if (const char* folder = std::getenv(air::FolderVariable)) io.environmentFolder = folder;
    const int status = air::ledger::RunLedger(std::vector<std::string>(argv + 1, argv + argc), io);
    std::cout.flush();
    return std::cout.good() ? status : air::ledger::ExitFailed;
}
