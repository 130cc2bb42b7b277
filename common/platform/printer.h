// The printer device LPT1: as the programs use it: opened for a page or a
// listing, bytes sent as they are, a settable line width, and a device that
// may not be ready. A not-ready device reports error 24 or 25 through the
// ErrorPath; when the handler returns, output goes on from the first byte
// the device did not take, so nothing is lost and nothing doubled.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace air {

// Where the bytes go. Each call returns 0 or an errno value; Write reports
// through `taken` how many bytes the device accepted before failing.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual int Open() = 0;
    virtual int Write(std::string_view bytes, std::size_t& taken) = 0;
    virtual void Close() = 0;
    // The DOS error number for an errno of this device.
    virtual int DosError(int err) const { return DosErrorFromErrno(err); }
};

// The file "LPT1" in the data folder: appended to when it is absent or a
// regular file, locked (flock) while it is open, a file another process has
// locked being busy (error 24); written straight through when it is a
// character device or a FIFO (a FIFO without a reader, or one that stops
// reading, is not ready).
// A device that takes no bytes for `busyWait` is busy (error 24).
std::unique_ptr<PrinterDevice> MakeLptDevice(DataDir& dir,
                                             std::chrono::milliseconds busyWait = std::chrono::milliseconds(1000));

// The errno a failed write to a parallel printer stands for, from the
// printer's status lines: paper out is ENOSPC, off line or in error ENODEV
// (a device fault); otherwise `err` as it was.
int LptStatusErrno(int status, int err);

class Printer {
public:
    Printer(ErrorPath& errors, std::unique_ptr<PrinterDevice> device);

    // Called between two tries of a device that was not ready, so a retry
    // loop neither spins nor leaves the keyboard unread.
    void SetRetryPause(std::function<void()> pause) { pause_ = std::move(pause); }
    // Called before the device is opened, written or closed: the console
    // shows its screen there, so the printer status is seen while it waits.
    void SetBeforeWork(std::function<void()> show) { beforeWork_ = std::move(show); }

    // The output routine ends a line with CR LF after this many bytes (the
    // device starts at 80); 255 means no limit.
    void SetWidth(int width) { width_ = width; }
    int Width() const { return width_; }

    void Open();
    void Send(std::string_view bytes);
    void Line(std::string_view bytes = {});  // bytes, then CR LF
    void Close();
    bool IsOpen() const { return open_; }

private:
    void Deliver(std::string_view bytes);

    ErrorPath& errors_;
    std::unique_ptr<PrinterDevice> device_;
    std::function<void()> pause_;
    std::function<void()> beforeWork_;
    int width_ = 80;
    int column_ = 0;
    bool open_ = false;
};

}  // namespace air
