// Running a program on the real machine: the terminal console, the log-book
// folder (--dir, else AIRLEDGER_DIR, else the current directory) as the data
// folder, LPT1 there as the printer, the host's date and PATH. Restores the terminal before anything is printed or
// another program is started.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folder_variable.h"
#include "platform/machine.h"

namespace air {

struct HostProgram {
    const char* name;   // "airbook"
    const char* about;  // what --help says of the program, between the usage and the options
    const char* keys;   // what --help says of the keys, after the options
    std::function<void(Machine&)> run;
};

// What --help prints: the usage, `about`, the options (--dir, --help,
// --version) and `keys`.
std::string HelpText(const HostProgram& program);

// Answers --help and --version, refuses any other argument (status 2), or
// runs the program; returns the process exit status.
int RunOnHost(int argc, char** argv, const HostProgram& program);

// What the arguments ask for, without taking the terminal.
struct HostArguments {
    std::optional<int> exitStatus;  // after --help, --version or a refusal; nothing: run
    std::string folder = ".";       // --dir, else the environment's folder, else "."
};

// Reads the arguments (after the program name); environmentFolder is the
// value of AIRLEDGER_DIR when it is set. Answers and refusals go to out and
// err; a folder that is not one is refused (status 2) before the run.
HostArguments AnswerArguments(const HostProgram& program, const std::vector<std::string>& args,
                              const std::optional<std::string>& environmentFolder, std::ostream& out,
                              std::ostream& err);

// "Try 'airbook --help'.": the line after every usage error of the three
// programs (airledger names the command: "Try 'airledger totals --help'.").
std::string TryHelpLine(const std::string& program);

// The first titles file installed beside the programs
// (PREFIX/share/airledger/LOGTITLE.LGG for PREFIX/bin/airbook), if there is one.
std::optional<std::string> InstalledTitlesFile();

// One line telling why a program could not start in `folder` when its
// titles file is missing or cannot be read there, and how to start; nothing
// when the titles file is readable.
std::optional<std::string> TitlesFileHint(const std::string& program, const std::string& folder,
                                          const std::optional<std::string>& installedTitles);

}  // namespace air
