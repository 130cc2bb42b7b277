// A write that waits instead of dropping what would block: the painter
// counts cells as shown when it hands over their bytes, so a byte lost here
// would leave the screen stale until the next full repaint.
#include "platform/terminal/terminal_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace air {

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
            continue;
        }
        return false;  // a terminal that is gone: nothing to do
    }
    return true;
}

}  // namespace air
