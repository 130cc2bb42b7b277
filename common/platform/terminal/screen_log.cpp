// The screen log: one record per wait, each written with one write() so a
// reader never sees half of one.
#include "platform/terminal/screen_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace air {

ScreenLog::~ScreenLog() {
    if (fd_ >= 0) close(fd_);
}

void ScreenLog::OpenFromEnvironment() {
#ifdef AIR_SCREEN_LOG
    const char* path = std::getenv("AIRLEDGER_SCREEN_LOG");
    // An already open log is kept, so a second call cannot leak its descriptor.
    if (path == nullptr || *path == '\0' || fd_ >= 0) return;
    // A failed open, as when the path's last part is a symbolic link, leaves fd_ at -1, and Write
    // then does nothing.
    fd_ = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
#endif
}

void ScreenLog::Write(const std::string& record) {
    if (fd_ < 0) return;
    [[maybe_unused]] auto n = write(fd_, record.data(), record.size());
}

void ScreenLog::Waiting(const TextScreen& s) {
    // WaitKey calls this for every key, so without a log it returns before building the dump.
    if (fd_ < 0) return;
    char head[96];
    const bool shown = s.CursorVisible() && s.CursorFirstScan() < 32;
    // Notice advances the same counter, so both kinds of record share one numbering.
    std::snprintf(head, sizeof head, "wait %ld cursor %d %d %d\n", ++count_, s.Row(), s.Col(), shown ? 1 : 0);
    std::string r = head;
    r += s.DumpText();
    for (int row = 1; row <= TextScreen::Rows; ++row) {
        for (int col = 1; col <= TextScreen::Cols; ++col) {
            const Cell& c = s.At(row, col);
            char cell[8];
            // Foreground as two hex digits, then background: 14 on 1 gives "0e1".
            std::snprintf(cell, sizeof cell, "%02x%x", c.fg, c.bg);
            r += cell;
        }
        r += '\n';
    }
    r += "end\n";
    Write(r);
}

void ScreenLog::Notice() { Write("notice " + std::to_string(++count_) + "\nend\n"); }

}  // namespace air
