// The airledger command line: one command word out of a table of commands,
// options parsed with getopt_long (GNU style: --name=value or --name value,
// unique abbreviations, "--" ends the options, options before or after the
// command word), --help for the whole and for each command, --version, the
// data folder as --dir (default: AIRLEDGER_DIR, else the current directory), output to standard
// output or to -o FILE, messages on standard error, and exit status 0
// (done), 1 (failed) or 2 (usage).
//
// A command is one row of LedgerCommands() (commands.cpp) and its run
// function: the row names the command, its help, the options it takes and
// whether it takes operands; the parser, the help texts and the checks of
// what a command accepts all come from the rows.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "airledger/log/calendar.h"

namespace air {
class FileFaults;
}

namespace air::ledger {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// The local date and time of the system clock, read once.
Moment SystemNow();

struct LedgerIo {
    std::ostream& out;
    std::ostream& err;
    std::function<Date()> today;
    bool outIsTerminal = false;                                   // a PDF is not sent to a terminal
    std::function<Moment()> now = SystemNow;                      // the date and time in one reading
    FileFaults* faults = nullptr;                                 // a test's fault layer (kill tests of backup, roles --write)
    std::optional<std::string> environmentFolder = std::nullopt;  // AIRLEDGER_DIR, when set
};

// The local date of the system clock.
Date SystemToday();

// Runs one command; args are the arguments after the program name.
int RunLedger(const std::vector<std::string>& args, LedgerIo& io);

// Wrong usage: the message, then a pointer to the help (status 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
    std::string command;         // the command whose help to point to, when known
    bool toOverallHelp = false;  // point to 'airledger --help' even from within a command
};

// One option of a command, as --name (and -c when shortName is set).
struct OptionSpec {
    const char* name;
    const char* value;  // what the value is ("FILE"); nullptr: a flag without value
    const char* help;   // one line in the command's --help
    char shortName = 0;
};

// What the command line asked for.
struct Invocation {
    std::string command;
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;  // long name -> value ("" for a flag); the last one given wins
    bool help = false;
    bool version = false;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Option(const std::string& name, const std::string& fallback = "") const {
        const auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
};

struct Command {
    const char* name;
    const char* summary;              // one line in 'airledger --help'
    const char* usage;                // after "Usage: airledger "; may hold line breaks
    const char* description;          // what 'airledger NAME --help' explains, above the options
    std::vector<OptionSpec> options;  // besides the options every command takes
    bool takesOperands;
    int (*run)(const Invocation&, LedgerIo&);
};

// Every command, in the order 'airledger --help' lists them.
std::span<const Command> LedgerCommands();
// The options every command takes, and the only ones before the command
// word: --dir, -h/--help, --version.
std::span<const OptionSpec> CommonOptions();
// -o/--output FILE: in the options of each command that writes a result.
extern const OptionSpec OutputSpec;

// Parses the arguments after the program name; throws UsageError.
Invocation ParseLedgerArguments(const std::vector<std::string>& args);
// The texts of 'airledger --help' and 'airledger COMMAND --help', and the
// short list of the command words.
std::string OverallHelp();
std::string CommandHelp(const Command& command);
std::string CommandList();
// The help command: 'airledger help [COMMAND]'.
int RunHelp(const Invocation& inv, LedgerIo& io);

// Helpers for run functions.
// The log-book folder of --dir (default: the current directory).
std::string FolderOption(const Invocation& inv);
// A whole number option from low to high, or a number above 0.
int ParseWhole(const std::string& name, const std::string& text, int low, int high);
double ParsePositive(const std::string& name, const std::string& text);
// Writes a command's result to -o FILE, or to standard output.
void WriteOutput(const Invocation& inv, LedgerIo& io, const std::string& bytes);

}  // namespace air::ledger
