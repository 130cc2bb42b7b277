// Open-file-description locks (F_OFD_SETLK): owned by the open lock file,
// not by the process, so closing some other descriptor of the file never
// drops them, and two folders opened in one process exclude each other as
// two programs do.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace air {

namespace {

constexpr off_t SlotSize = 64;
constexpr auto MomentWait = std::chrono::seconds(10);

}  // namespace

FolderLocks::~FolderLocks() {
    if (fd_ >= 0) ::close(fd_);
}

int FolderLocks::Open() {
    if (fd_ >= 0) return 0;
    const std::string path = dir_ + "/" + FileName;
    // Never through a link, never a FIFO that would block the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return errno == ELOOP ? EISDIR : errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    fd_ = fd;
    return 0;
}

int FolderLocks::Lock(int slot, bool wait) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot * SlotSize;
    fl.l_len = SlotSize;
    for (;;) {
        if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
        if (errno == EINTR) continue;
        return errno == EACCES ? EAGAIN : errno;
    }
}

int FolderLocks::TryHold(int slot, const std::string& who, std::string& holder) {
    if (const int err = Open()) return err;
    const int err = Lock(slot, false);
    if (err == EAGAIN) {
        char text[SlotSize] = {};
        if (::pread(fd_, text, sizeof text - 1, slot * SlotSize) < 0) text[0] = '\0';
        holder.assign(text, ::strnlen(text, sizeof text));
        if (holder.empty()) holder = "another program";
        return EAGAIN;
    }
    if (err != 0) return err;
    // Who we are, for the next program that asks. Only a courtesy: the lock
    // is what counts, so a failed write changes nothing.
    char text[SlotSize] = {};
    std::memcpy(text, who.data(), std::min(who.size(), sizeof text - 1));
    [[maybe_unused]] const ssize_t n = ::pwrite(fd_, text, sizeof text, slot * SlotSize);
    return 0;
}

int FolderLocks::HoldForAMoment(int slot) {
    if (const int err = Open()) return err;
    const auto deadline = std::chrono::steady_clock::now() + MomentWait;
    for (;;) {
        const int err = Lock(slot, false);
        if (err != EAGAIN || std::chrono::steady_clock::now() >= deadline) return err;
        // Another program is in the middle of its change: a few
        // milliseconds, so the wait neither spins nor hangs for ever.
        timespec t{0, 5 * 1000 * 1000};
        ::nanosleep(&t, nullptr);
    }
}

void FolderLocks::Release(int slot) {
    if (fd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot * SlotSize;
    fl.l_len = SlotSize;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

}  // namespace air
