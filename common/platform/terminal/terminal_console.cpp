// The console on a real terminal. It draws the TextScreen model at the
// top-left of the terminal through the Painter (which sends only what
// differs, with the terminal's own escape strings from terminfo); it reads
// the terminal's bytes itself and turns them into PC keys with the
// KeyDecoder; it waits for keys without spinning, one ppoll() on the
// terminal and the signal wake pipe; and it gives the terminal back as it
// found it, on every way out, before any last words are printed.
#include "platform/terminal/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <curses.h>
#include <term.h>

#include "cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/screen_log.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_write.h"
#include "platform/terminal/tone_pacer.h"

namespace air {

namespace {

using Clock = std::chrono::steady_clock;

TerminalConsole* g_open = nullptr;

// The locale's character set, which is the terminal's. Only the character
// type is taken from the environment: nothing else of the locale is used,
// and loading all of it is a good part of the start.
struct Charset {
    bool utf8;   // otherwise the screen is drawn with the line-drawing set and ASCII
    bool ascii;  // the C locale's: no character beyond ASCII
};
Charset LocaleCharset() {
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    return {codeset == "UTF-8" || codeset == "utf8", codeset == "ANSI_X3.4-1968" || codeset == "ASCII"};
}

// Straight to the terminal, all of it: the painter has already counted
// these cells as shown.
void WriteTerminal(const std::string& bytes) { WriteAll(STDOUT_FILENO, bytes); }

// Asks the terminal for its cursor style (DECRQSS for DECSCUSR); the answer
// comes in with the keys.
constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";

// The shell's modes with input raw (no echo, no line editing, no signal
// keys, CR not turned into LF) and output untranslated.
termios RawModes(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

}  // namespace

struct TerminalConsole::Impl {
    termios shellModes{};
    bool haveShellModes = false;
    bool open = false;
    bool hungUp = false;

    // Input.
    KeyDecoder decoder;
    std::deque<Key> queue;
    Clock::time_point lastByte{};

    // Output.
    std::unique_ptr<Painter> painter;
    std::uint64_t shownVersion = 0;
    bool repaint = true;  // the painter must be asked even if the model did not change
    bool tooSmall = false;
    int termRows = 0, termCols = 0;
    std::string enterBytes, bellBytes;
    std::string rmkx, rmcup;
    std::optional<int> userCursorStyle;  // as the terminal answered, DECSCUSR number
    ScreenLog screenLog;
    // While keys typed ahead wait to be taken, the screens they make are
    // held and go out with the screen that next waits for the user: the
    // same bytes, in one write instead of one for each key.
    bool holdOutput = false;
    std::string held;

    // --- set-up and tear-down -------------------------------------------

    void Start();
    void Stop();
    void ImportTerminfoKeys();
    void EnterFullScreen();
    void LeaveFullScreen();
    std::string LeaveBytes() const;
    void PrepareEmergencyRestore();
    void Suspend();

    // --- output ----------------------------------------------------------

    void Render(const TextScreen& screen);
    // Every byte for the terminal goes through Send, in order; Release
    // writes what is held.
    void Send(const std::string& bytes);
    void Release();
    void DrawNotice();
    void CheckSize(const TextScreen& screen);

    // --- input -----------------------------------------------------------

    void Pump(std::optional<Clock::time_point> deadline, const TextScreen& screen);
    void ReadInput();
    void Deliver(const std::vector<Key>& keys);
    void TakeReplies();
    void HandleSignals(const TextScreen& screen);
    void ThrowIfTerminated() const {
        if (const int sig = terminal_signals::TerminationSignal()) throw TerminationRequest{sig};
    }
    void WaitUntil(Clock::time_point deadline, bool untilKey, const TextScreen& screen);

