// Reading the folder through common/: DataDir for the files (case-blind DOS
// names), ParseYearFile for the year logs, ReadTitleSet for the titles. The
// error path's handler turns a failed read into a LedgerError instead of a
// retry, since there is nobody to put a disk in.
#include "airledger/log/ledger_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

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

// A listing of a folder closed however the scan ends.
struct ClosesDir {
    void operator()(DIR* d) const { ::closedir(d); }
};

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
    struct stat st {};
    if (::stat(dir_.Directory().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw LedgerError("no log-book folder " + dir_.Directory());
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
    const std::unique_ptr<DIR, ClosesDir> d(::opendir(dir_.Directory().c_str()));
    if (!d) throw LedgerError("cannot list the files of " + dir_.Directory() + ": " + std::strerror(errno));
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d.get())) names.emplace_back(e->d_name);
    const int readError = errno;
    if (readError != 0)
        throw LedgerError("cannot list the files of " + dir_.Directory() + ": " + std::strerror(readError));
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const int year = YearOfFileName(name);
        if (year == 0) continue;
        if (year < FirstLogYear || year > LastLogYear) {
            scan.leftOut.push_back(name + " left out: airbook keeps the years " + std::to_string(FirstLogYear) +
                                   " to " + std::to_string(LastLogYear));
            continue;
        }
        // stat follows a link to the file it names; lstat tells a dangling one.
        const std::string path = dir_.Directory() + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            struct stat link {};
            const bool dangling = errno == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            scan.leftOut.push_back(name + " left out: " +
                                   (dangling ? std::string("a link to nothing") : std::string(std::strerror(errno))));
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                               : S_ISFIFO(st.st_mode) ? "a named pipe"
                               : S_ISCHR(st.st_mode)  ? "a device"
                               : S_ISSOCK(st.st_mode) ? "a socket"
                                                      : "not a regular file";
            scan.leftOut.push_back(name + " left out: " + what + ", not a file");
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

namespace {

// The names the log-book programs keep in their folder.
bool IsLogBookName(const std::string& name) {
    static const char* const fixed[] = {"LOGTITLE.LGG", "CENTURY.LGG", "LPT1", "HOURS", "COST", storage::LockName};
    for (const char* f : fixed)
        if (::strcasecmp(name.c_str(), f) == 0) return true;
    return YearOfFileName(name) != 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::optional<std::string> RefusedOutput(const std::string& folder, const std::string& output) {
    const std::filesystem::path out(output);
    const std::string name = out.filename().string();
    const std::string parent = out.has_parent_path() ? out.parent_path().string() : std::string(".");
    auto refusal = [&](const std::string& own) {
        return "-o " + output + " would overwrite the log-book's " + own + "; give another file";
    };
    struct stat folderStat {
    }, parentStat{}, outStat{};
    if (IsLogBookName(name) && ::stat(folder.c_str(), &folderStat) == 0 && ::stat(parent.c_str(), &parentStat) == 0 &&
        SameFile(folderStat, parentStat))
        return refusal(name);
    if (::stat(output.c_str(), &outStat) != 0) return std::nullopt;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string own = e.path().filename().string();
        struct stat ownStat {};
        if (IsLogBookName(own) && ::stat(e.path().c_str(), &ownStat) == 0 && SameFile(ownStat, outStat))
            return refusal(own);
    }
    return std::nullopt;
}

}  // namespace air::ledger
