// Making and checking the backups. Each data file is opened once and read
// twice: for its digest (the manifest comes first in the archive) and into
// the archive, where its digest is taken again, so a file that changed in
// between fails the backup instead of making an archive that fails its own
// check. Only one piece of one file is in memory at a time.
#include "airledger/out/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/out/sha256.h"
#include "platform/storage.h"

namespace air::ledger {

namespace {

// No data file of a log-book comes near this; a file that does is not one.
constexpr std::int64_t MaxDataFileBytes = 16 << 20;
constexpr std::size_t Piece = 64 * 1024;
// How long a backup waits for a program to let go of a year: a save takes
// a moment, a program open on the year holds it until it ends.
constexpr auto LockWait = std::chrono::seconds(5);
constexpr char TemporaryPrefix[] = ".airledger-backup.tmp-";

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsDataFileName(const std::string& name) {
    const std::string u = Upper(name);
    if (u == "CENTURY.LGG" || u == "LOGTITLE.LGG" || u == RolesFileName) return true;
    if (u.size() != 11 || u.compare(0, 3, "LOG") != 0 || u.compare(7, 4, ".LGG") != 0) return false;
    int year = 0;
    for (std::size_t i = 3; i < 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(u[i]))) return false;
        year = year * 10 + (u[i] - '0');
    }
    return year >= FirstLogYear && year <= LastLogYear;
}

std::string Error(int err) { return std::strerror(err); }

// A descriptor closed at the end of its scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads the open file from its start in pieces, handing each to `take`;
// the bytes read. More than MaxDataFileBytes ends the backup.
template <class Take>
std::int64_t ReadPieces(int fd, const std::string& path, Take take) {
    std::string piece(Piece, '\0');
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw LedgerError("cannot read " + path + ": " + Error(errno));
        if (n == 0) return total;
        total += n;
        if (total > MaxDataFileBytes)
            throw LedgerError(path + " grew past " + std::to_string(MaxDataFileBytes) + " bytes while being read");
        take(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
}

// One data file, open, with what its first reading found.
struct DataFile {
    std::string name;
    Fd file;
    std::int64_t size = 0;
    std::int64_t mtime = 0;
    std::string digest;
};

std::vector<DataFile> OpenDataFiles(LedgerFolder& folder) {
    const std::string& dir = folder.Directory();
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw LedgerError("cannot list the files of " + dir + ": " + Error(errno));
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (IsDataFileName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<DataFile> files;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        // Never wait on a pipe that happens to bear a data file's name.
        Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.fd < 0) {
            folder.Warn(name + " left out: " + Error(errno));
            continue;
        }
        struct stat st {};
        if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            folder.Warn(name + " left out: not a regular file");
            continue;
        }
        if (st.st_size > MaxDataFileBytes)
            throw LedgerError(path + " holds " + std::to_string(st.st_size) +
                              " bytes, far more than any log-book file: no backup made");
        files.push_back(DataFile{name, std::move(fd), 0, static_cast<std::int64_t>(st.st_mtime), {}});
    }
    return files;
}

// The manifest: a line per file, by name, as sha256sum prints them.
std::string Manifest(const std::vector<DataFile>& files) {
    std::vector<const DataFile*> sorted;
    for (const DataFile& f : files) sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::string text;
    for (const DataFile* f : sorted) text += f->digest + "  " + f->name + "\n";
    return text;
}

