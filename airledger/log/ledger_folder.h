// The log-book folder as airledger reads it: the titles, the year files and
// the century file, each through the readers airbook itself uses, so the
// two can never disagree about a file. A file that cannot be read ends the
// command with a LedgerError naming the file and the reason.
#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/error_path.h"
#include "title_set.h"
#include "year_log.h"

namespace air::ledger {

// A failure the command reports on standard error before it ends (status 1).
struct LedgerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The years airbook can open.
inline constexpr int FirstLogYear = 1901;
inline constexpr int LastLogYear = 2099;

// A DOS error number in words, for messages ("file not found").
std::string DosErrorText(int dosError);

// The year files of a folder: the years that can be read, and a sentence
// for every LOGyyyy.LGG that is left out ("LOG1990.LGG: a folder, not a
// file").
struct YearScan {
    std::vector<int> years;
    std::vector<std::string> leftOut;
};

class LedgerFolder {
public:
    // Throws LedgerError when the folder does not exist. Warnings about the
    // files read (a year file cut short) go to `warnings`, once per file,
    // as "airledger: warning: ..." lines.
    explicit LedgerFolder(std::string directory, std::ostream* warnings = nullptr);
    LedgerFolder(const LedgerFolder&) = delete;
    LedgerFolder& operator=(const LedgerFolder&) = delete;

    const std::string& Directory() const { return dir_.Directory(); }
    DataDir& Dir() { return dir_; }

    // LOGTITLE.LGG; missing or short is an error.
    TitleSet Titles();
    // The years 1901 to 2099 that have a LOGyyyy.LGG (any case) that is a
    // file, in order, and the names left out with the reason. A folder that
    // cannot be listed is an error.
    YearScan ScanYears() const;
    // ScanYears().years, with a warning for each file left out.
    std::vector<int> Years();
    bool HasYear(int year) const;
    // "LOG1988.LGG".
    static std::string YearFileName(int year);
    // The bytes of a year file, with a warning when it is cut short;
    // nothing when it does not exist. ReadFlights (flight.h) reads them
    // into flights.
    std::optional<std::string> YearBytes(int year);
    // CENTURY.LGG as it is; nothing when it does not exist.
    std::optional<std::string> CenturyBytes();
    // Any file of the folder by its DOS name; nothing when it does not exist.
    std::optional<std::string> ReadFile(std::string_view dosName);

    // Writes one warning line (once for the same text).
    void Warn(const std::string& text);

private:
    ErrorPath errors_;
    DataDir dir_;
    std::ostream* warnings_ = nullptr;
    std::set<std::string> warned_;
    std::string reading_;
};

// Why `output` may not be written by a command: it is one of the log-book's
// own files in `folder` (its DOS name there, without regard to case, or the
// same file under another name or through a link). Nothing when it may.
std::optional<std::string> RefusedOutput(const std::string& folder, const std::string& output);

}  // namespace air::ledger
