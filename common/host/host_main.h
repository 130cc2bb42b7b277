// Running a program on the real machine: the terminal console, the current
// directory as the data folder, LPT1 there as the printer, the host's date
// and PATH. Restores the terminal before anything is printed or another
// program is started.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace air {

struct HostProgram {
    const char* name;  // "airbook"
    const char* help;  // what --help prints
    std::function<void(Machine&)> run;
};

// Answers --help and --version, refuses any other argument (status 2), or
// runs the program; returns the process exit status.
int RunOnHost(int argc, char** argv, const HostProgram& program);

// What the arguments ask for without taking the terminal: the status to
// exit with after --help, --version or a refused argument, or nothing when
// the program is to run.
std::optional<int> AnswerArguments(const HostProgram& program, const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);

// The first titles file installed beside the programs
// (PREFIX/share/airledger/LOGTITLE.LGG for PREFIX/bin/airbook), if there is one.
std::optional<std::string> InstalledTitlesFile();

// One line telling why a program could not start in `folder` when its
// titles file is missing or cannot be read there, and how to start; nothing
// when the titles file is readable.
std::optional<std::string> TitlesFileHint(const std::string& program, const std::string& folder,
                                          const std::optional<std::string>& installedTitles);

}  // namespace air
