// The machine's console as both programs use it: the text screen model, the
// keyboard, the speaker. The programs never touch a terminal; a backend
// (ncurses for people, scripted for tests) renders the screen and supplies
// keys. Waiting for a key blocks in the backend, so an idle program uses no
// processor time.
#pragma once

#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace air {

// Thrown by the keyboard calls when the terminal was closed (hang-up) or the
// process was asked to terminate. The signal handler only records the
// request; the exception is raised at the next keyboard call, a point where
// the program's state is whole.
struct TerminationRequest {
    int signal = 0;
};

class Console {
public:
    virtual ~Console() = default;

    TextScreen& Screen() { return screen_; }
    const TextScreen& Screen() const { return screen_; }

    // No wait: a key if one is waiting.
    virtual std::optional<Key> PollKey() = 0;
    // Blocks until a key arrives (the screen is shown first).
    virtual Key WaitKey() = 0;
    // Discards every key typed ahead, in the backend and in the terminal.
    virtual void FlushKeyboard() = 0;
    // A tone of `hz` for `ticks` of the 18.2 Hz clock; returns when played.
    virtual void Tone(double hz, double ticks) = 0;
    // The terminal bell (rung once by the alert sweep).
    virtual void Bell() = 0;
    // Waits about `ticks` clock ticks while keeping the screen and keyboard
    // serviced; keys typed meanwhile stay queued. Used between retries.
    virtual void Idle(double ticks) = 0;
    // Shows the screen now (the backends also do it before every wait).
    virtual void Present() = 0;

    // Text to leave on the ordinary terminal after the program's screen is
    // gone (an error message, or the last screen of a program that ends
    // without clearing it).
    void SetFarewell(std::string text) { farewell_ = std::move(text); }
    const std::string& Farewell() const { return farewell_; }

protected:
    TextScreen screen_;

private:
    std::string farewell_;
};

// A line typed at the cursor after a prompt: characters are echoed in the
// current colours over whatever the row shows (the shaded field), Backspace
// takes the last one back and restores the cell it covered, Esc clears the
// whole answer, Enter ends the input and the line. At most `maxLength`
// characters and never past column 80. The cursor is the PC's underline
// while the answer is typed; its shape before is put back at Enter. Returns
// the CP437 text typed.
std::string LineInput(Console& console, int maxLength = 255);

}  // namespace air
