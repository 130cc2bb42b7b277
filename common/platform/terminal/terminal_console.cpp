// The ncursesw console. Output goes through curses (which knows each
// terminal's escape codes and sends only what differs from the screen it
// last drew); input is read from standard input directly and decoded by the
// KeyDecoder, so the same key table serves xterm, tmux, screen and the Linux
// console, and a wait for a key is one poll() on the terminal and the signal
// wake pipe, with no time limit unless an Esc is waiting for its sequence.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/terminal_console.h"

#include <curses.h>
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
#include <cwchar>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tone_pacer.h"

// Last: it defines a macro for every terminfo capability name.
#include <term.h>

namespace air {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<short, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

TerminalConsole* g_open = nullptr;

// A terminfo string capability, or empty when the terminal has none.
std::string Capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    // Drop padding ("$<5>"): no terminal we draw on needs it.
    std::string out;
    for (std::size_t i = 0; s[i] != '\0'; ++i) {
        if (s[i] == '$' && s[i + 1] == '<') {
            const char* end = std::strchr(s + i, '>');
            if (end) {
                i = static_cast<std::size_t>(end - s);
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Curses draws wide characters only in a UTF-8 locale. Every terminal we
// serve speaks UTF-8; when the user's locale says otherwise (plain "C"),
// character handling falls back to C.UTF-8 so the CP437 glyphs still show.
void UseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    if (codeset == "UTF-8" || codeset == "utf8") return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

// How the model's cursor looks on the terminal (see the header). The
// values of the shown ones are their DECSCUSR numbers.
enum class CursorLook { Unknown = -2, Hidden = -1, BlinkingBlock = 1, SteadyBlock = 2, Underline = 3 };

CursorLook LookOf(const TextScreen& s) {
    if (!s.CursorVisible()) return CursorLook::Hidden;
    const int first = s.CursorFirstScan();
    const int last = s.CursorLastScan();
    if (first >= 32) return CursorLook::Hidden;
    const bool tall = last < first || last - first + 1 >= 4;
    if (!tall) return CursorLook::Underline;
    return first <= 1 ? CursorLook::SteadyBlock : CursorLook::BlinkingBlock;
}

// Straight to the terminal, after curses has flushed what it drew.
void WriteTerminal(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;  // a terminal that is gone: nothing to do
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

struct TerminalConsole::Impl {
    SCREEN* term = nullptr;
    termios shellModes{};
    bool haveShellModes = false;
    bool open = false;
    bool hungUp = false;

    // Input.
    KeyDecoder decoder;
    std::deque<Key> queue;
    Clock::time_point lastByte{};

    // Output.
    std::array<wchar_t, 256> glyphs{};
    std::array<Cell, TextScreen::Rows * TextScreen::Cols> shown{};
    bool fullRedraw = true;
    std::uint64_t shownVersion = 0;
    int shownRow = -1, shownCol = -1;
    CursorLook shownLook = CursorLook::Unknown;
    bool tooSmall = false;
    int termRows = 0, termCols = 0;

    int colors = 0;
    std::map<int, short> pairs;
    short nextPair = 1;

    bool shapes = false;     // terminfo Ss: the cursor's shape can be set
    std::string shapeSet;    // terminfo Ss
    std::string shapeReset;  // terminfo Se: the terminal's own cursor
    bool shapeSent = false;  // a shape other than the terminal's own was set
    bool pendingShape = false;  // to be sent once curses has flushed the frame

    // --- set-up and tear-down -------------------------------------------

    void Start();
    void Stop();
    void PrepareGlyphs();
    void ImportTerminfoKeys();
    std::string RestoreBytes() const;

    // --- output ----------------------------------------------------------

    void Render(const TextScreen& screen);
    void DrawCell(int row, int col, const Cell& cell);
    void StyleFor(const Cell& cell, attr_t& attr, short& pair);
    short PairFor(short fg, short bg);
    void ApplyCursor(const TextScreen& screen);
    void SendShape();
    void DrawNotice();
    void CheckSize(const TextScreen& screen);

    // --- input -----------------------------------------------------------

    void Pump(std::optional<Clock::time_point> deadline, const TextScreen& screen);
    void ReadInput();
    void Deliver(const std::vector<Key>& keys);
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
    UseUtf8Locale();
    // Timed waits end when asked, not up to 50 us later: a tone is 5.5 ms.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;

    // Our handlers go in first: curses then leaves SIGINT, SIGTERM and
    // SIGWINCH alone instead of installing its own.
    terminal_signals::Install();
    use_tioctl(TRUE);
    // Look the terminal type up first: a failed newterm() leaves memory
    // behind, a failed setupterm() does not.
    int lookup = 0;
    const char* termName = std::getenv("TERM");
    const std::string typeName = termName ? termName : "";
    std::string refusal;
    if (setupterm(nullptr, STDOUT_FILENO, &lookup) != OK) {
        refusal = "its type is unknown.";
    } else {
        // A full screen needs the cursor put anywhere: a "dumb" terminal or a
        // printing one would run every text into one line.
        const bool addressable = !Capability("cup").empty();
        del_curterm(cur_term);
        if (addressable) {
            term = newterm(nullptr, stdout, stdin);
            if (term == nullptr) refusal = "its type is unknown.";
        } else {
            refusal = "it cannot move the cursor.";
        }
    }
    if (term == nullptr) {
        terminal_signals::Uninstall();
        throw std::runtime_error("AirLedger cannot use this terminal (TERM=" + typeName + "): " + refusal);
    }
    open = true;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    typeahead(-1);  // we read the keyboard ourselves; curses must not
    set_escdelay(EscapeDelayMs);

    // Curses ends every update by setting the terminal's attributes back to
    // normal (24 bytes on xterm, more than a typed character needs) unless
    // the terminal is known to keep attributes without magic cookies; ours
    // are all of that kind (a terminal with cookies says so with xmc > 0).
    if (magic_cookie_glitch < 0) magic_cookie_glitch = 0;
    if (has_colors()) {
        start_color();
        colors = COLORS;
    }
    // Cursor shapes only where the terminal says it has them; its own
    // reset string puts the user's cursor back.
    shapeSet = Capability("Ss");
    shapeReset = Capability("Se");
    shapes = !shapeSet.empty();

    PrepareGlyphs();
    ImportTerminfoKeys();
    if (haveShellModes) terminal_signals::SetEmergencyRestore(RestoreBytes(), shellModes);
    getmaxyx(stdscr, termRows, termCols);
}

std::string TerminalConsole::Impl::RestoreBytes() const {
    std::string s = Capability("sgr0") + Capability("cnorm");
    if (shapes) s += shapeReset;
    s += Capability("rmkx") + Capability("rmcup");
    return s;
}

void TerminalConsole::Impl::PrepareGlyphs() {
    for (int b = 0; b < 256; ++b) {
        auto g = static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(b)));
        // A glyph the locale thinks is not one cell wide would shift the
        // rest of the row.
        if (wcwidth(g) != 1) g = L'?';
        glyphs[static_cast<std::size_t>(b)] = g;
    }
    glyphs[0] = L' ';
}

// The terminal's own key strings come last: they only fill gaps in the
// built-in table, never override it.
void TerminalConsole::Impl::ImportTerminfoKeys() {
    for (const std::string& cap : KeyCapabilityNames()) {
        const std::string bytes = Capability(cap.c_str());
        if (bytes.empty()) continue;
        if (auto key = KeyFromCapabilityName(cap)) decoder.AddSequence(bytes, *key);
    }
}

void TerminalConsole::Impl::Stop() {
    if (!open) return;
    open = false;
    // After a hang-up these writes fail at once (EIO, and SIGPIPE is
    // ignored), so they are made all the same.
    curs_set(1);
    keypad(stdscr, FALSE);
    endwin();
    if (shapeSent) WriteTerminal(shapeReset);
    delscreen(term);
    term = nullptr;
    if (haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
    terminal_signals::Uninstall();
}

// ------------------------------------------------------------------------
// Output.

short TerminalConsole::Impl::PairFor(short fg, short bg) {
    const int keyId = fg * 256 + bg;
    auto it = pairs.find(keyId);
    if (it != pairs.end()) return it->second;
    if (nextPair >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's default
    const short pair = nextPair++;
    init_pair(pair, fg, bg);
    pairs.emplace(keyId, pair);
    return pair;
}

void TerminalConsole::Impl::StyleFor(const Cell& cell, attr_t& attr, short& pair) {
    const int fg = cell.fg & 15;
    const int bg = cell.bg & 7;
    attr = (cell.fg & 16) ? A_BLINK : A_NORMAL;
    pair = 0;
    if (colors >= 16) {
        pair = PairFor(static_cast<short>(kDosToAnsi[fg & 7] + (fg & 8)), kDosToAnsi[bg]);
    } else if (colors >= 8) {
        pair = PairFor(kDosToAnsi[fg & 7], kDosToAnsi[bg]);
        if (fg & 8) attr |= A_BOLD;
    } else {
        if (bg != 0) attr |= A_REVERSE;
        if (fg & 8) attr |= A_BOLD;
    }
}

void TerminalConsole::Impl::DrawCell(int row, int col, const Cell& cell) {
    attr_t attr;
    short pair;
    StyleFor(cell, attr, pair);
    const wchar_t text[2] = {glyphs[cell.ch], L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attr, pair, nullptr);
    // The bottom-right cell returns ERR (the cursor cannot move past it)
    // but is drawn all the same.
    mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalConsole::Impl::ApplyCursor(const TextScreen& screen) {
    const CursorLook look = LookOf(screen);
    if (look == shownLook) return;
    if (look == CursorLook::Hidden) {
        curs_set(0);
    } else if (shapes || look == CursorLook::Underline) {
        curs_set(1);
    } else {
        curs_set(2);  // no shapes: a block is the "very visible" cursor
    }
    shownLook = look;
    pendingShape = shapes && look != CursorLook::Hidden;
}

void TerminalConsole::Impl::SendShape() {
    if (!pendingShape) return;
    pendingShape = false;
    WriteTerminal(tiparm(shapeSet.c_str(), static_cast<int>(shownLook)));
    shapeSent = true;
}

void TerminalConsole::Impl::Render(const TextScreen& screen) {
    if (!open || hungUp || tooSmall) return;
    bool changed = fullRedraw;
    if (fullRedraw || screen.Version() != shownVersion) {
        for (int r = 0; r < TextScreen::Rows; ++r) {
            for (int c = 0; c < TextScreen::Cols; ++c) {
                const Cell& cell = screen.At(r + 1, c + 1);
                Cell& old = shown[static_cast<std::size_t>(r * TextScreen::Cols + c)];
                if (fullRedraw || !(cell == old)) {
                    DrawCell(r, c, cell);
                    old = cell;
                    changed = true;
                }
            }
        }
        shownVersion = screen.Version();
    }
    const int row = screen.Row() - 1;
    const int col = std::min(screen.Col(), TextScreen::Cols) - 1;
    if (row != shownRow || col != shownCol || LookOf(screen) != shownLook) changed = true;
    if (!changed) return;
    wmove(stdscr, row, col);
    ApplyCursor(screen);
    shownRow = row;
    shownCol = col;
    wnoutrefresh(stdscr);
    doupdate();
    SendShape();
    fullRedraw = false;
}

void TerminalConsole::Impl::DrawNotice() {
    erase();
    curs_set(0);
    shownLook = CursorLook::Unknown;
    // Word-wrapped to the width there is; the sizes stay in one piece.
    const std::vector<std::string> words = {
        "AirLedger", "needs", "a", "terminal", "of", "at", "least", "80 x 25",
        "(now " + std::to_string(termCols) + " x " + std::to_string(termRows) + ").",
        "Please", "enlarge", "the", "window."};
    int row = 0;
    std::string line;
    auto flush = [&] {
        if (row < termRows) mvaddnstr(row, 0, line.c_str(), termCols);
        ++row;
        line.clear();
    };
    for (const std::string& word : words) {
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > termCols) flush();
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) flush();
    wnoutrefresh(stdscr);
    doupdate();
}

void TerminalConsole::Impl::CheckSize(const TextScreen& screen) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
    }
    getmaxyx(stdscr, termRows, termCols);
    const bool small = termRows < TextScreen::Rows || termCols < TextScreen::Cols;
    tooSmall = small;
    if (small) {
        DrawNotice();
        return;
    }
    // Back to a usable size (or a size change that keeps it usable): the
    // whole model is drawn again onto a cleared terminal.
    clearok(curscr, TRUE);
    erase();
    fullRedraw = true;
    shownRow = shownCol = -1;
    shownLook = CursorLook::Unknown;
    Render(screen);
}

// ------------------------------------------------------------------------
// Input.

void TerminalConsole::Impl::Deliver(const std::vector<Key>& keys) {
    // Keys typed while the size notice shows were typed blind: dropped.
    if (tooSmall) return;
    for (const Key& k : keys) queue.push_back(k);
}

void TerminalConsole::Impl::ReadInput() {
    unsigned char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) Deliver(decoder.Feed(buf[i]));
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
    if (terminal_signals::TakeResize() && !hungUp) CheckSize(screen);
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
        throw std::runtime_error(
            "AirLedger needs a terminal: its standard input and output must both be a terminal.");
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
    for (;;) {
        Present();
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
    // What already reached us, what the terminal driver holds, and what
    // curses may have buffered.
    for (;;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) break;
        unsigned char buf[256];
        if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    flushinp();
    m.decoder.Reset();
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
    if (impl_->open && !impl_->hungUp) beep();
}

void TerminalConsole::Idle(double ticks) {
    const auto end = Clock::now() + TonePacer::Ticks(ticks);
    Present();
    impl_->WaitUntil(end, true, screen_);
}

void TerminalConsole::Present() { impl_->Render(screen_); }

}  // namespace air
