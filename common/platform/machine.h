// Everything a program run needs from the machine, handed to it by main (or
// by a test): the console, the error path, the data folder, the printer and
// the rest of the system.
#pragma once

#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/error_path.h"
#include "platform/printer.h"
#include "platform/system.h"

namespace air {

struct Machine {
    Console& console;
    ErrorPath& errors;
    DataDir& dir;
    Printer& printer;
    SystemServices& system;
};

// The parts of the machine a program's state reaches for by name; both
// programs' state objects start from it.
struct MachineParts {
    explicit MachineParts(Machine& m)
        : console(m.console), screen(m.console.Screen()), errors(m.errors), dir(m.dir), printer(m.printer),
          system(m.system) {}

    Console& console;
    TextScreen& screen;
    ErrorPath& errors;
    DataDir& dir;
    Printer& printer;
    SystemServices& system;
};

// The console shows its screen before every file and printer operation, so
// that what a program writes before slow work (the owner and "LOADING",
// " CLOSING ", the printer's status) is on the terminal while the work runs.
inline void ShowScreenBeforeWork(Machine& m) {
    Console& console = m.console;
    m.dir.SetBeforeWork([&console] { console.Present(); });
    m.printer.SetBeforeWork([&console] { console.Present(); });
}

}  // namespace air
