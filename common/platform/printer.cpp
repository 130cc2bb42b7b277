// The LPT1 device on Linux and the retrying output routine above it.
#include "platform/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

namespace air {

namespace {

using Clock = std::chrono::steady_clock;

// A write to a FIFO whose reader has gone raises SIGPIPE, which would end
// the program before the error could reach the handler. The signal is held
// back for the one call and a SIGPIPE it raised is taken off again, so the
// write just fails with EPIPE whatever the process does with the signal.
ssize_t WriteHoldingPipeSignal(int fd, const char* data, std::size_t size) {
    sigset_t pipeSet;
    sigset_t old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t n = ::write(fd, data, size);
    const int err = errno;
    if (n < 0 && err == EPIPE && !alreadyPending) {
        const timespec zero{};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return n;
}

void Rest(std::chrono::milliseconds ms) {
    timespec t{0, static_cast<long>(ms.count()) * 1000000L};
    while (::nanosleep(&t, &t) < 0 && errno == EINTR) {
    }
}

class LptDevice : public PrinterDevice {
public:
    LptDevice(DataDir& dir, std::chrono::milliseconds busyWait) : dir_(dir), busyWait_(busyWait) {}
    ~LptDevice() override {
        Close();
        Release();
    }

    // Through the storage module: a device or a FIFO is written straight
    // through, opened without blocking so that a FIFO without a reader
    // answers at once (ENXIO) instead of hanging the program; a file is
    // appended to.
    int Open() override {
        if (fd_ >= 0) return 0;
        bool stream = false;
        const storage::Error e = dir_.Store().OpenPrinter(storage::PrinterName, fd_, stream);
        stream_ = stream;
        return e.code;
    }

    // The printer's slot of the folder's locks: a program printing in
    // another terminal, or a conversion of LPT1 to PDF, holds it until its
    // job is whole. A folder whose file system has no locks prints
    // without (the storage module says so once); a lock file that cannot be
    // used fails as the data file it is.
    int Hold() override {
        const storage::Error e = dir_.Store().HoldSlot(storage::slot::Printer, storage::Wait::No, nullptr,
                                                       "a print job, process " + std::to_string(::getpid()));
        if (e.code == EAGAIN) return EBUSY;
        if (e) dir_.Fail(e);
        held_ = true;
        return 0;
    }

    void Release() override {
        if (held_) dir_.Store().ReleaseSlot(storage::slot::Printer);
        held_ = false;
    }

    int Write(std::string_view bytes, std::size_t& taken) override {
        taken = 0;
        if (fd_ < 0) {
            if (int err = Open()) return err;
        }
        const Clock::time_point deadline = Clock::now() + busyWait_;
        bool saidReady = false;
        while (taken < bytes.size()) {
            const ssize_t n = WriteHoldingPipeSignal(fd_, bytes.data() + taken, bytes.size() - taken);
            if (n > 0) {
                taken += static_cast<std::size_t>(n);
                saidReady = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (int err = WaitForRoom(deadline, saidReady)) return err;
                continue;
            }
            // The reader of a FIFO went away. The descriptor stays open: the
            // bytes still in the pipe are then read by the next reader
            // instead of being thrown away with the pipe.
            if (n < 0 && errno == EPIPE) return EPIPE;
            int err = n < 0 ? errno : EIO;
            if (stream_ && (err == EIO || err == ENOSPC)) err = PrinterStatusError(err);
            // The device must be opened again before the next try.
            Close();
            return err;
        }
        return 0;
    }

    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int DosError(int err) const override {
        if (stream_) {
            switch (err) {
            case EAGAIN:
            case ENXIO:
            case EBUSY: return dos::DeviceTimeout;
            case EPIPE:
            case ENODEV: return dos::DeviceFault;
            case ENOSPC: return dos::OutOfPaper;
            case EIO: return dos::DeviceIo;
            default: break;
            }
        }
        return DosErrorFromErrno(err);
    }

private:
    // A busy device: waits, up to the deadline, for room to write. The
    // parallel-port driver has no poll of its own and always answers
    // "ready"; when a write still finds no room after such an answer, a
    // short rest keeps the wait from spinning.
    int WaitForRoom(Clock::time_point deadline, bool& saidReady) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return EAGAIN;
            if (saidReady) Rest(std::min(left, std::chrono::milliseconds(20)));
            pollfd p{fd_, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (r < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (r == 0) {
                saidReady = false;
                continue;
            }
            if (p.revents & (POLLERR | POLLHUP)) return EPIPE;
            saidReady = true;
            return 0;
        }
    }

    // The parallel-port driver reports a printer that is off line, out of
    // paper or in error all as EIO or ENOSPC; its status lines tell them
    // apart. Off line or in error is a device fault the pilot can clear, so
    // it is retried like a missing reader; paper out keeps its own number.
    int PrinterStatusError(int err) const {
        int status = 0;
        if (::ioctl(fd_, LPGETSTATUS, &status) != 0) return err;
        return LptStatusErrno(status, err);
    }

    DataDir& dir_;
    std::chrono::milliseconds busyWait_;
    int fd_ = -1;
    bool stream_ = false;
    bool held_ = false;
};

}  // namespace

int LptStatusErrno(int status, int err) {
    if (status & LP_POUTPA) return ENOSPC;
    if (!(status & LP_PSELECD) || !(status & LP_PERRORP)) return ENODEV;
    return err;
}

std::unique_ptr<PrinterDevice> MakeLptDevice(DataDir& dir, std::chrono::milliseconds busyWait) {
    return std::make_unique<LptDevice>(dir, busyWait);
}

Printer::Printer(ErrorPath& errors, std::unique_ptr<PrinterDevice> device)
    : errors_(errors), device_(std::move(device)) {}

void Printer::Hold() {
    if (held_) return;
    if (beforeWork_) beforeWork_();
    for (;;) {
        const int err = device_->Hold();
        if (err == 0) break;
        errors_.Fail(device_->DosError(err));
        if (pause_) pause_();
    }
    held_ = true;
}

void Printer::Release() {
    if (!held_) return;
    device_->Release();
    held_ = false;
}

void Printer::BeginJob() {
    Hold();
    job_ = true;
}

void Printer::EndJob() {
    job_ = false;
    if (!open_) Release();
}

void Printer::Open() {
    Hold();
    if (beforeWork_) beforeWork_();
    for (;;) {
        const int err = device_->Open();
        if (err == 0) break;
        const int code = device_->DosError(err);
        errors_.Fail(code);
        // The handler asked for another try: wait a moment first, so a
        // device that stays away is not hammered in a tight loop.
        if (pause_) pause_();
    }
    open_ = true;
    column_ = 0;
}

void Printer::Deliver(std::string_view bytes) {
    if (beforeWork_) beforeWork_();
    while (!bytes.empty()) {
        std::size_t taken = 0;
        const int err = device_->Write(bytes, taken);
        bytes.remove_prefix(std::min(taken, bytes.size()));
        if (err == 0) continue;
        const int code = device_->DosError(err);
        errors_.Fail(code);
        // The handler asked for another try: wait a moment first, so a
        // device that stays away is not hammered in a tight loop.
        if (pause_) pause_();
    }
}

void Printer::Send(std::string_view bytes) {
    if (!open_) Open();
    if (width_ >= 255) {
        Deliver(bytes);
        return;
    }
    // The output routine breaks a line that reaches the width.
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (c == '\r') {
            column_ = 0;
        } else if (c != '\n') {
            if (column_ >= width_) {
                out += "\r\n";
                column_ = 0;
            }
            ++column_;
        }
        out.push_back(c);
    }
    Deliver(out);
}

void Printer::Line(std::string_view bytes) {
    Send(bytes);
    Send("\r\n");
}

void Printer::Close() {
    if (!open_) return;
    if (beforeWork_) beforeWork_();
    device_->Close();
    open_ = false;
    if (!job_) Release();
}

}  // namespace air
