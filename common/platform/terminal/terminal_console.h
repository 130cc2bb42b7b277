// The console on a real terminal, with the terminal's own escape strings
// from terminfo. It draws the TextScreen model at the top-left of the
// terminal through the Painter, sending only the cells that look different
// from what the terminal shows; it reads the terminal's bytes itself and turns them
// into PC keys with the KeyDecoder; it waits for keys without spinning; and it
// gives the terminal back as it found it, on every way out, before any last
// words are printed.
//
// How the PC cursor (shaped by the first and last scan line it covers in the
// character cell) maps onto a terminal:
//   hidden, or first line 32 or more (the hide bit)  -> cursor hidden
//   4 lines or more from line 0 or 1 (e.g. 1-11)     -> steady block
//   4 lines or more from line 2 down (e.g. 2-10)     -> blinking block
//   fewer than 4 lines (the PC's underline, 6-7)     -> blinking underline
// A first line after the last (the PC drew a split block) counts as a block.
// Shapes are set with the terminal's own string (terminfo "Ss", DECSCUSR on
// xterm-like terminals) and only where it has one; elsewhere a block is the
// terminal's "very visible" cursor (cvvis) and the underline its normal
// one (cnorm). At exit the terminal's reset string ("Se") puts the user's cursor back.
#pragma once

#include <memory>
#include <optional>

#include "platform/console.h"

namespace air {

class TerminalConsole : public Console {
public:
    // Takes over the terminal on standard input and output: full-screen mode,
    // raw keys, no echo. Throws std::runtime_error with a message for the
    // user when either is not a terminal, when the terminal type is unknown,
    // or when a console is already open in this process.
    static std::unique_ptr<TerminalConsole> Open();

    // Close() if still open.
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Gives the terminal back (normal screen, modes and cursor as found),
    // then prints Farewell() there, with a line end, so that it stays
    // readable. Safe to call more than once and after a hang-up. Also run at
    // exit() when the program forgets; a crash restores the terminal too.
    void Close();
    bool IsOpen() const;

    // Keyboard calls throw TerminationRequest once a hang-up, SIGTERM, SIGINT
    // or SIGQUIT arrived, and on every call after that. Ctrl-C in the raw
    // terminal is the character 3, not a signal.
    std::optional<Key> PollKey() override;
    Key WaitKey() override;
    void FlushKeyboard() override;
    // No speaker: the screen is shown and the tone's duration waited out,
    // reading keys meanwhile.
    void Tone(double hz, double ticks) override;
    void Bell() override;
    // Waits up to `ticks`, returning early when a key arrives.
    void Idle(double ticks) override;
    void Present() override;

    // The escape delay: a lone Esc is delivered once this many milliseconds
    // passed without the rest of a sequence.
    static constexpr int EscapeDelayMs = 25;

private:
    struct Impl;
    TerminalConsole();
    std::unique_ptr<Impl> impl_;
};

}  // namespace air
