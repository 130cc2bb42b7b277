// Reading the folder through common/: DataDir for the files (case-blind DOS
// names), ParseYearFile for the year logs, ReadTitleSet for the titles. The
// error path's handler turns a failed read into a LedgerError instead of a
// retry, since there is nobody to put a disk in.
#include "airledger/log/ledger_folder.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>

#include "centlog.h"
#include "column_layout.h"

namespace air::ledger {

namespace {

// "LOG" + four digits + ".LGG", any case: the year, else 0.
int YearOfFileName(const std::string& name) {
    if (name.size() != 11) return 0;
    auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    std::string u;
    for (char c : name) u.push_back(upper(c));
    if (u.compare(0, 3, "LOG") != 0 || u.compare(7, 4, ".LGG") != 0) return 0;
    int year = 0;
    for (int i = 3; i < 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(u[static_cast<std::size_t>(i)]))) return 0;
        year = year * 10 + (u[static_cast<std::size_t>(i)] - '0');
    }
    return year;
}

}  // namespace

std::string DosErrorText(int dosError) {
    switch (dosError) {
    case dos::FileNotFound: return "file not found";
    case dos::PathNotFound: return "folder not found";
    case dos::InputPastEnd: return "the file ends too early";
    case dos::PermissionDenied: return "permission denied";
    case dos::PathFileAccess: return "not a file";
    case dos::DiskFull: return "disk full";
    case dos::BadFileName: return "bad file name";
    case dos::TooManyFiles: return "too many open files";
    case dos::DiskNotReady: return "disk not ready";
    default: return "input/output error";
    }
}

LedgerFolder::LedgerFolder(std::string directory, std::ostream* warnings)
    : dir_(std::move(directory), errors_), warnings_(warnings) {
    if (dir_.Store().Open()) throw LedgerError("no log-book folder " + dir_.Directory());
    // Whichever program next uses the folder removes what interrupted work
    // left (a killed conversion's PDF, a killed backup's archive).
    dir_.Store().Sweep();
    errors_.Install([this](int dosError) {
        // The storage module's line names the file, the folder and the
        // reason; the DOS number is what airbook would show for it.
        const std::string& report = errors_.Report();
        throw LedgerError((report.empty()
                               ? "cannot read " + reading_ + " in " + dir_.Directory() + ": " + DosErrorText(dosError)
                               : report) +
                          " (DOS error " + std::to_string(dosError) + ")");
    });
}

TitleSet LedgerFolder::Titles() {
    reading_ = "LOGTITLE.LGG";
    return ReadTitleSet(dir_);
}

void LedgerFolder::Warn(const std::string& text) {
    if (warnings_ && warned_.insert(text).second) *warnings_ << "airledger: warning: " << text << "\n";
}

YearScan LedgerFolder::ScanYears() const {
    std::set<int> years;
    YearScan scan;
    std::vector<std::string> names;
    if (const storage::Error e = dir_.Store().List(names))
        throw LedgerError("cannot list the files of " + dir_.Directory() + ": " + storage::Reason(e));
    for (const std::string& name : names) {
        const int year = YearOfFileName(name);
        if (year == 0) continue;
        if (year < FirstLogYear || year > LastLogYear) {
            scan.leftOut.push_back(name + " left out: airbook keeps the years " + std::to_string(FirstLogYear) +
                                   " to " + std::to_string(LastLogYear));
            continue;
        }
        // Opened as airbook opens it: a link to nothing, a link of another
        // user's, a folder or a pipe is no year.
        storage::Reader reader;
        bool missing = false;
        if (const storage::Error e = dir_.Store().OpenRead(name, reader, missing)) {
            scan.leftOut.push_back(name + " left out: " + storage::Reason(e));
            continue;
        }
        if (!years.insert(year).second)
            scan.leftOut.push_back(name + " left out: another file of the folder is that year's under another case");
    }
    scan.years.assign(years.begin(), years.end());
    return scan;
}

std::vector<int> LedgerFolder::Years() {
    YearScan scan = ScanYears();
    for (const std::string& s : scan.leftOut) Warn(s);
    return scan.years;
}

bool LedgerFolder::HasYear(int year) const { return dir_.Exists(YearFileName(year)); }

std::string LedgerFolder::YearFileName(int year) { return "LOG" + std::to_string(year) + ".LGG"; }

std::optional<std::string> LedgerFolder::YearBytes(int year) {
    std::optional<std::string> bytes = ReadFile(YearFileName(year));
    if (!bytes) return std::nullopt;
    const std::string name = YearFileName(year);
    const std::size_t size = bytes->size();
    const std::size_t record = static_cast<std::size_t>(RecordLength);
    if (size < 2 * record) {
        Warn(name + " holds " + std::to_string(size) + " bytes, less than its header and one line (" +
             std::to_string(2 * record) + "): airbook would start it as a new year");
    } else if (size % record != 0) {
        const std::size_t whole = size / record;
        const std::size_t rest = size % record;
        // The year-file reader rounds the record count: a last record more
        // than half there is read with zeros for the rest, a smaller piece
        // is not read.
        if (2 * rest >= record && whole < static_cast<std::size_t>(EndMarkerLineNumber))
            Warn(name + " ends inside line " + std::to_string(whole) + " (" + std::to_string(size) +
                 " bytes): its missing " + std::to_string(record - rest) + " bytes read as zeros");
        else
            Warn(name + " ends with " + std::to_string(rest) + " bytes of a record cut short (" + std::to_string(size) +
                 " bytes): they are not read");
    }
    return bytes;
}

std::optional<std::string> LedgerFolder::CenturyBytes() { return ReadFile("CENTURY.LGG"); }

std::optional<std::string> LedgerFolder::ReadFile(std::string_view dosName) {
    reading_ = std::string(dosName);
    // The data files only as far as their formats go (a huge or endless file
    // in their place is never read whole); anything else, LPT1 with every
    // printout, as it is.
    const std::string name(dosName);
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (::strcasecmp(name.c_str(), CenturyFileName) == 0) limit = CenturyFileLimit;
    if (::strcasecmp(name.c_str(), TitlesFileName) == 0) limit = TitlesFileLimit;
    if (YearOfFileName(name) != 0) limit = YearFileSize;
    return dir_.ReadWhole(dosName, limit);
}

std::optional<std::string> RefusedOutput(const std::string& folder, const std::string& output) {
    storage::Folder own(folder);
    if (const auto name = own.OwnFileAt(output))
        return "-o " + output + " would overwrite the log-book's " + *name + "; give another file";
    return std::nullopt;
}

}  // namespace air::ledger