    TonePacer tones;
};

// ------------------------------------------------------------------------
// Set-up and tear-down.

void TerminalConsole::Impl::Start() {
    const Charset charset = LocaleCharset();
    const bool utf8 = charset.utf8;
    // Timed waits end when asked, not up to 50 us later: a tone is 5.5 ms.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;

    const char* termName = std::getenv("TERM");
    const std::string typeName = termName ? termName : "";
    int lookup = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &lookup) != OK)
        throw std::runtime_error("cannot use this terminal (TERM=" + typeName + "): its type is unknown.");
    // A full screen needs the cursor put anywhere: a "dumb" terminal or a
    // printing one would run every text into one line.
    TerminalCaps caps = TerminalCaps::FromTerminfo(utf8);
    if (caps.cup.empty()) {
        del_curterm(cur_term);
        throw std::runtime_error("cannot use this terminal (TERM=" + typeName +
                                 "): it cannot move the cursor.");
    }
    // enacs readies the line-drawing set where the terminal needs that.
    enterBytes = TerminfoString("smcup") + TerminfoString("smkx") + TerminfoString("enacs");
    // A terminal that can shape the cursor is asked which shape the user
    // has, without waiting: the answer is given back at the end.
    if (!caps.ss.empty()) enterBytes += kAskCursorStyle;
    rmkx = TerminfoString("rmkx");
    rmcup = TerminfoString("rmcup");
    bellBytes = TerminfoString("bel");
    if (bellBytes.empty()) bellBytes = TerminfoString("flash");
    // Typed characters come in the locale's set. The C locale has none
    // beyond ASCII, so there what a terminal sends beyond it can only be
    // UTF-8 (a terminal left in UTF-8 under ssh or in a container).
    decoder.SetUtf8(utf8 || charset.ascii);
    painter = std::make_unique<Painter>(std::move(caps));
    ImportTerminfoKeys();

    terminal_signals::Install();
    open = true;
    screenLog.OpenFromEnvironment();
    PrepareEmergencyRestore();
    EnterFullScreen();
}

// The normal screen comes back with the user's attributes and character
// set, a visible cursor of the user's own shape and the keypad as it was;
// the cursor is put on a new line below the last one, so that the shell's
// prompt lands under the program's screen even where the terminal keeps no
// second screen (or ignores the switch to it).
std::string TerminalConsole::Impl::LeaveBytes() const {
    const TerminalCaps& caps = painter->Caps();
    std::string out = caps.sgr0;
    if (!caps.smacs.empty()) out += caps.rmacs;  // not every sgr0 leaves the line-drawing set
    out += caps.cnorm;
    if (!caps.ss.empty()) out += userCursorStyle ? tiparm(caps.ss.c_str(), *userCursorStyle) : caps.se;
    out += rmkx;
    const int lastRow = (termRows > 0 ? termRows : TextScreen::Rows) - 1;
    out += tiparm(caps.cup.c_str(), lastRow, 0);
    out += caps.cr.empty() ? std::string("\r") : caps.cr;
    out += caps.ind.empty() ? std::string("\n") : caps.ind;
    out += rmcup;
    return out;
}

// A crash writes what LeaveBytes gives now; it changes with the terminal's
// size and the cursor style it answered.
void TerminalConsole::Impl::PrepareEmergencyRestore() {
    if (haveShellModes && painter) terminal_signals::SetEmergencyRestore(LeaveBytes(), shellModes);
}

// The terminal's own key strings come last: they only fill gaps in the
// built-in table, never override it.
void TerminalConsole::Impl::ImportTerminfoKeys() {
    for (const std::string& cap : KeyCapabilityNames()) {
        const std::string bytes = TerminfoString(cap.c_str());
        if (bytes.empty()) continue;
        if (auto key = KeyFromCapabilityName(cap)) decoder.AddSequence(bytes, *key);
    }
}

void TerminalConsole::Impl::EnterFullScreen() {
    if (haveShellModes) {
        const termios raw = RawModes(shellModes);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    }
    Send(enterBytes);
    painter->Invalidate();
    repaint = true;
}

void TerminalConsole::Impl::LeaveFullScreen() {
    Send(LeaveBytes());
    if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
}

// Ctrl-Z does not reach us as a signal (the keys are raw), but a stop sent
// from outside does: give the terminal back, stop, and take it again when
// continued.
void TerminalConsole::Impl::Suspend() {
    LeaveFullScreen();
    // In a process group without a shell to continue it the stop is
    // discarded and this returns at once: the terminal is taken again
    // either way.
    terminal_signals::StopNow();
    EnterFullScreen();
}

void TerminalConsole::Impl::Stop() {
    if (!open) return;
    open = false;
    // After a hang-up these writes fail at once (EIO, and SIGPIPE is
    // ignored), so they are made all the same.
    LeaveFullScreen();
    painter.reset();
    del_curterm(cur_term);
    terminal_signals::Uninstall();
}

// ------------------------------------------------------------------------
// Output.

void TerminalConsole::Impl::Render(const TextScreen& screen) {
    if (!open || hungUp || tooSmall) return;
    if (!repaint && screen.Version() == shownVersion) {
        // No cell changed (every change counts in the Version): only the
        // cursor may have moved or changed its look.
        const std::string bytes = painter->CursorOnly(screen);
        if (!bytes.empty()) Send(bytes);
        return;
    }
    const std::string bytes = painter->Frame(screen);
    shownVersion = screen.Version();
    repaint = false;
    if (!bytes.empty()) Send(bytes);
}

