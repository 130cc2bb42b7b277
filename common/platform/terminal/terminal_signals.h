// Signals while the terminal backend owns the terminal. Handlers do only what
// is safe in a handler: hang-up, terminate and interrupt record a request and
// wake the key wait through a pipe; a window resize, a stop asked for from
// outside (SIGTSTP) and a continue do the same; a crash
// signal writes the prepared "leave full-screen mode" bytes, puts the saved
// terminal modes back, and then lets the signal do what it would have done.
// Nothing here knows about curses.
#pragma once

#include <termios.h>

#include <string>

namespace air::terminal_signals {

// Installs the handlers (once per open console). `restore` is written to the
// terminal and `modes` set on standard input when the process crashes.
void Install();
// Updates the bytes and modes used for the emergency restore.
void SetEmergencyRestore(const std::string& restore, const termios& modes);
// Puts every handler back as it was, except that after a hang-up SIGHUP
// stays ignored.
void Uninstall();

// The read end of the wake pipe: readable after any handled signal.
int WakeFd();
// Empties the wake pipe.
void DrainWake();

// The first termination signal received since Install, or 0.
int TerminationSignal();
// Whether the window was resized since the last call.
bool TakeResize();
// Whether a stop (SIGTSTP from outside: Ctrl-Z is a key in raw mode) was
// asked for, or the process was continued, since the last call.
bool TakeSuspend();
bool TakeContinue();
// Stops the process the way SIGTSTP would have; returns once continued.
void StopNow();

// What the crash handler does, for the other ways a process can die without
// unwinding (std::terminate): restore the terminal at once.
void EmergencyRestore();

}  // namespace air::terminal_signals
