// The LPT1 device on Linux and the retrying output routine above it.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace air {

namespace {

class LptDevice : public PrinterDevice {
public:
    explicit LptDevice(DataDir& dir) : dir_(dir) {}
    ~LptDevice() override { Close(); }

    int Open() override {
        if (fd_ >= 0) return 0;
        path_ = dir_.PathFor("LPT1");
        struct stat st {};
        const bool exists = ::stat(path_.c_str(), &st) == 0;
        stream_ = exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
        if (stream_) {
            // Non-blocking, so a FIFO without a reader answers at once
            // (ENXIO) instead of hanging the program.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        } else {
            if (exists && S_ISDIR(st.st_mode)) return EISDIR;
            fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        }
        return fd_ < 0 ? errno : 0;
    }

    int Write(std::string_view bytes, std::size_t& taken) override {
        taken = 0;
        if (fd_ < 0) {
            if (int err = Open()) return err;
        }
        while (taken < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + taken, bytes.size() - taken);
            if (n > 0) {
                taken += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A slow reader: wait a while for room before calling the
                // device not ready.
                pollfd p{fd_, POLLOUT, 0};
                int r = ::poll(&p, 1, 2000);
                if (r > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
                return r == 0 ? EAGAIN : EPIPE;
            }
            const int err = n < 0 ? errno : EIO;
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
    DataDir& dir_;
    std::string path_;
    int fd_ = -1;
    bool stream_ = false;
};

}  // namespace

std::unique_ptr<PrinterDevice> MakeLptDevice(DataDir& dir) { return std::make_unique<LptDevice>(dir); }

Printer::Printer(ErrorPath& errors, std::unique_ptr<PrinterDevice> device)
    : errors_(errors), device_(std::move(device)) {}

void Printer::Open() {
    for (;;) {
        const int err = device_->Open();
        if (err == 0) break;
        const int code = device_->DosError(err);
        errors_.Fail(code);
        if ((code == dos::DeviceTimeout || code == dos::DeviceFault) && pause_) pause_();
    }
    open_ = true;
    column_ = 0;
}

void Printer::Deliver(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t taken = 0;
        const int err = device_->Write(bytes, taken);
        bytes.remove_prefix(std::min(taken, bytes.size()));
        if (err == 0) continue;
        const int code = device_->DosError(err);
        errors_.Fail(code);
        if ((code == dos::DeviceTimeout || code == dos::DeviceFault) && pause_) pause_();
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
    device_->Close();
    open_ = false;
}

}  // namespace air
