// The pseudo-terminal the benchmarks run a program on: 80x25, as the
// programs need, and a terminal type every machine has a description of.
#pragma once

#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

// Forks with the child on a new 80x25 pseudo-terminal and TERM set; the
// parent gets the master side in `master`. Returns as fork() does.
inline pid_t ForkOnTerminal(int& master) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) setenv("TERM", "xterm-256color", 1);
    return pid;
}
