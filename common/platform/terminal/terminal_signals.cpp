// Signal handlers of the terminal backend: a flag and a byte in the wake pipe
// for hang-up, termination and resize; restore-then-re-raise for crashes.
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace air::terminal_signals {

namespace {

constexpr std::array<int, 4> kTerminationSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile sig_atomic_t g_termination = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};

// The emergency restore, prepared outside any handler.
char g_restore[512];
volatile sig_atomic_t g_restoreLen = 0;
termios g_modes{};
volatile sig_atomic_t g_haveModes = 0;
volatile sig_atomic_t g_restored = 0;

struct sigaction g_oldTermination[kTerminationSignals.size()];
struct sigaction g_oldCrash[kCrashSignals.size()];
struct sigaction g_oldWinch;
struct sigaction g_oldTstp;
struct sigaction g_oldCont;
struct sigaction g_oldPipe;
std::terminate_handler g_oldTerminate = nullptr;
bool g_installed = false;

void Wake() {
    if (g_wake[1] >= 0) {
        const int saved = errno;
        const char b = 1;
        [[maybe_unused]] auto r = write(g_wake[1], &b, 1);
        errno = saved;
    }
}

void OnTermination(int sig) {
    if (g_termination == 0) g_termination = sig;
    Wake();
}

void OnWinch(int) {
    g_resized = 1;
    Wake();
}

void OnTstp(int) {
    g_suspend = 1;
    Wake();
}

void OnCont(int) {
    g_continued = 1;
    Wake();
}

void RestoreNow() {
    if (g_restored) return;
    g_restored = 1;
    const int saved = errno;
    if (g_restoreLen > 0) {
        [[maybe_unused]] auto r = write(STDOUT_FILENO, g_restore, static_cast<size_t>(g_restoreLen));
    }
    if (g_haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
    errno = saved;
}

void OnCrash(int sig) {
    RestoreNow();
    // Hand the signal to whoever had it before (a sanitizer's reporter or
    // the default action), now that the terminal is readable again.
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        if (kCrashSignals[i] == sig) sigaction(sig, &g_oldCrash[i], nullptr);
    raise(sig);
}

void OnTerminate() {
    RestoreNow();
    if (g_oldTerminate) g_oldTerminate();
    std::abort();
}

}  // namespace

void Install() {
    if (g_installed) return;
    g_installed = true;
    g_termination = 0;
    g_resized = 0;
    g_suspend = 0;
    g_continued = 0;
    g_restored = 0;
    if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnTermination;
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i)
        sigaction(kTerminationSignals[i], &sa, &g_oldTermination[i]);
    sa.sa_handler = OnWinch;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &g_oldWinch);
    sa.sa_handler = OnTstp;
    sigaction(SIGTSTP, &sa, &g_oldTstp);
    sa.sa_handler = OnCont;
    sigaction(SIGCONT, &sa, &g_oldCont);
    sa.sa_handler = OnCrash;
    sa.sa_flags = 0;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) sigaction(kCrashSignals[i], &sa, &g_oldCrash[i]);
    // A terminal that went away must not kill the process on a write.
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, &g_oldPipe);
    g_oldTerminate = std::set_terminate(OnTerminate);
}

void SetEmergencyRestore(const std::string& restore, const termios& modes) {
    g_restoreLen = 0;
    const std::size_t n = std::min(restore.size(), sizeof g_restore);
    std::memcpy(g_restore, restore.data(), n);
    g_restoreLen = static_cast<sig_atomic_t>(n);
    g_modes = modes;
    g_haveModes = 1;
}

void Uninstall() {
    if (!g_installed) return;
    g_installed = false;
    std::set_terminate(g_oldTerminate);
    g_oldTerminate = nullptr;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) sigaction(kCrashSignals[i], &g_oldCrash[i], nullptr);
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i)
        sigaction(kTerminationSignals[i], &g_oldTermination[i], nullptr);
    if (g_termination == SIGHUP) {
        // A hang-up comes twice (from whoever closed the terminal and from
        // the kernel); the second must not cut short the orderly end that
        // the first began. With no terminal left, there is nothing to hang
        // up any more.
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        sigemptyset(&ignore.sa_mask);
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGHUP, &ignore, nullptr);
    }
    sigaction(SIGWINCH, &g_oldWinch, nullptr);
    sigaction(SIGTSTP, &g_oldTstp, nullptr);
    sigaction(SIGCONT, &g_oldCont, nullptr);
    sigaction(SIGPIPE, &g_oldPipe, nullptr);
    g_restoreLen = 0;
    g_haveModes = 0;
    for (int& fd : g_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int WakeFd() { return g_wake[0]; }

void DrainWake() {
    if (g_wake[0] < 0) return;
    char buf[64];
    while (read(g_wake[0], buf, sizeof buf) > 0) {
    }
}

int TerminationSignal() { return g_termination; }

bool TakeResize() {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

bool TakeSuspend() {
    if (!g_suspend) return false;
    g_suspend = 0;
    return true;
}

bool TakeContinue() {
    if (!g_continued) return false;
    g_continued = 0;
    return true;
}

void StopNow() {
    struct sigaction dfl, ours;
    std::memset(&dfl, 0, sizeof dfl);
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &ours);
    raise(SIGTSTP);  // stops here until continued
    sigaction(SIGTSTP, &ours, nullptr);
}

void EmergencyRestore() { RestoreNow(); }

}  // namespace air::terminal_signals
