// Writing to a terminal whose file is non-blocking: every byte arrives, in
// order, however slowly the other end reads; a terminal that is gone ends
// the write with false instead of a hang.
#include "platform/terminal/terminal_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace air {
namespace {

TEST(TerminalWrite, ANonBlockingTerminalGetsEveryByte) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    // Far more than the pipe holds, so that writes would block many times.
    std::string bytes;
    for (int i = 0; bytes.size() < 1 << 20; ++i)
        bytes += "\x1b[" + std::to_string(i % 25 + 1) + ";1H row " + std::to_string(i);
    std::string got;
    std::thread reader([&] {
        fcntl(fds[0], F_SETFL, 0);
        char buf[4096];
        for (;;) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow terminal
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
    });
    EXPECT_TRUE(WriteAll(fds[1], bytes));
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
}

TEST(TerminalWrite, AGoneTerminalEndsTheWrite) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    close(fds[0]);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    EXPECT_FALSE(WriteAll(fds[1], std::string(100000, 'x')));
    sigaction(SIGPIPE, &old, nullptr);
    close(fds[1]);
}

}  // namespace
}  // namespace air