void TerminalConsole::Impl::Send(const std::string& bytes) {
    if (holdOutput) {
        held += bytes;
        return;
    }
    if (held.empty()) {
        WriteTerminal(bytes);
        return;
    }
    held += bytes;
    Release();
}

void TerminalConsole::Impl::Release() {
    if (held.empty()) return;
    WriteTerminal(held);
    held.clear();
}

void TerminalConsole::Impl::DrawNotice() {
    const TerminalCaps& caps = painter->Caps();
    // In the normal character set: the screen may have left the
    // line-drawing set on, and not every sgr0 ends it.
    std::string out = caps.sgr0 + (caps.smacs.empty() ? std::string() : caps.rmacs) + caps.civis + caps.clear;
    // Word-wrapped to the width there is; the sizes stay in one piece.
    // clang-format off
    const std::vector<std::string> words = {
        "AirLedger", "needs", "a", "terminal", "of", "at", "least", "80 x 25",
        "(now " + std::to_string(termCols) + " x " + std::to_string(termRows) + ").",
        "Please", "enlarge", "the", "window."};
    // clang-format on
    int row = 0;
    std::string line;
    auto flush = [&] {
        if (row < termRows)
            out += tiparm(caps.cup.c_str(), row, 0) + line.substr(0, static_cast<std::size_t>(termCols));
        ++row;
        line.clear();
    };
    for (const std::string& word : words) {
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > termCols) flush();
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) flush();
    Send(out);
    painter->Invalidate();
    screenLog.Notice();
}

void TerminalConsole::Impl::CheckSize(const TextScreen& screen) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        termRows = ws.ws_row;
        termCols = ws.ws_col;
    } else {
        termRows = std::max(0, tigetnum("lines"));
        termCols = std::max(0, tigetnum("cols"));
    }
    painter->SetSize(termRows, termCols);
    PrepareEmergencyRestore();
    tooSmall = termRows < TextScreen::Rows || termCols < TextScreen::Cols;
    if (tooSmall) {
        DrawNotice();
        return;
    }
    // Back to a usable size (or a size change that keeps it usable): the
    // whole model is drawn again onto a cleared terminal.
    painter->Invalidate();
    repaint = true;
    Render(screen);
    screenLog.Waiting(screen);
}

// ------------------------------------------------------------------------
// Input.

void TerminalConsole::Impl::Deliver(const std::vector<Key>& keys) {
    // Keys typed while the size notice shows were typed blind: dropped.
    if (tooSmall) return;
    for (const Key& k : keys) queue.push_back(k);
}

// What the terminal answered among the keys: the user's cursor style.
void TerminalConsole::Impl::TakeReplies() {
    if (const auto style = decoder.TakeCursorStyle()) {
        // 0 and 1 are both the blinking block; xterm takes 0 in its own way.
        userCursorStyle = std::max(1, *style);
        PrepareEmergencyRestore();
    }
}

void TerminalConsole::Impl::ReadInput() {
    unsigned char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) Deliver(decoder.Feed(buf[i]));
        TakeReplies();
        lastByte = Clock::now();
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input or an I/O error: the terminal is gone, which is a
    // hang-up whether or not the signal came.
    hungUp = true;
    raise(SIGHUP);
}

void TerminalConsole::Impl::HandleSignals(const TextScreen& screen) {
    terminal_signals::DrainWake();
    if (hungUp) return;
    const bool suspended = terminal_signals::TakeSuspend();
    if (suspended) Suspend();
    const bool continued = terminal_signals::TakeContinue();
    if (continued && !suspended) {
        // Stopped from outside (SIGSTOP): the terminal may have been used
        // by others meanwhile. Take it again and draw everything.
        EnterFullScreen();
    }
    if (terminal_signals::TakeResize() || suspended || continued) CheckSize(screen);
}

// Waits until `deadline` (none: as long as it takes) for the terminal to
// send something or a signal to arrive, and takes in what came. The wait
// is to the nanosecond (ppoll), so a tone of a few milliseconds keeps its
// length.
void TerminalConsole::Impl::Pump(std::optional<Clock::time_point> deadline, const TextScreen& screen) {
    HandleSignals(screen);
    if (terminal_signals::TerminationSignal()) return;

    if (decoder.Pending()) {
        const auto escapeEnd = lastByte + std::chrono::milliseconds(EscapeDelayMs);
        if (Clock::now() >= escapeEnd) {
            Deliver(decoder.Timeout());
            return;
        }
        if (!deadline || *deadline > escapeEnd) deadline = escapeEnd;
    }

    timespec ts{};
    if (deadline) {
        const auto left = std::max(Clock::duration::zero(), *deadline - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        ts.tv_sec = static_cast<time_t>(ns / 1000000000);
        ts.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeFd(), POLLIN, 0}};
    const int ready = ppoll(fds, fds[1].fd >= 0 ? 2 : 1, deadline ? &ts : nullptr, nullptr);
    if (ready < 0) {
        HandleSignals(screen);
        return;
    }
    if (fds[1].fd >= 0 && fds[1].revents) HandleSignals(screen);
    if (terminal_signals::TerminationSignal()) return;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ReadInput();

    if (decoder.Pending() && Clock::now() - lastByte >= std::chrono::milliseconds(EscapeDelayMs))
        Deliver(decoder.Timeout());
}

