// Making and checking the backups, every file operation through the
// folder's storage. Each data file is opened once and read twice: for its
// digest (the manifest comes first in the archive) and into the archive,
// where its digest is taken again, so a file that changed in between fails
// the backup instead of making an archive that fails its own check. Only
// one piece of one file is in memory at a time.
#include "airledger/out/backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "airledger/log/ledger_folder.h"
#include "airledger/out/sha256.h"
#include "platform/storage.h"

namespace air::ledger {

namespace {

// No data file of a log-book comes near this; a file that does is not one.
constexpr std::uint64_t MaxDataFileBytes = 16 << 20;
constexpr std::size_t Piece = 64 * 1024;
// How long a backup waits for a program to let go of a year: a save takes
// a moment, a program open on the year holds it until it ends.
constexpr auto LockWait = std::chrono::seconds(5);

bool IsDataFileName(const std::string& name) {
    for (const char* fixed : {storage::CenturyName, storage::TitlesName, storage::RolesName})
        if (::strcasecmp(name.c_str(), fixed) == 0) return true;
    const int year = storage::YearOfName(name);
    return year >= FirstLogYear && year <= LastLogYear;
}

// Reads the file from its start in pieces, handing each to `take`; the
// bytes read.
template <class Take>
std::uint64_t ReadPieces(const storage::Reader& file, const std::string& path, const std::string& folder, Take take) {
    std::string piece;
    std::uint64_t total = 0;
    for (;;) {
        if (storage::Error e = file.Read(total, Piece, piece)) throw LedgerError(storage::Describe(e, folder));
        if (piece.empty()) return total;
        total += piece.size();
        if (total > MaxDataFileBytes)
            throw LedgerError(path + " grew past " + std::to_string(MaxDataFileBytes) + " bytes while being read");
        take(std::string_view(piece));
    }
}

// One data file, open, with what its first reading found.
struct DataFile {
    std::string name;
    storage::Reader file;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::string digest;
};

std::vector<DataFile> OpenDataFiles(LedgerFolder& folder) {
    storage::Folder& store = folder.Dir().Store();
    std::vector<std::string> names;
    if (storage::Error e = store.List(names))
        throw LedgerError("cannot list the files of " + folder.Directory() + ": " + storage::Reason(e));
    std::vector<DataFile> files;
    for (const std::string& name : names) {
        if (!IsDataFileName(name)) continue;
        DataFile f{name, {}, 0, 0, {}};
        bool missing = false;
        if (storage::Error e = store.OpenRead(name, f.file, missing)) {
            // A name that is no file holds no data; a data file that cannot
            // be read would be missing from an archive said to be made.
            if (e.code != storage::NotAFile)
                throw LedgerError(storage::Describe(e, folder.Directory()) + ": no backup made");
            folder.Warn(name + " left out: not a regular file");
            continue;
        }
        if (missing) continue;  // gone since the listing
        if (f.file.Size() > MaxDataFileBytes)
            throw LedgerError(store.PathOf(name) + " holds " + std::to_string(f.file.Size()) +
                              " bytes, far more than any log-book file: no backup made");
        struct stat st {};
        if (::fstat(f.file.Fd(), &st) == 0) f.mtime = static_cast<std::int64_t>(st.st_mtime);
        files.push_back(std::move(f));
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
            if (const storage::Error e = HoldYear(storage::slot::Year(year), year)) {
                folder.Warn("the folder cannot be locked (" + storage::Reason(e) +
                            "): the backup is made without waiting for other programs");
                return;
            }
        }
        const storage::Error e = locks_.HoldSlot(storage::slot::Century, storage::Wait::AMoment);
        if (e.code == EAGAIN) throw LedgerError("CENTURY.LGG is being changed by another program: no backup made");
        if (!e) held_.push_back(storage::slot::Century);
    }
    ~ReadingLocks() {
        for (int slot : held_) locks_.ReleaseSlot(slot);
    }
    ReadingLocks(const ReadingLocks&) = delete;
    ReadingLocks& operator=(const ReadingLocks&) = delete;

private:
    storage::Error HoldYear(int slot, int year) {
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        for (;;) {
            std::string holder;
            const storage::Error e = locks_.HoldSlot(slot, storage::Wait::No, &holder);
            if (!e) held_.push_back(slot);
            if (e.code != EAGAIN) return e;
            if (std::chrono::steady_clock::now() >= deadline)
                throw LedgerError(LedgerFolder::YearFileName(year) + " is in use by " + holder +
                                  ": no backup made (a backup is made while no program has a year open)");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    storage::Folder& locks_;
    std::vector<int> held_;
};

// Whether a temporary file in a backups folder is one of an archive of ours.
bool IsOwnArchiveTemporary(std::string_view target) { return IsOwnArchiveName(target); }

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

std::unique_ptr<storage::Folder> OpenBackupFolder(LedgerFolder& folder, const std::string& to) {
    std::unique_ptr<storage::Folder> target;
    if (to.empty()) {
        // backups/ of the log-book folder: made when missing, never through
        // a link another user put there.
        const storage::Error e = folder.Dir().Store().SubFolder(storage::BackupsFolderName, true, target);
        if (e.code == storage::NotAFile) throw LedgerError(folder.Directory() + "/backups is not a folder");
        if (e) throw LedgerError("cannot make the folder " + folder.Directory() + "/backups: " + storage::Reason(e));
    } else {
        // A folder the user named is theirs to name; only its last part is
        // made when it is not there.
        target = std::make_unique<storage::Folder>(to);
        storage::Error e = target->Open();
        if (e.code == ENOENT) {
            const std::filesystem::path path(to);
            storage::Folder parent(path.has_parent_path() ? path.parent_path().string() : ".");
            std::unique_ptr<storage::Folder> made;
            e = parent.SubFolder(path.filename().string(), true, made);
            if (!e) e = target->Open();
        }
        if (e.code == ENOTDIR || e.code == storage::NotAFile) throw LedgerError(to + " is not a folder");
        if (e) throw LedgerError("cannot make the folder " + to + ": " + storage::Reason(e));
        // What a backup into this folder cut off left behind (the log-book
        // folder's own backups/ is swept with the folder).
        target->SweepTemporaries(IsOwnArchiveTemporary);
    }
    return target;
}

BackupMade MakeBackup(LedgerFolder& folder, storage::Folder& target, const Moment& at) {
    const ReadingLocks locks(folder);
    std::vector<DataFile> files = OpenDataFiles(folder);
    if (files.empty()) throw LedgerError("no data files in " + folder.Directory() + ": nothing to back up");
    const std::string& dir = folder.Directory();
    std::int64_t newest = 0;
    for (DataFile& f : files) {
        Sha256 digest;
        f.size = ReadPieces(f.file, dir + "/" + f.name, dir, [&](std::string_view piece) { digest.Update(piece); });
        f.digest = digest.Hex();
        newest = std::max(newest, f.mtime);
    }

    BackupMade made{ArchiveName(at), {}};
    storage::Temporary temporary;
    if (storage::Error e = target.MakeTemporary(made.name, temporary))
        throw LedgerError(storage::Describe(e, target.Path()));
    TarWriter tar([&](std::string_view bytes) {
        if (storage::Error e = temporary.Append(bytes)) throw LedgerError(storage::Describe(e, target.Path()));
    });
    const std::string manifest = Manifest(files);
    tar.Begin(ManifestName, static_cast<std::int64_t>(manifest.size()), newest);
    tar.Data(manifest);
    for (DataFile& f : files) {
        const std::string path = dir + "/" + f.name;
        tar.Begin(f.name, static_cast<std::int64_t>(f.size), f.mtime);
        Sha256 digest;
        std::uint64_t left = f.size;
        ReadPieces(f.file, path, dir, [&](std::string_view piece) {
            if (piece.size() > left) throw LedgerError(path + " changed while it was backed up: no backup made");
            left -= piece.size();
            digest.Update(piece);
            tar.Data(piece);
        });
        if (left != 0 || digest.Hex() != f.digest)
            throw LedgerError(path + " changed while it was backed up: no backup made");
        made.files.push_back(f.name);
    }
    tar.Finish();
    // Never over another archive: two backups in one second keep the first.
    if (storage::Error e = temporary.Commit(false)) {
        if (e.code == EEXIST)
            throw LedgerError(target.PathOf(made.name) +
                              " already exists (a backup made in the same second): nothing replaced");
        throw LedgerError(storage::Describe(e, target.Path()));
    }
    return made;
}

ArchiveCheck CheckArchiveFile(const std::string& path) {
    if (path == "-") {
        return CheckArchive([&](char* buffer, std::size_t size) -> std::size_t {
            for (;;) {
                const ssize_t n = ::read(STDIN_FILENO, buffer, size);
                if (n >= 0) return static_cast<std::size_t>(n);
                if (errno != EINTR) throw LedgerError("cannot read " + path + ": " + std::strerror(errno));
            }
        });
    }
    const std::filesystem::path p(path);
    storage::Folder folder(p.has_parent_path() ? p.parent_path().string() : ".");
    storage::Reader file;
    bool missing = false;
    storage::Error e = folder.OpenRead(p.filename().string(), file, missing);
    if (missing) throw LedgerError("cannot read " + path + ": " + std::strerror(ENOENT));
    if (e.code == storage::NotAFile) throw LedgerError(path + " is not a file (a printer device or a pipe?)");
    if (e) throw LedgerError("cannot read " + path + ": " + storage::Reason(e));
    std::uint64_t at = 0;
    std::string piece;
    return CheckArchive([&](char* buffer, std::size_t size) -> std::size_t {
        if (storage::Error r = file.Read(at, size, piece))
            throw LedgerError("cannot read " + path + ": " + storage::Reason(r));
        piece.copy(buffer, piece.size());
        at += piece.size();
        return piece.size();
    });
}

std::vector<std::string> OwnArchives(storage::Folder& target) {
    std::vector<std::string> names, own;
    if (target.List(names)) return own;
    for (const std::string& name : names) {
        if (!IsOwnArchiveName(name)) continue;
        // Only files: a folder or a link that bears such a name is not ours.
        storage::Reader file;
        bool missing = false;
        if (!target.OpenRead(name, file, missing) && !missing) own.push_back(name);
    }
    return own;
}

std::vector<std::string> OwnArchives(const std::string& folder) {
    storage::Folder target(folder);
    return OwnArchives(target);
}

}  // namespace air::ledger
