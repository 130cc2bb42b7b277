// A test tool on the terminal backend: shows each key it receives as a line
// of text ("007 key 0 77" for an extended key, "008 char 65" for a
// character), numbered so a test can tell every key from the one before, and
// ends on "q". With a file name as argument it also writes its process id
// and every line there, and how it ended ("closed", "terminated N").
// "!" makes it abort and "#" throw an exception nothing catches, to see the
// terminal given back after a crash.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/terminal/terminal_console.h"

namespace {

FILE* g_log = nullptr;

struct Uncaught {};

void Log(const std::string& line) {
    if (!g_log) return;
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_log = std::fopen(argv[1], "w");
    Log("pid " + std::to_string(getpid()));
    try {
        auto console = air::TerminalConsole::Open();
        air::TextScreen& s = console->Screen();
        // A header in bright yellow on blue with a few CP437 glyphs
        // (corner, double bar, medium shade, e acute) to check colours and
        // characters on the real terminal.
        s.SetColor(14, 1);
        s.Print("\xc9\xcd\xbb keyprobe \xb1 \x82 - press keys, q quits ");
        s.SetColor(7, 0);
        s.EndLine();
        s.SetCursorShape(2, 10);
        int count = 0;
        for (;;) {
            const air::Key k = console->WaitKey();
            ++count;
            char line[32];
            if (k.IsExtended()) std::snprintf(line, sizeof line, "%03d key 0 %d", count, k.scan);
            else std::snprintf(line, sizeof line, "%03d char %d", count, k.ch);
            s.Print(line);
            s.EndLine();
            Log(line);
            if (!k.IsExtended() && k.ch == '!') std::abort();
            if (!k.IsExtended() && k.ch == '#') throw Uncaught{};
            if (!k.IsExtended() && k.ch == 'q') break;
        }
        console->SetFarewell("keyprobe: " + std::to_string(count) + " keys, goodbye");
        console->Close();
        Log("closed");
    } catch (const air::TerminationRequest& t) {
        // The console is gone by now: the terminal is back as it was.
        Log("terminated " + std::to_string(t.signal));
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keyprobe: %s\n", e.what());
        Log(std::string("error ") + e.what());
        return 1;
    }
    return 0;
}
