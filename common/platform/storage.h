// The one door to a log-book folder: every file operation of the three
// programs goes through here, with one policy for each thing a shared folder
// brings. The folder is opened once and worked relative to its descriptor.
//
// - Names: which files are the log-book's, and the one naming rule of
//   temporary files (".NAME.tmp-XXXXXX", beside NAME).
// - Links: a link is followed only when it belongs to the user running the
//   program (a link someone else put there never leads us to their choice of
//   file, root above all); it is resolved once, component by component, and
//   what it resolved to is used. Nothing is ever created through a link.
// - Reading: regular files only, opened without blocking, never more than
//   what the caller's format can hold.
// - Writing whole: a temporary file beside the target, fsync, rename, fsync
//   of the folder; the old file's owner, group and mode kept; a file without
//   any write permission bit is refused, to root too.
// - Locks: advisory locks with one policy where the file system has none
//   (ENOLCK, EINVAL...): the work goes on unlocked, and the folder says so
//   once (Notices) for the program to show after the terminal is restored.
// - Errors are values: an Error names the file and the reason; the log-book
//   programs turn it into a DOS error number, airledger into a line.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace air {

// The operations a test can make fail (fault injection). Allocate is every
// step that needs new room on the disk (a new file, space reserved for a
// save); SyncFolder makes a rename durable; Lock is every advisory lock.
enum class FileOp { Open, Read, Write, Flush, Rename, Close, Allocate, SyncFolder, Lock };

class FileFaults {
public:
    virtual ~FileFaults() = default;
    // Returns an errno value to fail the operation with, or 0 to let it run.
    virtual int Check(FileOp op, const std::string& path) = 0;
};

namespace storage {

class Folder;

// --- The folder's names ---------------------------------------------------

inline constexpr char TitlesName[] = "LOGTITLE.LGG";
inline constexpr char CenturyName[] = "CENTURY.LGG";
inline constexpr char RolesName[] = "LOGROLES.TXT";
inline constexpr char PrinterName[] = "LPT1";
inline constexpr char PrinterStateName[] = "LPT1.converted";
inline constexpr char HoursName[] = "HOURS";
inline constexpr char CostName[] = "COST";
inline constexpr char LockName[] = ".airledger.lock";
inline constexpr char PrintsFolderName[] = "prints";
inline constexpr char BackupsFolderName[] = "backups";

// The year of "LOGyyyy.LGG" in any case, else 0.
int YearOfName(std::string_view name);
// A file or folder of the log-book (any of the names above, or a year), in
// any case.
bool IsLogBookName(std::string_view name);
// The one naming rule of temporary files: "." + the name of the file it is
// to become + ".tmp-" + six letters or digits. Whichever program next uses
// the folder removes such a file when no live program holds it.
inline constexpr char TemporaryInfix[] = ".tmp-";
inline constexpr std::size_t TemporaryRandomLength = 6;
bool IsTemporaryName(std::string_view name);
// The file a temporary name is for ("CENTURY.LGG" of ".CENTURY.LGG.tmp-a1B2c3").
std::string TemporaryTarget(std::string_view temporaryName);

// --- Errors -----------------------------------------------------------------

struct Error {
    int code = 0;        // errno; 0: no error
    std::string action;  // "read", "write", "lock", "open"
    std::string name;    // the file's name in the folder, or the path given
    std::string why;     // the reason in words where errno would mislead
    explicit operator bool() const { return code != 0; }
};

// What a name that is no regular file, or a link not followed, fails with.
inline constexpr int NotAFile = EISDIR;

// The reason: `why`, else the system's text of the errno.
std::string Reason(const Error& e);
// One line: "cannot write CENTURY.LGG in /home/jo/log: disk full".
std::string Describe(const Error& e, const std::string& folder);

// --- Files opened for reading -----------------------------------------------

// A regular file open for reading, its size taken at open. Reads never go
// beyond that size nor beyond the limit given, so a file that grows or is
// huge (sparse) costs no more memory than its format allows.
class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(Reader&& other) noexcept;
    Reader& operator=(Reader&& other) noexcept;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    std::uint64_t Size() const { return size_; }
    // Up to `count` bytes from `offset`, fewer at the end of the file.
    Error Read(std::uint64_t offset, std::size_t count, std::string& out) const;
    void Close();

private:
    friend class Folder;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string name_;
    Folder* folder_ = nullptr;
};

// --- Temporary files ----------------------------------------------------------