// Every year and the century held for the whole reading, so that no
// program saves a year, or its record in CENTURY.LGG, meanwhile. Where the
// folder has no locks at all (a read-only folder, a file system without
// them), the backup goes on without them and says so.
class ReadingLocks {
public:
    explicit ReadingLocks(LedgerFolder& folder) : locks_(folder.Dir().Store()) {
        locks_.SetHolderName("airledger backup, process " + std::to_string(::getpid()));
        for (int year = FirstLogYear; year <= LastLogYear; ++year) {
            const int err = HoldYear(storage::slot::Year(year), year);
            if (err != 0) {
                folder.Warn("the folder cannot be locked (" + Error(err) +
                            "): the backup is made without waiting for other programs");
                return;
            }
        }
        const int err = locks_.HoldSlot(storage::slot::Century, storage::Wait::AMoment).code;
        if (err == EAGAIN) throw LedgerError("CENTURY.LGG is being changed by another program: no backup made");
        if (err == 0) held_.push_back(storage::slot::Century);
    }
    ~ReadingLocks() {
        for (int slot : held_) locks_.ReleaseSlot(slot);
    }
    ReadingLocks(const ReadingLocks&) = delete;
    ReadingLocks& operator=(const ReadingLocks&) = delete;

private:
    int HoldYear(int slot, int year) {
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        for (;;) {
            std::string holder;
            const int err = locks_.HoldSlot(slot, storage::Wait::No, &holder).code;
            if (err == 0) held_.push_back(slot);
            if (err != EAGAIN) return err;
            if (std::chrono::steady_clock::now() >= deadline)
                throw LedgerError(LedgerFolder::YearFileName(year) + " is in use by " + holder +
                                  ": no backup made (a backup is made while no program has a year open)");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    storage::Folder& locks_;
    std::vector<int> held_;
};

// The archive's temporary file in the target folder, removed unless it
// was renamed into place.
class TemporaryArchive {
public:
    explicit TemporaryArchive(const std::string& folder)
        : folder_(folder), path_(folder + "/" + TemporaryPrefix + "XXXXXX") {
        file_.fd = ::mkostemp(path_.data(), O_CLOEXEC);
        if (file_.fd < 0) throw LedgerError("cannot write in " + folder + ": " + Error(errno));
    }
    ~TemporaryArchive() {
        if (!committed_) ::unlink(path_.c_str());
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(file_.fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Synced and renamed to `name`, never over a file of that name.
    void Commit(const std::string& name) {
        name_ = name;
        if (::fchmod(file_.fd, 0644) != 0 || ::fsync(file_.fd) != 0) Fail(errno);
        if (::close(std::exchange(file_.fd, -1)) != 0) Fail(errno);
        const std::string target = folder_ + "/" + name;
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            // A file system without the no-replace rename: a new link
            // fails the same way on an existing name.
            if (errno != EINVAL || ::link(path_.c_str(), target.c_str()) != 0) {
                if (errno == EEXIST)
                    throw LedgerError(target + " already exists (a backup made in the same second): nothing replaced");
                Fail(errno);
            }
            ::unlink(path_.c_str());
        }
        committed_ = true;
        Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.fd >= 0) ::fsync(dir.fd);
    }

private:
    [[noreturn]] void Fail(int err) {
        throw LedgerError("cannot write " + folder_ + "/" + (name_.empty() ? "the archive" : name_) + ": " +
                          Error(err));
    }

    std::string folder_, path_, name_;
    Fd file_;
    bool committed_ = false;
};

}  // namespace

std::string ArchiveName(const Moment& at) {
    char text[40];
    std::snprintf(text, sizeof text, "airledger-%04d-%02d-%02d-%02d%02d%02d.tar", at.day.year, at.day.month, at.day.day,
                  at.hour, at.minute, at.second);
    return text;
}

bool IsOwnArchiveName(std::string_view name) {
    static constexpr std::string_view pattern = "airledger-####-##-##-######.tar";
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i])
            return false;
    }
    return true;
}

BackupMade MakeBackup(LedgerFolder& folder, const std::string& target, const Moment& at) {
    const ReadingLocks locks(folder);
    std::vector<DataFile> files = OpenDataFiles(folder);
    if (files.empty()) throw LedgerError("no data files in " + folder.Directory() + ": nothing to back up");
    const std::string& dir = folder.Directory();
    std::int64_t newest = 0;
    for (DataFile& f : files) {
        Sha256 digest;
        f.size = ReadPieces(f.file.fd, dir + "/" + f.name, [&](std::string_view piece) { digest.Update(piece); });
        f.digest = digest.Hex();
        newest = std::max(newest, f.mtime);
    }

    TemporaryArchive temporary(target);
    TarWriter tar([&](std::string_view bytes) { temporary.Write(bytes); });
    const std::string manifest = Manifest(files);
    tar.Begin(ManifestName, static_cast<std::int64_t>(manifest.size()), newest);
    tar.Data(manifest);
    BackupMade made{ArchiveName(at), {}};
    for (DataFile& f : files) {
        const std::string path = dir + "/" + f.name;
        tar.Begin(f.name, f.size, f.mtime);
        Sha256 digest;
        std::int64_t left = f.size;
        ReadPieces(f.file.fd, path, [&](std::string_view piece) {
            if (static_cast<std::int64_t>(piece.size()) > left)
                throw LedgerError(path + " changed while it was backed up: no backup made");
            left -= static_cast<std::int64_t>(piece.size());
            digest.Update(piece);
            tar.Data(piece);
        });
        if (left != 0 || digest.Hex() != f.digest)
            throw LedgerError(path + " changed while it was backed up: no backup made");
        made.files.push_back(f.name);
    }
    tar.Finish();
    temporary.Commit(made.name);
    return made;
}

ArchiveCheck CheckArchiveFile(const std::string& path) {
    Fd fd(path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.fd < 0) throw LedgerError("cannot read " + path + ": " + Error(errno));
    struct stat st {};
    if (path != "-" && (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)))
        throw LedgerError(path + " is not a file (a printer device or a pipe?)");
    return CheckArchive([&](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t n = ::read(fd.fd, buffer, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) throw LedgerError("cannot read " + path + ": " + Error(errno));
        }
    });
}

std::vector<std::string> OwnArchives(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        if (!IsOwnArchiveName(e->d_name)) continue;
        struct stat st {};
        if (::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace air::ledger
