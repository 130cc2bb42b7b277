// How long the tones last on the terminal console: the alert sweep (eight
// tones of 0.1 tick after the bell), the grid's scroll tone (0.5 tick),
// airtitle's key click (0.051 tick), its process sweep (21 x 0.1 tick) and a
// frame tone (1 tick), each timed from the call to its return, against the
// duration the PC gave it. The console runs on a pseudo terminal of its own
// (its output is read and thrown away); medians over the runs.
// Run: build with -DAIR_BENCH=ON, then ./tone_timing [RUNS].
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_terminal.h"
#include "platform/terminal/terminal_console.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    std::vector<double> ticks;  // one tone each
    bool bell;
};

const std::vector<Case>& Cases() {
    // clang-format off
    static const std::vector<Case> cases = {
        {"alert sweep (8 x 0.1 tick)", std::vector<double>(8, 0.1), true},
        {"scroll tone (0.5 tick)", {0.5}, false},
        {"key click (0.051 tick)", {0.051}, false},
        {"process sweep (21 x 0.1 tick)", std::vector<double>(21, 0.1), false},
        {"frame tone (1 tick)", {1.0}, false},
    };
    // clang-format on
    return cases;
}

void Child(int out, int runs) {
    auto console = air::TerminalConsole::Open();
    std::string report;
    for (const Case& c : Cases()) {
        std::vector<double> ms;
        for (int r = 0; r < runs; ++r) {
            // A pause first, as between two keys: each run is a sequence of its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto start = Clock::now();
            if (c.bell) console->Bell();
            for (double t : c.ticks) console->Tone(1000, t);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        double target = 0;
        for (double t : c.ticks) target += t / 18.2 * 1000;
        char line[200];
        std::snprintf(line, sizeof line, "%-32s median %7.3f ms (min %7.3f, max %7.3f), PC %7.3f ms, ratio %.4f\n",
                      c.name, ms[ms.size() / 2], ms.front(), ms.back(), target, ms[ms.size() / 2] / target);
        report += line;
    }
    console->Close();
    [[maybe_unused]] auto n = write(out, report.data(), report.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    int master = -1;
    const pid_t pid = ForkOnTerminal(master);
    if (pid < 0) return 1;
    if (pid == 0) {
        close(pipeFds[0]);
        Child(pipeFds[1], runs);
        _exit(0);
    }
    close(pipeFds[1]);
    // Drain the terminal output so the child never blocks on it.
    std::string report;
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) break;
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            if (read(master, buf, sizeof buf) <= 0) fds[0].fd = -1;
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(pipeFds[0], buf, sizeof buf);
            if (n <= 0) break;
            report.append(buf, static_cast<std::size_t>(n));
        }
        if (fds[0].revents & (POLLHUP | POLLERR) && !(fds[0].revents & POLLIN)) {
            // The child closed the terminal; the report follows on the pipe.
            ssize_t n;
            while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
            break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::fputs(report.c_str(), stdout);
    return report.empty() ? 1 : 0;
}