// A temporary file beside its target, locked as ours while it is open (so
// the sweep of another program leaves it), removed when it is dropped
// without being committed. Commit makes it the target: fsync, the old
// file's owner, group and mode, rename, fsync of the folder.
class Temporary {
public:
    Temporary() = default;
    ~Temporary();
    Temporary(Temporary&& other) noexcept;
    Temporary& operator=(Temporary&& other) noexcept;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // The whole of `bytes` at `offset`.
    Error Write(std::uint64_t offset, std::string_view bytes);
    // Appends after what Write and Append put there so far.
    Error Append(std::string_view bytes);
    // Fails (EEXIST) when `replace` is false and the target exists by then.
    Error Commit(bool replace = true);
    void Drop();

private:
    friend class Folder;
    int fd_ = -1;
    int dirFd_ = -1;  // the folder it lies in (owned)
    std::string name_;
    std::string target_;
    std::uint64_t end_ = 0;
    Folder* folder_ = nullptr;
};

// --- Locks ------------------------------------------------------------------

// The slots of the lock file: byte ranges of ".airledger.lock", which is
// never replaced nor removed. The kernel drops a lock when its holder ends,
// even killed, so nothing stale is left. A holder writes who it is into its
// slot for the next program that asks.
namespace slot {
inline constexpr int Titles = 0;                   // the titles program's run
inline int Year(int year) { return year - 1900; }  // 1901..2099 -> 1..199: the log-book's run
inline constexpr int Century = 200;                // one read-modify-write of CENTURY.LGG
inline constexpr int Printer = 201;                // HOURS, COST and LPT1 for a whole print job, or a conversion
inline constexpr int Count = 202;
}  // namespace slot

// How long a lock is waited for.
enum class Wait { No, AMoment };
inline constexpr std::chrono::seconds MomentWait{10};

// --- The folder -------------------------------------------------------------

