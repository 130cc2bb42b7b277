// The printer device LPT1: as the programs use it: opened for a page or a
// listing, bytes sent as they are, a settable line width, and a device that
// may not be ready. A not-ready device reports error 24 or 25 through the
// ErrorPath; when the handler returns, output goes on from the first byte
// the device did not take, so nothing is lost and nothing doubled.
//
// The printer is one program's at a time: held from the opening of a
// listing to its close, or for a whole print job (the spool files and
// every listing made from them). Held by another program it is a busy
// printer (24), tried again like one.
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
    // Makes the printer this program's until Release, or returns an errno
    // (EBUSY while another program holds it).
    virtual int Hold() { return 0; }
    virtual void Release() {}
    // The DOS error number for an errno of this device.
    virtual int DosError(int err) const { return DosErrorFromErrno(err); }
};

// The file "LPT1" in the data folder: appended to when it is absent or a
// regular file; written straight through when it is a character device or
// a FIFO (a FIFO without a reader, or one that stops reading, is not
// ready). Held through the printer's slot of the folder's locks, whatever
// LPT1 is.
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

    // A print job: the printer stays this program's from BeginJob, before
    // the first byte of its spool files, to EndJob after its last listing,
    // so another program's job neither overwrites the spool files nor
    // prints between the listings.
    void BeginJob();
    void EndJob();

private:
    void Deliver(std::string_view bytes);
    void Hold();
    void Release();

    ErrorPath& errors_;
    std::unique_ptr<PrinterDevice> device_;
    std::function<void()> pause_;
    std::function<void()> beforeWork_;
    int width_ = 80;
    int column_ = 0;
    bool open_ = false;
    bool held_ = false;
    bool job_ = false;
};

// Holds the printer for one print job's scope, however the scope is left.
class PrintJobHold {
public:
    explicit PrintJobHold(Printer& printer) : printer_(printer) { printer_.BeginJob(); }
    ~PrintJobHold() { printer_.EndJob(); }
    PrintJobHold(const PrintJobHold&) = delete;
    PrintJobHold& operator=(const PrintJobHold&) = delete;

private:
    Printer& printer_;
};

}  // namespace air