void TerminalConsole::Impl::WaitUntil(Clock::time_point deadline, bool untilKey, const TextScreen& screen) {
    // A sleeping process wakes some tens of microseconds late: sleep until
    // just before the deadline and look at the keyboard for the rest.
    constexpr auto kWakeEarly = std::chrono::microseconds(60);
    while (!terminal_signals::TerminationSignal()) {
        if (untilKey && !queue.empty()) return;
        const auto now = Clock::now();
        if (now >= deadline) return;
        Pump(deadline - now > kWakeEarly ? deadline - kWakeEarly : now, screen);
    }
}

// ------------------------------------------------------------------------
// The Console interface.

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("needs a terminal: its standard input and output must both be a terminal.");
    if (g_open) throw std::runtime_error("AirLedger's terminal is already in use by this program.");
    std::unique_ptr<TerminalConsole> console(new TerminalConsole());
    console->impl_->Start();
    g_open = console.get();
    static const bool atExitHooked = [] {
        // A program that leaves through exit() still gets its terminal back.
        std::atexit([] {
            if (g_open) g_open->Close();
        });
        return true;
    }();
    (void)atExitHooked;
    console->impl_->CheckSize(console->Screen());
    return console;
}

TerminalConsole::~TerminalConsole() { Close(); }

bool TerminalConsole::IsOpen() const { return impl_->open; }

void TerminalConsole::Close() {
    if (!impl_->open) return;
    impl_->Stop();
    if (g_open == this) g_open = nullptr;
    // Restore first, then speak: the last words land on the normal screen.
    const std::string& text = Farewell();
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (text.back() != '\n') std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

std::optional<Key> TerminalConsole::PollKey() {
    Present();
    impl_->ThrowIfTerminated();
    impl_->Pump(Clock::now(), screen_);
    impl_->ThrowIfTerminated();
    if (impl_->queue.empty()) return std::nullopt;
    const Key k = impl_->queue.front();
    impl_->queue.pop_front();
    return k;
}

Key TerminalConsole::WaitKey() {
    // The screen the program holds while it waits for the user; held back
    // while a key typed ahead is there to be taken at once.
    impl_->holdOutput = !impl_->queue.empty();
    Present();
    impl_->screenLog.Waiting(screen_);
    for (;;) {
        Present();
        impl_->holdOutput = false;
        impl_->ThrowIfTerminated();
        if (!impl_->queue.empty()) {
            const Key k = impl_->queue.front();
            impl_->queue.pop_front();
            return k;
        }
        impl_->Pump(std::nullopt, screen_);
    }
}

void TerminalConsole::FlushKeyboard() {
    Impl& m = *impl_;
    if (!m.open) return;
    // What already reached us and what the terminal driver holds. The keys
    // go; an answer of the terminal among them is still taken.
    for (;;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) break;
        unsigned char buf[256];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) m.decoder.Feed(buf[i]);
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    m.TakeReplies();
    if (!m.decoder.HoldingReply()) m.decoder.Reset();
    m.queue.clear();
}

void TerminalConsole::Tone(double /*hz*/, double ticks) {
    // The end is fixed before the screen is drawn: drawing is part of the
    // tone's time, not added to it.
    const auto end = impl_->tones.Next(Clock::now(), TonePacer::Ticks(ticks));
    Present();
    impl_->WaitUntil(end, false, screen_);
}

void TerminalConsole::Bell() {
    // The bell follows the screen it belongs to.
    Present();
    if (impl_->open && !impl_->hungUp) impl_->Send(impl_->bellBytes);
}

void TerminalConsole::Idle(double ticks) {
    const auto end = Clock::now() + TonePacer::Ticks(ticks);
    Present();
    impl_->WaitUntil(end, true, screen_);
}

void TerminalConsole::Present() {
    impl_->Render(screen_);
    if (!impl_->holdOutput) impl_->Release();
}

}  // namespace air
