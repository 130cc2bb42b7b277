// How a failure reaches the program's single handler. A platform operation
// that fails calls Fail (a device that may become ready: the printer) or End
// (everything else: a data file) with a DOS error number. For Fail the
// handler either returns, which means "try the operation again", or throws
// ProgramEnd, which unwinds to main. End never returns: a handler that
// returns from it ends the program all the same. Nothing else in the
// programs catches failures.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace air {

// The DOS error numbers this system uses (the PC BASIC runtime's numbering).
namespace dos {
inline constexpr int DeviceTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIo = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int BadFileName = 64;
inline constexpr int TooManyFiles = 67;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
}  // namespace dos

// Maps an errno value to the DOS error number a pilot would have seen.
int DosErrorFromErrno(int err);

// The end of a program run, carried from wherever it was decided to main.
struct ProgramEnd {
    int status = 0;            // process exit status
    std::string startProgram;  // a program to start in our place (full path)
};

class ErrorPath {
public:
    using Handler = std::function<void(int dosError)>;

    void Install(Handler handler) { handler_ = std::move(handler); }
    bool Installed() const { return static_cast<bool>(handler_); }

    // Reports a failure. Returns when the handler wants the operation tried
    // again; otherwise the handler throws ProgramEnd.
    void Fail(int dosError) { Fail(dosError, {}); }
    // The same, with a line for the pilot about what failed (who holds a
    // file in use), which the handler shows under its message.
    void Fail(int dosError, std::string detail) {
        lastError_ = dosError;
        detail_ = std::move(detail);
        if (!handler_) throw ProgramEnd{1, {}};
        handler_(dosError);
    }
    // A failure that is never tried again. `report` is the line for standard
    // error once the terminal is restored: the file, the folder, the reason.
    [[noreturn]] void End(int dosError, std::string detail, std::string report) {
        report_ = std::move(report);
        Fail(dosError, std::move(detail));
        throw ProgramEnd{1, {}};
    }

    // The line of the last End, for standard error ("" when none).
    const std::string& Report() const { return report_; }

    int LastError() const { return lastError_; }
    const std::string& Detail() const { return detail_; }

private:
    Handler handler_;
    int lastError_ = 0;
    std::string detail_;
    std::string report_;
};

}  // namespace air
