// For the real-terminal tests: the screen the program holds, written to a
// file each time it waits for a key, so that a test can compare it with what
// the terminal shows. It exists only in builds made for testing (compiled
// with AIR_SCREEN_LOG; the programs ./run builds and cmake --install
// installs have none), and there only when the environment variable
// AIRLEDGER_SCREEN_LOG names the file. Format: tests/terminal/README.md.
#pragma once

#include "platform/text_screen.h"

namespace air {

class ScreenLog {
public:
    ScreenLog() = default;
    ~ScreenLog();
    ScreenLog(const ScreenLog&) = delete;
    ScreenLog& operator=(const ScreenLog&) = delete;

    void OpenFromEnvironment();
    // The program waits for a key with this screen.
    void Waiting(const TextScreen& screen);
    // The terminal is too small: the notice shows instead of the screen.
    void Notice();

private:
    void Write(const std::string& record);
    int fd_ = -1;
    long count_ = 0;
};

}  // namespace air
