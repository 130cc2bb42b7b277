// Runs a full-screen program on a pseudo terminal of 80x25 (TERM
// xterm-256color), types INPUT at once, and ends as soon as the program has
// sent MARKER, killing it: timed from outside with farm-bench, it gives the
// time from exec to the first screen. Used to set airbook's start beside a
// text editor's:
//   farm-bench -n 31 --vs "first_screen 300L '' vim -u NONE -N year.txt"
//       -- first_screen '╝' '1988\r' build/bench/airbook
// (one line, run in a folder that holds the year). INPUT takes \r for Enter.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_terminal.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string marker = argv[1];
    std::string input;
    for (const char* p = argv[2]; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'r') {
            input += '\r';
            ++p;
        } else {
            input += *p;
        }
    }
    int master = -1;
    const pid_t pid = ForkOnTerminal(master);
    if (pid < 0) return 1;
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    if (!input.empty() && write(master, input.data(), input.size()) < 0) return 1;
    std::string seen;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) break;
        char buf[65536];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 0;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 1;
}