class Folder {
public:
    // The folder is opened at first use; "" is the current directory.
    explicit Folder(std::string path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& Path() const { return path_; }
    // The folder as messages name it: absolute once it was opened.
    const std::string& ShownPath() const { return shown_.empty() ? path_ : shown_; }
    void SetFaults(FileFaults* faults) { faults_ = faults; }
    // Called before every operation (the console shows its screen there).
    void SetBeforeWork(std::function<void()> show);
    // Who holds a slot, as the next program is told ("airbook, process 42").
    void SetHolderName(std::string who) { who_ = std::move(who); }
    // Names are DOS names, found without regard to case (the default); a
    // folder of outputs takes names exactly as given.
    void SetCaseBlind(bool caseBlind) { caseBlind_ = caseBlind; }

    // The folder's own descriptor, opened once.
    Error Open();
    int Fd() const { return fd_; }

    // The name a DOS name has in the folder: the exact name when it is
    // there, else an entry that matches it without regard to case, else the
    // name as given.
    std::string NameFor(std::string_view dosName);
    // The name is there (a link counts, also one to nothing).
    bool Exists(std::string_view dosName);
    // The path of a name, for messages only: never open it.
    std::string PathOf(std::string_view dosName);

    // Opens a data file for reading: a missing file sets `missing` and
    // returns no error; a link to nothing, a link of another user's, a
    // folder, a FIFO, a device or a socket fail with NotAFile.
    Error OpenRead(std::string_view dosName, Reader& reader, bool& missing);
    // The file's content, at most `limit` bytes; nothing when it is missing.
    Error ReadWhole(std::string_view dosName, std::size_t limit, std::optional<std::string>& content);

    // Replaces the file whole (see the file comment). With `replace` false
    // an existing file is never replaced (EEXIST). A file with other hard
    // links, or whose owner this user cannot give the new file, is written
    // over in place instead, so every name keeps seeing it and nobody's file
    // changes hands.
    Error WriteWhole(std::string_view dosName, std::string_view content, bool replace = true);
    // A new temporary file for the name (beside the file a followed link
    // names), for content written in parts; Commit it to write it whole.
    Error MakeTemporary(std::string_view dosName, Temporary& temp);
    // Sets room aside for the next WriteWhole of the name (a temporary file
    // of `bytes` allocated), so a disk that fills up meanwhile cannot stop
    // that save. The reservations go with DropReservations.
    Error Reserve(std::string_view dosName, std::size_t bytes);
    void DropReservations();
    // Creates the file empty when it is not there.
    Error CreateIfMissing(std::string_view dosName);
    // Opens the printer (LPT1) to write to, the descriptor the caller's: a
    // character device or a FIFO (`stream`) without blocking, so a FIFO
    // nobody reads answers ENXIO at once; a regular file, made when it is
    // not there, for appending. Anything else fails with NotAFile.
    Error OpenPrinter(std::string_view dosName, int& fd, bool& stream);
    // A file the program will replace must let it, checked when it is
    // opened: one without any write permission bit is refused to everyone.
    Error CheckWritable(std::string_view dosName);
    // Removes a file of the folder (never through a link).
    Error Remove(std::string_view name);
    // The names in the folder, sorted.
    Error List(std::vector<std::string>& names);

    // A folder inside this one (prints/, backups/), made when `create` and
    // it is not there; a link to a folder only when it is ours.
    Error SubFolder(std::string_view name, bool create, std::unique_ptr<Folder>& sub);

    // Removes the temporary files that interrupted work left in the folder,
    // in prints/ and backups/, and beside the files our links lead to, when
    // no live program holds them. With `keepRoom`, the folder's own that
    // are this user's alone (no other name) are kept instead, locked as
    // ours: Reserve takes one over as the room for the same file (a
    // program killed after it set room aside, or in the middle of a save,
    // leaves that room), and DropLeftovers removes those it did not take.
    void Sweep(bool keepRoom = false);
    void DropLeftovers();
    // The same sweep of this folder alone, of the temporary files whose
    // target `of` accepts: for a folder that is not a log-book's (backup
    // --to DIR), where other programs' files are left alone.
    void SweepTemporaries(const std::function<bool(std::string_view target)>& of);

    // Whether `path` (an output a command was given) is one of the folder's
    // own files: by name in the folder (any case), by identity (a hard link
    // or a link that leads to one, dangling ones included). Returns the
    // name it is, else nothing.
    std::optional<std::string> OwnFileAt(const std::string& path);

    // Slot locks. 0 when held (also where the file system has no locks: the
    // folder then notes it once), EAGAIN when another program holds the slot
    // (`holder` says who, made safe for a terminal), else an error.
    // `who` is written into the slot for the next program that asks; by
    // default the folder's holder name.
    Error HoldSlot(int slot, Wait wait, std::string* holder = nullptr, std::string_view who = {});
    void ReleaseSlot(int slot);
    // Locks a file this program opened (LPT1 while a printout is written
    // into it or converted), with the same policy; released by closing it.
    Error LockOpenFile(int fd, std::string_view name, Wait wait);

    // What the program should tell once the terminal is its own again
    // ("no locks on this file system"), each line once.
    const std::vector<std::string>& Notices() const { return notices_; }

    // For the fault layer of tests: 0 or the errno an operation fails with.
    int Check(FileOp op, std::string_view name);

private:
    friend class Temporary;
    friend class Reader;
    struct Place;
    struct Spare;
    struct Leftover {
        int fd;  // open for writing, locked
        std::string name;
    };

    Error Resolve(std::string_view name, Place& place, const char* action);
    Error NewTemporary(Place& place, Temporary& temp);
    // `fd` becomes `temp`, the temporary of `place` (true), when it is still
    // the file named `name` beside it; otherwise it stays the caller's.
    bool AdoptTemporary(int fd, const Place& place, const std::string& name, Temporary& temp);
    Error WriteInPlace(Place& place, std::string_view content);
    Error CommitTemporary(Temporary& temp, bool replace);
    int FlockPolicy(int fd, std::string_view name, Wait wait);
    void NoLocks(std::string_view what);
    void SweepIn(int dirFd, const std::function<bool(std::string_view target)>& of);
    void RemoveUnheld(int dirFd, const std::vector<std::string>& names, std::vector<Leftover>* keep);
    bool TakeLeftover(Place& place, Temporary& temp);
    int OpenLockFile();

    std::string path_;
    std::string shown_;
    int fd_ = -1;
    int lockFd_ = -1;
    FileFaults* faults_ = nullptr;
    std::function<void()> beforeWork_;
    std::string who_ = "a log-book program";
    std::map<std::string, std::unique_ptr<Spare>> spares_;
    std::vector<Leftover> leftovers_;
    std::vector<std::string> notices_;
    bool saidNoLocks_ = false;
    bool caseBlind_ = true;
};

// A file named by a path a command was given (an output, an input), in the
// folder the path names, with the same rules for links, reading and writing
// whole. The name is taken exactly as given.
Error ReadFileAt(const std::string& path, std::size_t limit, std::optional<std::string>& content);
// Writes whole; an output that is a terminal, a FIFO or another device is
// written straight (there is nothing to replace).
Error WriteFileAt(const std::string& path, std::string_view content);

// The same for an output made in parts: Append as it comes, Commit once at
// the end. Until Commit the old file is as it was; an output dropped
// without Commit leaves no file behind.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Error Append(std::string_view bytes);
    Error Commit();

private:
    Error Open();

    std::string path_;
    std::string name_;
    std::unique_ptr<Folder> folder_;
    Temporary temp_;
    int deviceFd_ = -1;
    bool opened_ = false;
};

// Text taken from a file, safe to show on a terminal or standard error:
// control characters (C0, DEL, C1, also as UTF-8) and bytes that are not
// UTF-8 are shown as ^X or \xNN, never sent.
std::string VisibleText(std::string_view text);

}  // namespace storage
}  // namespace air
