// The one place where a program run meets the host process.
#include "host/host_main.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/terminal/terminal_console.h"

namespace air {

int RunOnHost(const std::function<void(Machine&)>& program) {
    // A printer FIFO whose reader goes away must give an error, not kill us.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<TerminalConsole> console;
    try {
        console = TerminalConsole::Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    ErrorPath errors;
    DataDir dir(".", errors);
    Printer printer(errors, MakeLptDevice(dir));
    // Between two tries of a printer that is not ready: about half a second,
    // with the keyboard still read.
    printer.SetRetryPause([&console] { console->Idle(9); });
    dir.SetRetryPause([&console] { console->Idle(9); });
    HostSystem system;
    Machine machine{*console, errors, dir, printer, system};
    ShowScreenBeforeWork(machine);

    int status = 0;
    std::string next;
    std::string crash;
    try {
        program(machine);
    } catch (const ProgramEnd& end) {
        status = end.status;
        next = end.startProgram;
    } catch (const TerminationRequest& t) {
        status = 128 + t.signal;
    } catch (const std::exception& e) {
        crash = e.what();
        status = 70;
    }
    console->Close();
    console.reset();
    if (!crash.empty()) std::fprintf(stderr, "internal error: %s\n", crash.c_str());
    if (!next.empty()) {
        const int err = ExecProgram(next);
        std::fprintf(stderr, "could not start %s: %s\n", next.c_str(), std::strerror(err));
    }
    return status;
}

}  // namespace air
