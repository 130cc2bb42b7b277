// The storage module on POSIX calls relative to the folder's descriptor.
// Every call that can fail first asks the fault layer (tests), so each one
// can be made to fail once on every path.
#include "platform/storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace air::storage {

namespace {

// How many links one name may go through (the kernel's own limit is 40).
constexpr int MaxLinks = 16;
// Tries at a new temporary name before giving up: a name is taken only when
// another program made the same six random characters, or swept ours in the
// moment between its creation and its lock.
constexpr int TemporaryTries = 32;
// Slot n covers bytes n * 64 to n * 64 + 63 of the lock file, both as the locked range and as the
// text naming its holder. Slot 95, for LOG1995.LGG, is bytes 6080 to 6143. Programs sharing a
// folder must agree on this size, or their ranges would overlap wrongly.
constexpr std::size_t SlotSize = 64;
// Five milliseconds between two tries at a lock, used by FlockPolicy and HoldSlot while they wait
// for their deadline.
constexpr timespec LockPoll{0, 5 * 1000 * 1000};

// Sole owner of a descriptor, closed on every early return. Get lends the number, Release gives up
// ownership to the caller, and -1 stands for none. Being movable but not copyable, it cannot close
// the same descriptor twice.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { Reset(); }
    OwnedFd(OwnedFd&& o) noexcept : fd_(o.Release()) {}
    // Closes the descriptor held so far before taking the other one. OpenFolderPath and Resolve
    // rely on this when they step from one folder to the next. The self check keeps an object
    // moved onto itself from closing its own descriptor.
    OwnedFd& operator=(OwnedFd&& o) noexcept {
        if (this != &o) {
            Reset();
            fd_ = o.Release();
        }
        return *this;
    }
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// The errors by which a file system says it has no locking, as opposed to a lock someone else
// holds. The callers turn these into a single notice and carry on as if the lock had been granted.
bool NoLockErrno(int err) { return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS; }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    if (S_ISLNK(mode)) return "a link, not a file";
    return "not a regular file";
}

// Builds an Error in one expression. When `why` is left empty, Reason derives the text from the
// code instead.
Error Fail(int code, const char* action, std::string name, std::string why = {}) {
    return Error{code, action, std::move(name), std::move(why)};
}

// A folder opened to work in: readable when it can be (to list it and
// flush it), else only as a place.
int OpenFolderAt(int base, const char* name, int extra) {
    // `extra` is 0 where links may be followed and O_NOFOLLOW where they may not. A descriptor
    // from the O_PATH retry still serves for the *at calls, but reading or flushing it gives
    // EBADF, which List and SyncFolderFd each translate.
    int fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
    if (fd < 0 && errno == EACCES) fd = ::openat(base, name, O_PATH | O_DIRECTORY | O_CLOEXEC | extra);
    return fd;
}

// Opens the folder `path` names from `base`, one component at a time:
// a component that is a link is followed only when it is ours.
int OpenFolderPath(int base, const std::string& path, int depth, std::string& why) {
    // The depth is passed down through nested links and by Resolve, so a ring of links ends with
    // ELOOP instead of recursing without end.
    if (depth > MaxLinks) {
        why = "too many links";
        errno = ELOOP;
        return -1;
    }
    // An absolute path starts at the root, whatever `base` is. Otherwise the base is duplicated,
    // because `cur` closes what it holds at each step and the caller's descriptor must stay open.
    OwnedFd cur(path.size() && path[0] == '/' ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : ::dup(base));
    if (cur.Get() < 0) return -1;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        // Doubled slashes and "." components are skipped, so "a//b/./c" opens a, then b, then c. A
        // ".." is not special here: it is a folder like the others and is opened as one.
        if (part.empty() || part == ".") continue;
        struct stat st {};
        if (::fstatat(cur.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        OwnedFd next;
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid()) {
                why = "it goes through a link owned by another user (uid " + std::to_string(st.st_uid) +
                      "), which is not followed";
                errno = EACCES;
                return -1;
            }
            char text[4096];
            const ssize_t n = ::readlinkat(cur.Get(), part.c_str(), text, sizeof text - 1);
            if (n < 0) return -1;
            // The link's text is resolved from the folder the link lies in, as the kernel would do
            // it. readlinkat adds no terminating zero, so the string is built from the returned
            // length. Any `why` set deeper down reaches the caller through the same reference.
            next.Reset(OpenFolderPath(cur.Get(), std::string(text, static_cast<std::size_t>(n)), depth + 1, why));
        } else if (S_ISDIR(st.st_mode)) {
            // Should the folder be swapped for a link after the fstatat above, O_NOFOLLOW makes
            // the open fail, so the ownership rule for links cannot be skipped.
            next.Reset(OpenFolderAt(cur.Get(), part.c_str(), O_NOFOLLOW));
        } else {
            errno = ENOTDIR;
            return -1;
        }
        if (next.Get() < 0) return -1;
        cur = std::move(next);
    }
    // Ownership passes to the caller, which has to close the descriptor. On failure the result is
    // -1 with errno set, and `why` is filled in for a refused link or too many of them.
    return cur.Release();
}

std::string RandomLetters() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[TemporaryRandomLength];
    // Without enough random bytes, the letters come from the processor clock mixed with the
    // process number. That suffices because uniqueness does not rest on them: NewTemporary creates
    // with O_EXCL and tries another name when one is taken.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const auto t = static_cast<unsigned long>(std::clock()) ^ static_cast<unsigned long>(::getpid());
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(t >> (i * 5));
    }
    std::string s;
    // The array's size counts its terminating zero, hence the minus one: 62 letters and digits.
    // IsTemporaryName accepts only alphanumeric characters in this place, so a new alphabet would
    // have to stay within them.
    for (unsigned char b : bytes) s.push_back(alphabet[b % (sizeof alphabet - 1)]);
    return s;
}

// Returns 0 or an errno value. pwrite may take only part of the bytes, so the loop goes on from
// the first one not taken. Each call names its offset, which leaves the descriptor's own position
// alone. A write that takes nothing without an error is reported as ENOSPC, since looping on it
// might not end.
int WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A folder that cannot be flushed at all (some network and user-space file
// systems, a folder we may only pass through) has nothing more to give.
int SyncFolderFd(int fd) {
    if (::fsync(fd) == 0) return 0;
    const int err = errno;
    // EBADF is what fsync answers for a folder OpenFolderAt could open only with O_PATH. Other
    // errors, such as EIO, are passed on and make the save fail.
    return err == EINVAL || err == ENOTSUP || err == ENOSYS || err == EBADF ? 0 : err;
}

// The mask can be read only by setting it, and it belongs to the whole process, so it is put back
// at once. With a mask of 022 the result is 0666 & ~022 = 0644. CommitTemporary needs this because
// temporary files are created as 0600.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// An inode number is unique only within its file system, so the device has to match as well.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What a slot guards, for the fault layer and messages.
std::string SlotName(int n) {
    if (n == slot::Titles) return TitlesName;
    if (n == slot::Century) return CenturyName;
    if (n == slot::Printer) return "LPT1";
    // Year slots count from 1900: slot 95 gives "LOG1995.LGG". The three slots tested above are
    // special numbers and must be checked before this formula.
    return "LOG" + std::to_string(n + 1900) + ".LGG";
}

}  // namespace

// --- Names -------------------------------------------------------------------

int YearOfName(std::string_view name) {
    // Eleven characters are "LOG", four digits and ".LGG", in upper or lower case. 0 means the
    // name is not a year file, so "LOG0000.LGG" counts as none too. The size check comes first
    // because the comparisons below read at fixed positions.
    if (name.size() != 11) return 0;
    if (::strncasecmp(name.data(), "LOG", 3) != 0 || ::strncasecmp(name.data() + 7, ".LGG", 4) != 0) return 0;
    // Builds the number digit by digit: "1995" goes through 1, 19, 199 and 1995.
    int year = 0;
    for (std::size_t i = 3; i < 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        year = year * 10 + (name[i] - '0');
    }
    return year;
}

bool IsLogBookName(std::string_view name) {
    static const char* const fixed[] = {TitlesName, CenturyName,      RolesName, PrinterName,      HoursName,
                                        CostName,   PrinterStateName, LockName,  PrintsFolderName, BackupsFolderName};
    // strcasecmp needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string n(name);
    for (const char* f : fixed)
        if (::strcasecmp(n.c_str(), f) == 0) return true;
    return YearOfName(name) != 0;
}

// A temporary name is a dot, the target's name, the infix and the random characters. Sweep deletes
// files by this test, so it must match exactly what NewTemporary builds.
bool IsTemporaryName(std::string_view name) {
    const std::size_t infix = sizeof TemporaryInfix - 1;
    // The 2 stands for the dot and at least one character of the target's name. With the length
    // established, the subtraction below cannot wrap around.
    if (name.size() < 2 + infix + TemporaryRandomLength || name[0] != '.') return false;
    // The infix is looked for at its distance from the end, so a target whose own name contains
    // the infix is still taken apart correctly.
    const std::size_t at = name.size() - TemporaryRandomLength - infix;
    if (name.substr(at, infix) != TemporaryInfix) return false;
    for (std::size_t i = name.size() - TemporaryRandomLength; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The inverse of the name NewTemporary builds: the leading dot, the infix and the random
// characters are cut off, so a temporary made for LPT1 gives "LPT1". The result is empty for a
// name of another shape.
std::string TemporaryTarget(std::string_view temporaryName) {
    if (!IsTemporaryName(temporaryName)) return {};
    return std::string(
        temporaryName.substr(1, temporaryName.size() - 1 - TemporaryRandomLength - (sizeof TemporaryInfix - 1)));
}

// --- Errors ------------------------------------------------------------------

std::string Reason(const Error& e) {
    // A text recorded where the failure happened is more exact than one derived from the code, so
    // it goes first. The codes with wording of their own follow, and strerror covers the rest.
    if (!e.why.empty()) return e.why;
    if (e.code == NotAFile) return "not a file";
    if (e.code == EAGAIN) return "in use by another program";
    if (e.code == ENOENT) return "file not found";
    return std::strerror(e.code);
}

// Gives a line such as "cannot open LPT1 in .: file not found". Names, folder and reason each pass
// through VisibleText, so control characters in a file name cannot act on the terminal.
std::string Describe(const Error& e, const std::string& folder) {
    return "cannot " + (e.action.empty() ? std::string("use") : e.action) + " " + VisibleText(e.name) + " in " +
           VisibleText(folder.empty() ? std::string(".") : folder) + ": " + VisibleText(Reason(e));
}

// Makes text fit to show on a terminal: printable ASCII and whole UTF-8 characters pass, control
// characters take the caret form, and other bytes are written in hexadecimal. It works on bytes,
// so the result may be longer than the input.
std::string VisibleText(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            // The caret form adds 0x40: ESC, 0x1B, becomes 0x5B and shows as "^[". DEL lies
            // outside that scheme and is shown as "^?".
            out += static_cast<char>(c == 0x7F ? '?' : c + '@');
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 character passes, unless it is a C1 control.
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // `len` is 0 for bytes that cannot start a character. Bytes from 0xF5 up would come out as
        // 3 in the choice above, so they are ruled out here. A character cut off by the end of the
        // text fails too, before its missing bytes are read.
        bool ok = len > 0 && i + len <= text.size() && c < 0xF5;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, and some terminals obey them as control
        // codes.
        if (ok && len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) ok = false;
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        // Only the one byte is consumed, so decoding starts afresh at the next. A lone 0x9B
        // becomes "\x9B" and a normal letter after it is still shown as itself.
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        ++i;
    }
    return out;
}

// --- Reader ------------------------------------------------------------------

Reader::~Reader() { Close(); }

Reader::Reader(Reader&& o) noexcept : fd_(o.fd_), size_(o.size_), name_(std::move(o.name_)), folder_(o.folder_) {
    // The descriptor now has one owner. Without this the moved-from reader would close it in its
    // destructor, while the new one still reads from it.
    o.fd_ = -1;
}

Reader& Reader::operator=(Reader&& o) noexcept {
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        size_ = o.size_;
        name_ = std::move(o.name_);
        folder_ = o.folder_;
        o.fd_ = -1;
    }
    return *this;
}

void Reader::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Reads up to `count` bytes at an absolute offset, keeping no position between calls. A shorter
// result is not an error: it means the end of the file as it was at opening, or a file cut short
// since. After a failure `out` is empty.
Error Reader::Read(std::uint64_t offset, std::size_t count, std::string& out) const {
    out.clear();
    if (fd_ < 0 || offset >= size_) return {};
    if (folder_)
        if (int err = folder_->Check(FileOp::Read, name_)) return Fail(err, "read", name_);
    // The request is limited to what lies before the recorded end: in a file of 100 bytes, offset
    // 90 and count 64 give 10. The comparison is made in 64 bits before narrowing, and offset <
    // size_ was checked above, so the subtraction cannot wrap.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    out.resize(want);
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::pread(fd_, out.data() + done, want - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            out.clear();
            return Fail(err, "read", name_);
        }
        if (n == 0) break;  // cut short since it was opened
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return {};
}

// --- Temporary ---------------------------------------------------------------

Temporary::~Temporary() { Drop(); }

Temporary::Temporary(Temporary&& o) noexcept
    : fd_(o.fd_), dirFd_(o.dirFd_), name_(std::move(o.name_)), target_(std::move(o.target_)), end_(o.end_),
      folder_(o.folder_) {
    // Both descriptors are given up, which also stops the moved-from object from removing the
    // file: Drop unlinks only while dirFd_ is valid.
    o.fd_ = o.dirFd_ = -1;
}

Temporary& Temporary::operator=(Temporary&& o) noexcept {
    if (this != &o) {
        Drop();
        fd_ = o.fd_;
        dirFd_ = o.dirFd_;
        name_ = std::move(o.name_);
        target_ = std::move(o.target_);
        end_ = o.end_;
        folder_ = o.folder_;
        o.fd_ = o.dirFd_ = -1;
    }
    return *this;
}

// Throws away an uncommitted file. The name is removed first, while the open descriptor still
// holds the lock, then the descriptors are closed. CommitTemporary clears name_ once the file has
// its final name, so from then on Drop only closes. Calling it twice does no harm.
void Temporary::Drop() {
    if (dirFd_ >= 0 && !name_.empty()) ::unlinkat(dirFd_, name_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    fd_ = dirFd_ = -1;
    name_.clear();
}

// Writes at an absolute offset, so parts may be written in any order. Errors carry the target's
// name, not the temporary one, as that is the name the user knows.
Error Temporary::Write(std::uint64_t offset, std::string_view bytes) {
    if (fd_ < 0) return Fail(EBADF, "write", target_);
    if (int err = folder_->Check(FileOp::Write, target_)) return Fail(err, "write", target_);
    if (int err = WriteAllAt(fd_, bytes, offset)) return Fail(err, "write", target_);
    // end_ is the furthest byte written, not the last position: 10 bytes at 0 and then 5 at 2
    // leave it at 10. Append continues from there.
    end_ = std::max<std::uint64_t>(end_, offset + bytes.size());
    return {};
}

Error Temporary::Append(std::string_view bytes) { return Write(end_, bytes); }

Error Temporary::Commit(bool replace) {
    if (fd_ < 0) return Fail(EBADF, "write", target_);
    return folder_->CommitTemporary(*this, replace);
}

// --- The folder --------------------------------------------------------------

struct Folder::Place {
    OwnedFd dir;       // the folder the file is in
    std::string name;  // its name there
    bool exists = false;
    // Set once Resolve has followed a link. A missing file is then an error instead of a file that
    // may be created.
    bool viaLink = false;
    struct stat st {};  // the file itself (never a link) when it exists
};

// Room set aside by Reserve for a later save: a temporary file already allocated on disk.
// Destroying it removes that file through Temporary's destructor.
struct Folder::Spare {
    Temporary temp;
    // Together with the inode this identifies the folder at the time of the reservation.
    // WriteWhole compares both, so a link changed in between cannot bring in a temporary from
    // another folder.
    dev_t dev = 0;
    ino_t ino = 0;  // the folder it lies in
};

// An empty path means the current folder, so path_ is never empty and its first character can be
// tested. Nothing is opened here: the methods call Open when they need the descriptor.
Folder::Folder(std::string path) : path_(path.empty() ? std::string(".") : std::move(path)) {}

Folder::~Folder() {
    // Reservations and leftovers go before the folder's descriptor is closed, since DropLeftovers
    // unlinks relative to fd_. Closing lockFd_ then gives back the slots still held through it.
    DropReservations();
    DropLeftovers();
    if (lockFd_ >= 0) ::close(lockFd_);
    if (fd_ >= 0) ::close(fd_);
}

void Folder::SetBeforeWork(std::function<void()> show) { beforeWork_ = std::move(show); }

// Returns 0 to go ahead or an errno value that the caller must treat as if the system call had
// failed. Callers ask before the call itself, so an injected failure leaves that step undone.
int Folder::Check(FileOp op, std::string_view name) {
    // Every operation asks here first: the screen is shown before it.
    if (beforeWork_) beforeWork_();
    if (!faults_) return 0;
    return faults_->Check(op, path_ + "/" + std::string(name));
}

Error Folder::Open() {
    if (fd_ >= 0) return {};
    // The folder the user named is theirs to name: the path is followed as
    // the system follows it. Inside it, links answer to the policy.
    fd_ = OpenFolderAt(AT_FDCWD, path_.c_str(), 0);
    if (fd_ < 0) return Fail(errno, "open the folder", path_);
    // shown_ is filled in for a relative path, so messages can name the full place: "." becomes
    // the current directory and "logs" becomes that directory followed by "/logs". If getcwd
    // fails, shown_ keeps its earlier value and the open still counts as successful.
    if (path_[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) shown_ = path_ == "." ? std::string(cwd) : std::string(cwd) + "/" + path_;
    }
    return {};
}

// Maps a DOS name to the spelling present in the folder. An exact match wins; otherwise the first
// match in List's sorted order does, so with "Lpt1" and "lpt1" present, LPT1 gives "Lpt1" each
// time. With no match, or when the folder cannot be read, the name is returned as given, which is
// also how a new file gets its spelling.
std::string Folder::NameFor(std::string_view dosName) {
    const std::string exact(dosName);
    if (!caseBlind_ || Open()) return exact;
    struct stat st {};
    if (::fstatat(fd_, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
    std::vector<std::string> names;
    if (List(names)) return exact;
    for (const std::string& n : names)
        if (::strcasecmp(n.c_str(), exact.c_str()) == 0) return n;
    return exact;
}

// Looks at the entry itself, so a link counts as existing even if it points to nothing. A folder
// that cannot be opened answers false.
bool Folder::Exists(std::string_view dosName) {
    struct stat st {};
    return !Open() && ::fstatat(fd_, NameFor(dosName).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string Folder::PathOf(std::string_view dosName) { return path_ + "/" + NameFor(dosName); }

// closedir closes the descriptor it was given, so the stream works on a duplicate. A duplicate
// shares its reading position with fd_, which is why the stream is rewound: a second listing would
// otherwise start where the first one ended.
Error Folder::List(std::vector<std::string>& names) {
    names.clear();
    if (Error e = Open()) return e;
    // A folder we may pass through but not read (opened only as a place)
    // cannot be listed: that is its permission, not a bad descriptor.
    DIR* d = ::fdopendir(::dup(fd_));
    if (!d) return Fail(errno == EBADF ? EACCES : errno, "list", path_);
    ::rewinddir(d);
    // readdir returns null both at the end and on an error. Only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    // Kept before closedir, which may change errno.
    const int err = errno;
    ::closedir(d);
    if (err) return Fail(err == EBADF ? EACCES : err, "list", path_);
    // The order readdir gives depends on the file system. NameFor needs a fixed one to settle on
    // the same file each time.
    std::sort(names.begin(), names.end());
    return {};
}

// Finds where a name really leads, following this user's own links by hand, one at a time. On
// success `place` holds the final folder, the name there and, if it exists, its stat, which is
// never that of a link. Callers still have to check the file type. Errors use `shown`, the name in
// this folder, even when a link led elsewhere.
Error Folder::Resolve(std::string_view dosName, Place& place, const char* action) {
    if (Error e = Open()) return e;
    const std::string shown = NameFor(dosName);
    place.dir.Reset(::dup(fd_));
    place.name = shown;
    for (int depth = 0;; ++depth) {
        if (depth > MaxLinks) return Fail(ELOOP, action, shown, "too many links");
        if (::fstatat(place.dir.Get(), place.name.c_str(), &place.st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int err = errno;
            // Only ENOENT means that the file is absent. Taking a permission or disk error for
            // absence would let a caller create a file where one may already be.
            if (err != ENOENT) return Fail(err, action, shown);
            // Nothing is ever made where a link points.
            if (place.viaLink) return Fail(NotAFile, action, shown, "a link to nothing, not a file");
            place.exists = false;
            return {};
        }
        if (!S_ISLNK(place.st.st_mode)) {
            place.exists = true;
            return {};
        }
        if (place.st.st_uid != ::geteuid())
            return Fail(
                NotAFile, action, shown,
                "a link owned by another user (uid " + std::to_string(place.st.st_uid) + "), which is not followed");
        char text[4096];
        const ssize_t n = ::readlinkat(place.dir.Get(), place.name.c_str(), text, sizeof text - 1);
        if (n < 0) return Fail(errno, action, shown);
        std::string target(text, static_cast<std::size_t>(n));
        while (target.size() > 1 && target.back() == '/') target.pop_back();
        // Splits the link's target: "a/b" gives folder "a" and name "b", "/b" gives "/" and "b",
        // and a plain "b" stays in the folder the link lies in.
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
        std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        if (base.empty() || base == "." || base == "..") return Fail(NotAFile, action, shown, "a link to a folder");
        std::string why;
        OwnedFd next(OpenFolderPath(place.dir.Get(), folder, depth + 1, why));
        if (next.Get() < 0) {
            const int err = errno;
            if (err == ENOENT) return Fail(NotAFile, action, shown, "a link to nothing, not a file");
            // A reason is recorded along with EACCES when a link of another user was refused,
            // which is reported as NotAFile. Without a reason it was an ordinary permission error
            // and keeps its code.
            return Fail(err == EACCES && !why.empty() ? NotAFile : err, action, shown, why);
        }
        // The next round looks at the target in its own folder. If that is a link as well, it goes
        // through the same ownership check.
        place.dir = std::move(next);
        place.name = base;
        place.viaLink = true;
    }
}

// Opens a regular file for reading. A file that is not there is no error: `missing` is set and the
// reader stays closed. The reader keeps a pointer to this folder for its checks, so the folder has
// to outlive it.
Error Folder::OpenRead(std::string_view dosName, Reader& reader, bool& missing) {
    reader.Close();
    missing = false;
    const std::string shown = NameFor(dosName);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "open", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "open")) return e;
    if (!place.exists) {
        missing = true;
        return {};
    }
    if (!S_ISREG(place.st.st_mode)) return Fail(NotAFile, "open", shown, KindOf(place.st.st_mode));
    // Without blocking: a FIFO put there meanwhile must not hang the open.
    OwnedFd fd(
        ::openat(place.dir.Get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    // Resolve ended at something other than a link, so ELOOP from O_NOFOLLOW means that a link
    // took its place since. It is reported like other things that are not files.
    if (fd.Get() < 0) return Fail(errno == ELOOP ? NotAFile : errno, "open", shown);
    // Type and size are taken again from the open descriptor, because the name may have come to
    // mean another file since Resolve looked at it.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return Fail(errno, "open", shown);
    if (!S_ISREG(st.st_mode)) return Fail(NotAFile, "open", shown, KindOf(st.st_mode));
    reader.fd_ = fd.Release();
    reader.size_ = static_cast<std::uint64_t>(st.st_size);
    reader.name_ = shown;
    reader.folder_ = this;
    return {};
}

// An absent file leaves `content` without a value, while an empty file gives an empty string. A
// file longer than `limit` yields its first `limit` bytes and no error, so a caller to whom that
// matters must compare the size.
Error Folder::ReadWhole(std::string_view dosName, std::size_t limit, std::optional<std::string>& content) {
    content.reset();
    Reader reader;
    bool missing = false;
    if (Error e = OpenRead(dosName, reader, missing)) return e;
    if (missing) return {};
    std::string bytes;
    if (Error e = reader.Read(0, limit, bytes)) return e;
    content = std::move(bytes);
    return {};
}

// Tells ahead of a save whether it would be refused. The file is opened for writing without
// O_TRUNC or O_CREAT and closed again, so its content stays as it was. An absent file passes
// without a test of the folder.
Error Folder::CheckWritable(std::string_view dosName) {
    const std::string shown = NameFor(dosName);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "write", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "write")) return e;
    if (!place.exists) return {};
    if (!S_ISREG(place.st.st_mode)) return Fail(NotAFile, "write", shown, KindOf(place.st.st_mode));
    // The pilot's protection is the file's own: no write bit, no writing,
    // whoever runs the program (root passes every permission check).
    if ((place.st.st_mode & 0222) == 0) return Fail(EACCES, "write", shown, "the file is read-only");
    OwnedFd fd(
        ::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) return Fail(errno == ELOOP ? NotAFile : errno, "write", shown);
    return {};
}

// Takes an exclusive flock, trying again at short intervals until the deadline unless `wait` is
// Wait::No. Returns 0 also where the file system has no locks, after recording a notice, so 0 is
// not proof of a lock. The lock belongs to the open file and ends when its last descriptor is
// closed.
int Folder::FlockPolicy(int fd, std::string_view name, Wait wait) {
    const auto deadline = std::chrono::steady_clock::now() + MomentWait;
    for (;;) {
        int err = Check(FileOp::Lock, name);
        if (err == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) err = errno;
        if (err == 0) return 0;
        if (err == EINTR) continue;
        if (NoLockErrno(err)) {
            NoLocks(name);
            return 0;
        }
        if (err == EWOULDBLOCK) err = EAGAIN;
        if (err != EAGAIN || wait == Wait::No || std::chrono::steady_clock::now() >= deadline) return err;
        ::nanosleep(&LockPoll, nullptr);
    }
}

// Queues the warning once per Folder object, however many locks are asked for, and leaves showing
// it to whoever reads notices_.
void Folder::NoLocks(std::string_view what) {
    if (saidNoLocks_) return;
    saidNoLocks_ = true;
    notices_.push_back("the file system of " + VisibleText(ShownPath()) + " has no locks (" + VisibleText(what) +
                       "): the work goes on, but two programs at once in this folder are not kept apart");
}

// Makes an empty, locked temporary file in the same folder as the target. It has to be that folder
// because CommitTemporary renames it into place, and a rename cannot cross file systems.
Error Folder::NewTemporary(Place& place, Temporary& temp) {
    temp.Drop();
    const std::string shown = place.name;
    if (int err = Check(FileOp::Allocate, shown)) return Fail(err, "write", shown);
    for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
        const std::string name = "." + place.name + TemporaryInfix + RandomLetters();
        // O_EXCL makes sure the file is new and not one that was there or a link. Mode 0600 keeps
        // unfinished content private until CommitTemporary sets the final mode.
        OwnedFd fd(::openat(place.dir.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Get() < 0) {
            if (errno == EEXIST) continue;
            return Fail(errno, "write", shown);
        }
        // Locked as ours, so a program starting meanwhile leaves it.
        if (int err = FlockPolicy(fd.Get(), shown, Wait::No)) {
            ::unlinkat(place.dir.Get(), name.c_str(), 0);
            return Fail(err, "lock", shown);
        }
        // A sweep that opened it before our lock may have removed it: then
        // it is not ours to use, and another name is taken.
        if (!AdoptTemporary(fd.Get(), place, name, temp)) continue;
        fd.Release();
        return {};
    }
    return Fail(EAGAIN, "write", shown, "no temporary file could be made beside it");
}

// Hands an open, locked file over to `temp` if the name still leads to it. On true `temp` owns the
// descriptor and the caller must release its own hold; on false ownership stays with the caller
// and `temp` is unchanged.
bool Folder::AdoptTemporary(int fd, const Place& place, const std::string& name, Temporary& temp) {
    struct stat mine {
    }, named{};
    if (::fstat(fd, &mine) != 0 || ::fstatat(place.dir.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(mine, named))
        return false;
    temp.Drop();
    temp.fd_ = fd;
    // A duplicate of the folder's descriptor, so the temporary can be renamed or removed after
    // `place` is gone.
    temp.dirFd_ = ::dup(place.dir.Get());
    temp.name_ = name;
    temp.target_ = place.name;
    // Counts as empty even if it is a leftover with room already allocated, so Append starts at
    // the first byte.
    temp.end_ = 0;
    temp.folder_ = this;
    return true;
}

Error Folder::MakeTemporary(std::string_view dosName, Temporary& temp) {
    const std::string shown = NameFor(dosName);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "write", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "write")) return e;
    if (place.exists && !S_ISREG(place.st.st_mode)) return Fail(NotAFile, "write", shown, KindOf(place.st.st_mode));
    return NewTemporary(place, temp);
}

// Claims disk space before the work, so a full disk shows up now and not in the middle of a save.
// The space waits in spares_ under the file's name until WriteWhole uses it, or until it is
// dropped. An earlier reservation for the same file is given up first, so it does not compete for
// room with the new one.
Error Folder::Reserve(std::string_view dosName, std::size_t bytes) {
    const std::string shown = NameFor(dosName);
    spares_.erase(shown);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "write", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "write")) return e;
    if (place.exists && !S_ISREG(place.st.st_mode)) return Fail(NotAFile, "write", shown, KindOf(place.st.st_mode));
    auto spare = std::make_unique<Spare>();
    // What a run that was cut off set aside for this file, else new room.
    // The room the other leftovers hold is given back first where the disk
    // has too little, as if the sweep had removed them.
    const auto full = [this](int err) {
        // Answers whether another try makes sense: only for a lack of space or quota, and only if
        // there were leftovers to give back. As that empties the list, the same call cannot
        // succeed a second time.
        if ((err != ENOSPC && err != EDQUOT) || leftovers_.empty()) return false;
        DropLeftovers();
        return true;
    };
    if (!TakeLeftover(place, spare->temp)) {
        Error e = NewTemporary(place, spare->temp);
        if (e && full(e.code)) e = NewTemporary(place, spare->temp);
        if (e) return e;
    }
    const auto allocate = [&] {
        const int err = Check(FileOp::Allocate, shown);
        // posix_fallocate returns its error instead of setting errno, and it rejects a length of
        // 0, hence the test for `bytes`.
        return err != 0 || bytes == 0 ? err : ::posix_fallocate(spare->temp.fd_, 0, static_cast<off_t>(bytes));
    };
    int err = allocate();
    if (err != 0 && full(err)) err = allocate();
    if (err != 0) return Fail(err, "write", shown);
    struct stat dir {};
    ::fstat(place.dir.Get(), &dir);
    spare->dev = dir.st_dev;
    spare->ino = dir.st_ino;
    spares_[shown] = std::move(spare);
    return {};
}

void Folder::DropReservations() { spares_.clear(); }

// Overwrites the existing file instead of renaming a new one over it, which keeps its inode and so
// its owner, mode and other hard links. The old content is not kept during the write, so
// WriteWhole and CommitTemporary use this only where a rename would lose one of those.
Error Folder::WriteInPlace(Place& place, std::string_view content) {
    const std::string& shown = place.name;
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "write", shown);
    OwnedFd fd(
        ::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) return Fail(errno == ELOOP ? NotAFile : errno, "write", shown);
    // From here each step runs only if the ones before it succeeded, so `err` keeps the first
    // failure and a later step cannot hide it.
    int err = Check(FileOp::Write, shown);
    if (err == 0) err = WriteAllAt(fd.Get(), content, 0);
    // Shorter content must not keep the old end.
    if (err == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(content.size())) != 0) err = errno;
    if (err == 0) err = Check(FileOp::Flush, shown);
    if (err == 0 && ::fsync(fd.Get()) != 0) err = errno;
    if (err == 0) err = Check(FileOp::Close, shown);
    // Closed by hand because close may still report a write error. Release comes first so that
    // OwnedFd does not close the number again. On Linux the descriptor is gone even after EINTR,
    // so that is no failure.
    if (err == 0 && ::close(fd.Release()) != 0 && errno != EINTR) err = errno;
    return err ? Fail(err, "write", shown) : Error{};
}

// Saves the whole content so that the target has either the old or the new bytes: they go to a
// temporary file that is renamed over it. If something fails before the rename, the destructor of
// `temp` removes the file and the old one stays untouched. A file with several hard links goes
// through WriteInPlace instead.
Error Folder::WriteWhole(std::string_view dosName, std::string_view content, bool replace) {
    const std::string shown = NameFor(dosName);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "write", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "write")) return e;
    if (place.exists) {
        if (!S_ISREG(place.st.st_mode)) return Fail(NotAFile, "write", shown, KindOf(place.st.st_mode));
        if (!replace) return Fail(EEXIST, "write", shown, "it is there already");
        if ((place.st.st_mode & 0222) == 0) return Fail(EACCES, "write", shown, "the file is read-only");
        // A rename would tie only this name to the new content and leave the other hard links with
        // the old.
        if (place.st.st_nlink > 1) return WriteInPlace(place, content);
    }
    // The room set aside for this save, else a new temporary file.
    Temporary temp;
    struct stat dir {};
    ::fstat(place.dir.Get(), &dir);
    // The reservation is used only if it lies in the folder the name leads to now and was made for
    // the same final name. Otherwise it stays in spares_ and a fresh temporary file is made.
    if (auto it = spares_.find(shown); it != spares_.end() && it->second->dev == dir.st_dev &&
                                       it->second->ino == dir.st_ino && it->second->temp.target_ == place.name) {
        // The file is moved out before the entry is erased. Erasing first would run the
        // temporary's destructor and delete the file about to be used.
        temp = std::move(it->second->temp);
        spares_.erase(it);
    } else {
        if (Error e = NewTemporary(place, temp)) return e;
    }
    if (Error e = temp.Write(0, content)) return e;
    // A reservation larger than the content is given back.
    if (::ftruncate(temp.fd_, static_cast<off_t>(content.size())) != 0) return Fail(errno, "write", shown);
    temp.end_ = content.size();
    return CommitTemporary(temp, replace);
}

// Gives a finished temporary file its final name: owner, mode, flush to disk, rename, then a flush
// of the folder, in that order. If a step before the rename fails, `temp` is still whole and its
// owner removes it. After the rename the content is in place even when an error is returned.
Error Folder::CommitTemporary(Temporary& temp, bool replace) {
    const std::string shown = temp.target_;
    const int dir = temp.dirFd_;
    struct stat old {};
    // The target is looked at again because time may have passed since the temporary was made: it
    // may have appeared, become read-only or turned into something else.
    bool exists = ::fstatat(dir, temp.target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return Fail(errno, "write", shown);
    if (exists) {
        if (!S_ISREG(old.st_mode)) return Fail(NotAFile, "write", shown, KindOf(old.st_mode));
        if (!replace) return Fail(EEXIST, "write", shown, "it is there already");
        if ((old.st_mode & 0222) == 0) return Fail(EACCES, "write", shown, "the file is read-only");
    }
    struct stat mine {};
    if (::fstat(temp.fd_, &mine) != 0) return Fail(errno, "write", shown);
    // The owner and group the file keeps, or, new in a folder someone else
    // owns (root working in a pilot's folder), the folder's.
    uid_t uid = mine.st_uid;
    gid_t gid = mine.st_gid;
    if (exists) {
        uid = old.st_uid;
        gid = old.st_gid;
    } else if (::geteuid() == 0) {
        struct stat folder {};
        if (::fstat(dir, &folder) == 0 && folder.st_uid != mine.st_uid) {
            uid = folder.st_uid;
            gid = folder.st_gid;
        }
    }
    // A failed change of owner matters only when there is an old file whose owner would be lost.
    // For a new file it is ignored, and the file stays with the user who made it.
    if ((uid != mine.st_uid || gid != mine.st_gid) && ::fchown(temp.fd_, uid, gid) != 0 && exists) {
        // This user cannot give the new file the old one's owner: the file
        // is written over where it is, and stays its owner's.
        std::string content;
        Reader copy;
        // The content is read back through a duplicate, since the reader closes its descriptor and
        // temp.fd_ is still needed. end_ serves as the size, so only bytes that were really
        // written are copied.
        copy.fd_ = ::dup(temp.fd_);
        copy.size_ = temp.end_;
        copy.name_ = shown;
        if (Error e = copy.Read(0, static_cast<std::size_t>(temp.end_), content)) return e;
        Place place;
        place.dir.Reset(::dup(dir));
        place.name = temp.target_;
        Error e = WriteInPlace(place, content);
        temp.Drop();
        return e;
    }
    // An existing file keeps its permission bits. They are set after fchown, because a change of
    // owner can clear the set-user-ID and set-group-ID bits.
    const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode();
    if (int err = Check(FileOp::Flush, shown)) return Fail(err, "write", shown);
    // The data must be on disk before the rename. In the other order a crash could leave the final
    // name on a file whose content never arrived.
    if (::fchmod(temp.fd_, mode) != 0 || ::fsync(temp.fd_) != 0) return Fail(errno, "write", shown);
    // The file stays open (and locked) until it has its name, so that no
    // sweep takes it for a leftover; after the fsync a close has nothing
    // left to report.
    if (int err = Check(FileOp::Close, shown)) return Fail(err, "write", shown);
    if (int err = Check(FileOp::Rename, shown)) return Fail(err, "write", shown);
    // A rename replaces the old file in one step, so a reader sees either the old file or the new
    // one. Without `replace` the kernel is asked to refuse an existing target, which also covers
    // one created since the check above.
    if (replace) {
        if (::renameat(dir, temp.name_.c_str(), dir, temp.target_.c_str()) != 0) return Fail(errno, "write", shown);
    } else if (::renameat2(dir, temp.name_.c_str(), dir, temp.target_.c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        if (err == EEXIST) return Fail(EEXIST, "write", shown, "it is there already");
        if (err != EINVAL && err != ENOSYS) return Fail(err, "write", shown);
        // A file system without that rename: a second name, then the first
        // one removed; the new name is never over another file.
        if (::linkat(dir, temp.name_.c_str(), dir, temp.target_.c_str(), 0) != 0)
            return Fail(errno, "write", shown, errno == EEXIST ? "it is there already" : "");
        ::unlinkat(dir, temp.name_.c_str(), 0);
    }
    // With the name cleared, the Drop below only closes descriptors instead of unlinking.
    temp.name_.clear();  // it is the file now
    ::close(temp.fd_);
    temp.fd_ = -1;
    // The save is only done once the folder says so: a folder that cannot be
    // flushed is a save that may not survive a crash.
    int err = Check(FileOp::SyncFolder, shown);
    if (err == 0) err = SyncFolderFd(dir);
    // Only now may `temp` be dropped: `dir` is its own folder descriptor, and the flush above
    // still needed it.
    temp.Drop();
    return err ? Fail(err, "write", shown,
                      std::string("the file is written, but the folder could not be flushed: ") + std::strerror(err))
               : Error{};
}

// Leaves an existing regular file as it is and otherwise creates an empty one. If another program
// creates it between the look and the open, O_EXCL gives EEXIST, which counts as success.
Error Folder::CreateIfMissing(std::string_view dosName) {
    const std::string shown = NameFor(dosName);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "open", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "open")) return e;
    if (place.exists)
        return S_ISREG(place.st.st_mode) ? Error{} : Fail(NotAFile, "open", shown, KindOf(place.st.st_mode));
    if (int err = Check(FileOp::Allocate, shown)) return Fail(err, "write", shown);
    OwnedFd fd(
        ::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.Get() < 0) return errno == EEXIST ? Error{} : Fail(errno, "write", shown);
    if (::geteuid() == 0) {
        struct stat folder {};
        if (::fstat(place.dir.Get(), &folder) == 0 && folder.st_uid != 0) [[maybe_unused]]
            const int r = ::fchown(fd.Get(), folder.st_uid, folder.st_gid);
    }
    return {};
}

// On success the caller owns `fd` and must close it. `stream` is true for a character device or a
// FIFO and stays true if opening it fails, so LptDevice can still choose the error number that
// fits a device.
Error Folder::OpenPrinter(std::string_view dosName, int& fd, bool& stream) {
    fd = -1;
    stream = false;
    const std::string shown = NameFor(dosName);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "open", shown);
    Place place;
    if (Error e = Resolve(dosName, place, "open")) return e;
    if (place.exists && (S_ISCHR(place.st.st_mode) || S_ISFIFO(place.st.st_mode))) {
        stream = true;
        fd = ::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
        return fd < 0 ? Fail(errno == ELOOP ? NotAFile : errno, "open", shown) : Error{};
    }
    if (place.exists && !S_ISREG(place.st.st_mode)) return Fail(NotAFile, "open", shown, KindOf(place.st.st_mode));
    if (!place.exists)
        if (int err = Check(FileOp::Allocate, shown)) return Fail(err, "write", shown);
    // O_APPEND puts new output after what earlier listings left. The file is created if needed, so
    // its type is checked again on the open descriptor below.
    OwnedFd file(::openat(place.dir.Get(), place.name.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (file.Get() < 0) return Fail(errno == ELOOP ? NotAFile : errno, "open", shown);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return Fail(errno, "open", shown);
    if (!S_ISREG(st.st_mode)) return Fail(NotAFile, "open", shown, KindOf(st.st_mode));
    // A printer file root makes in a pilot's folder is the pilot's.
    if (!place.exists && ::geteuid() == 0) {
        struct stat folder {};
        if (::fstat(place.dir.Get(), &folder) == 0 && folder.st_uid != 0) [[maybe_unused]]
            const int r = ::fchown(file.Get(), folder.st_uid, folder.st_gid);
    }
    fd = file.Release();
    return {};
}

// Removes the name in this folder without following it: for a link, the link goes and its target
// stays. A name that is not there counts as removed.
Error Folder::Remove(std::string_view name) {
    if (Error e = Open()) return e;
    const std::string shown = NameFor(name);
    if (int err = Check(FileOp::Rename, shown)) return Fail(err, "remove", shown);
    if (::unlinkat(fd_, shown.c_str(), 0) != 0 && errno != ENOENT) return Fail(errno, "remove", shown);
    return {};
}

Error Folder::SubFolder(std::string_view name, bool create, std::unique_ptr<Folder>& sub) {
    sub.reset();
    const std::string shown = NameFor(name);
    if (int err = Check(FileOp::Open, shown)) return Fail(err, "open", shown);
    Place place;
    if (Error e = Resolve(name, place, "open")) return e;
    if (!place.exists) {
        if (!create) return Fail(ENOENT, "open", shown);
        if (int err = Check(FileOp::Allocate, shown)) return Fail(err, "make", shown);
        // EEXIST means another program made the folder meanwhile, which is just as good. The stat
        // that follows fills place.st, which was empty until now and which the test for a folder
        // below reads.
        if (::mkdirat(place.dir.Get(), place.name.c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(errno, "make", shown);
        if (::fstatat(place.dir.Get(), place.name.c_str(), &place.st, AT_SYMLINK_NOFOLLOW) != 0)
            return Fail(errno, "open", shown);
        struct stat folder {};
        if (::geteuid() == 0 && ::fstat(place.dir.Get(), &folder) == 0 && folder.st_uid != place.st.st_uid)
            [[maybe_unused]]
            const int r =
                ::fchownat(place.dir.Get(), place.name.c_str(), folder.st_uid, folder.st_gid, AT_SYMLINK_NOFOLLOW);
    }
    if (!S_ISDIR(place.st.st_mode)) return Fail(NotAFile, "open", shown, "not a folder");
    const int fd = OpenFolderAt(place.dir.Get(), place.name.c_str(), O_NOFOLLOW);
    if (fd < 0) return Fail(errno == ELOOP ? NotAFile : errno, "open", shown);
    // The new Folder gets an open descriptor, so its path serves messages and is not looked up
    // again. It shares the fault layer and the screen hook, so its operations go through the same
    // checks as its parent's.
    sub = std::make_unique<Folder>(path_ + "/" + shown);
    sub->fd_ = fd;
    sub->faults_ = faults_;
    sub->beforeWork_ = beforeWork_;
    sub->who_ = who_;
    return {};
}

namespace {

// O_NOFOLLOW and O_NONBLOCK because a name that looks temporary may belong to a link or a FIFO:
// the first is refused and the second does not hang the sweep.
constexpr int SweepOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

// Removes the temporary files of these names in the folder dirFd that no
// live program holds; with `keep`, those that are this user's alone (no
// other name) are kept there, open for writing and locked, instead.
void Folder::RemoveUnheld(int dirFd, const std::vector<std::string>& names, std::vector<Leftover>* keep) {
    for (const std::string& name : names) {
        OwnedFd fd;
        bool writable = false;
        if (keep) {
            // Kept files need writing for their later use, so that is tried first. If it is
            // refused, opening for reading is enough to take the lock and remove the file.
            fd.Reset(::openat(dirFd, name.c_str(), O_RDWR | SweepOpenFlags));
            writable = fd.Get() >= 0;
        }
        if (!writable) fd.Reset(::openat(dirFd, name.c_str(), O_RDONLY | SweepOpenFlags));
        if (fd.Get() < 0) continue;
        struct stat st {
        }, named{};
        if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A live program keeps its temporary files locked; where the file
        // system has no locks nobody can tell, and the file stays.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Between the open and the lock the owner may have renamed the file into place or removed
        // it. The name is unlinked only if it still leads to the file just locked.
        if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, named)) continue;
        if (writable && st.st_uid == ::geteuid() && st.st_nlink == 1) {
            // The descriptor moves into the list still open, so its lock stays held and other
            // programs leave the file alone.
            keep->push_back(Leftover{fd.Release(), name});
            continue;
        }
        ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// Sweeps one folder of the temporary files whose target `of` accepts. The names are collected
// first and the files removed after the listing is closed, so the listing does not change while it
// is read.
void Folder::SweepIn(int dirFd, const std::function<bool(std::string_view target)>& of) {
    DIR* d = ::fdopendir(::dup(dirFd));
    if (!d) return;
    ::rewinddir(d);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (IsTemporaryName(e->d_name) && of(TemporaryTarget(e->d_name))) names.emplace_back(e->d_name);
    ::closedir(d);
    RemoveUnheld(dirFd, names, nullptr);
}

void Folder::SweepTemporaries(const std::function<bool(std::string_view target)>& of) {
    if (Open()) return;
    SweepIn(fd_, of);
}

// Clears what interrupted runs left behind: in the folder itself, in the prints and backups
// subfolders, and beside files that links lead to. With keepRoom the folder's own leftovers stay
// allocated in leftovers_ for Reserve to use.
void Folder::Sweep(bool keepRoom) {
    if (Open()) return;
    // Leftovers from an earlier sweep are locked through our own descriptors. A new open of the
    // same file would find it locked and skip it, so they are removed first.
    DropLeftovers();
    // The sweep never fails a run (what it cannot remove stays for the next
    // one), so the fault layer has nothing to fail here.
    FileFaults* const faults = faults_;
    faults_ = nullptr;
    // Puts the fault layer back on each way out, including the early return when the folder cannot
    // be listed.
    struct Restore {
        Folder& folder;
        FileFaults* faults;
        ~Restore() { folder.faults_ = faults; }
    } restore{*this, faults};
    const auto any = [](std::string_view) { return true; };
    // One listing of the folder (of 200 years and more, a good part of the
    // start) gives the temporary files and the names that may be a
    // subfolder or a link: a regular file, as the listing tells its type,
    // needs no closer look.
    std::vector<std::string> temporaries, names;
    {
        DIR* d = ::fdopendir(::dup(fd_));
        if (!d) return;
        ::rewinddir(d);
        while (const dirent* e = ::readdir(d)) {
            if (IsTemporaryName(e->d_name)) temporaries.emplace_back(e->d_name);
            // Some file systems report no type at all. That differs from DT_REG too, so such
            // entries go on to the fstatat below.
            if (e->d_type != DT_REG && IsLogBookName(e->d_name)) names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    RemoveUnheld(fd_, temporaries, keepRoom ? &leftovers_ : nullptr);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == LockName) continue;
        struct stat st {};
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool folder =
            ::strcasecmp(name.c_str(), PrintsFolderName) == 0 || ::strcasecmp(name.c_str(), BackupsFolderName) == 0;
        if (folder) {
            std::unique_ptr<Folder> sub;
            // An Error converts to true on failure, so the sweep runs only when the subfolder was
            // opened. All temporaries in it qualify, whatever their target.
            if (!SubFolder(name, false, sub)) SweepIn(sub->fd_, any);
            continue;
        }
        // A save through one of our links leaves its temporaries beside
        // the file linked to: only those, by that file's name.
        if (!S_ISLNK(st.st_mode)) continue;
        Place place;
        if (!Resolve(name, place, "open") && place.exists)
            SweepIn(place.dir.Get(), [&](std::string_view target) { return target == place.name; });
    }
}

// Looks for a kept leftover made for this same file and turns it into `temp`, reusing its
// allocated room. False means that the caller has to make a new file.
bool Folder::TakeLeftover(Place& place, Temporary& temp) {
    if (leftovers_.empty()) return false;
    // Only the folder's own leftovers were kept: not for a file a link
    // leads elsewhere.
    struct stat here {
    }, there{};
    if (::fstat(fd_, &here) != 0 || ::fstat(place.dir.Get(), &there) != 0 || !SameFile(here, there)) return false;
    for (auto it = leftovers_.begin(); it != leftovers_.end(); ++it) {
        if (TemporaryTarget(it->name) != place.name) continue;
        // From here the descriptor is closed on each path that does not hand it over. The name is
        // copied because erasing the entry destroys it; the loop returns either way and never uses
        // the invalid iterator.
        OwnedFd fd(it->fd);
        const std::string name = it->name;
        leftovers_.erase(it);
        // Still that file under that name, or it is not ours to use.
        if (!AdoptTemporary(fd.Get(), place, name, temp)) return false;
        fd.Release();
        return true;
    }
    return false;
}

// Deletes the kept files and gives back their space. A name is unlinked only if it still leads to
// the file we hold, so a file put there since is left alone.
void Folder::DropLeftovers() {
    for (const Leftover& left : leftovers_) {
        struct stat st {
        }, named{};
        if (::fstat(left.fd, &st) == 0 && ::fstatat(fd_, left.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(st, named))
            ::unlinkat(fd_, left.name.c_str(), 0);
        ::close(left.fd);
    }
    leftovers_.clear();
}

// Answers which log-book file of this folder, if any, a path would reach, so that a caller can
// refuse it as an output. It checks the names along a chain of links and then the file itself,
// which also catches a hard link. No value means no match was found or the path could not be
// followed.
std::optional<std::string> Folder::OwnFileAt(const std::string& path) {
    if (Open()) return std::nullopt;
    struct stat folder {};
    if (::fstat(fd_, &folder) != 0) return std::nullopt;
    std::string current = path;
    OwnedFd base(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Every name on the way through links, dangling ones included: any of
    // them that is a log-book name in this folder is refused.
    for (int depth = 0; depth <= MaxLinks; ++depth) {
        while (current.size() > 1 && current.back() == '/') current.pop_back();
        const std::size_t slash = current.rfind('/');
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
        const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
        // An absolute parent ignores `base`; a relative one starts there. `base` is the current
        // directory at first and afterwards the folder of the link just read, as relative links
        // require.
        OwnedFd dir(::openat(base.Get(), parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() < 0) return std::nullopt;
        struct stat ds {};
        // Tested before asking whether the file exists, so the name of a year not yet created is
        // recognised as well.
        if (::fstat(dir.Get(), &ds) == 0 && SameFile(ds, folder) && IsLogBookName(name)) return NameFor(name);
        struct stat st {};
        if (::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        if (!S_ISLNK(st.st_mode)) {
            // The same file as one of ours under another name.
            std::vector<std::string> names;
            if (List(names)) return std::nullopt;
            for (const std::string& own : names) {
                struct stat os {};
                // This stat follows links, so a log-book name that is itself a link matches when
                // the path leads straight to its target.
                if (IsLogBookName(own) && ::fstatat(fd_, own.c_str(), &os, 0) == 0 && SameFile(os, st)) return own;
            }
            return std::nullopt;
        }
        char text[4096];
        const ssize_t n = ::readlinkat(dir.Get(), name.c_str(), text, sizeof text - 1);
        if (n < 0) return std::nullopt;
        current.assign(text, static_cast<std::size_t>(n));
        base = std::move(dir);
    }
    return std::nullopt;
}

// Opens the lock file once and keeps it for the life of the Folder, as the slots' locks hang on
// this descriptor. Creating it is tried first with O_EXCL, which tells a new file from an old one:
// only a new file made by root is given to the folder's owner. Returns 0 or an error code.
int Folder::OpenLockFile() {
    if (lockFd_ >= 0) return 0;
    if (Error e = Open()) return e.code;
    // Never through a link, never a FIFO that would block the open.
    int fd = ::openat(fd_, LockName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd >= 0) {
        struct stat folder {};
        if (::geteuid() == 0 && ::fstat(fd_, &folder) == 0 && folder.st_uid != 0) [[maybe_unused]]
            const int r = ::fchown(fd, folder.st_uid, folder.st_gid);
    } else if (errno == EEXIST) {
        fd = ::openat(fd_, LockName, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    }
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotAFile;
    }
    lockFd_ = fd;
    return 0;
}

// Locks one slot's byte range. If another program has it, the result is EAGAIN and `holder`, when
// given, receives the text that program left there. Success is also returned where the file system
// has no locks. The slot stays held until ReleaseSlot or until the descriptor is closed.
Error Folder::HoldSlot(int slot, Wait wait, std::string* holder, std::string_view who) {
    if (int err = Check(FileOp::Open, LockName)) return Fail(err, "open the lock file", LockName);
    if (int err = OpenLockFile()) {
        struct stat st {};
        std::string why;
        if (fd_ >= 0 && ::fstatat(fd_, LockName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            why = KindOf(st.st_mode);
        return Fail(err == ELOOP ? NotAFile : err, "open the lock file", LockName, why);
    }
    // Zeroing the structure matters: l_pid must be 0 for this kind of lock. It belongs to the open
    // file, not to the process, so asking again through the same Folder succeeds, while a second
    // Folder object is kept out even within one process.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(slot) * static_cast<off_t>(SlotSize);
    fl.l_len = static_cast<off_t>(SlotSize);
    const auto deadline = std::chrono::steady_clock::now() + MomentWait;
    for (;;) {
        int err = Check(FileOp::Lock, std::string(LockName) + ":" + SlotName(slot));
        if (err == 0 && ::fcntl(lockFd_, F_OFD_SETLK, &fl) != 0) err = errno;
        if (err == EINTR) continue;
        // POSIX allows either code for a range that is already locked, so both are treated as one.
        if (err == EACCES) err = EAGAIN;
        if (NoLockErrno(err)) {
            NoLocks(LockName);
            return {};
        }
        if (err == 0) break;
        if (err != EAGAIN) return Fail(err, "lock", LockName);
        if (wait == Wait::AMoment && std::chrono::steady_clock::now() < deadline) {
            ::nanosleep(&LockPoll, nullptr);
            continue;
        }
        if (holder) {
            char text[SlotSize] = {};
            // Reads one byte less than the buffer, which therefore ends in a zero even if the slot
            // is full. The lock file is written by other programs, so its text goes through
            // VisibleText before it is shown.
            if (::pread(lockFd_, text, sizeof text - 1, fl.l_start) < 0) text[0] = '\0';
            *holder = VisibleText(std::string(text, ::strnlen(text, sizeof text)));
            if (holder->empty()) *holder = "another program";
        }
        return Fail(EAGAIN, "lock", LockName, "in use by another program");
    }
    // Who we are, for the next program that asks. Only a courtesy: the lock
    // is what counts, so a failed write changes nothing.
    const std::string_view name = who.empty() ? std::string_view(who_) : who;
    char text[SlotSize] = {};
    // At most 63 bytes are copied, which leaves a closing zero. All 64 are then written, so
    // nothing of a longer earlier name shows behind a shorter one.
    std::memcpy(text, name.data(), std::min(name.size(), sizeof text - 1));
    [[maybe_unused]] const ssize_t n = ::pwrite(lockFd_, text, sizeof text, fl.l_start);
    return {};
}

// Unlocks this slot's range only and keeps the descriptor open, since other slots may be held
// through it. The holder's text stays in the file; it is read only when a lock is refused, and by
// then the new holder has normally written its own.
void Folder::ReleaseSlot(int slot) {
    if (lockFd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(slot) * static_cast<off_t>(SlotSize);
    fl.l_len = static_cast<off_t>(SlotSize);
    ::fcntl(lockFd_, F_OFD_SETLK, &fl);
}

// Locks a file the caller opened and still owns. The lock lasts until the caller closes it; this
// Folder keeps no record of it.
Error Folder::LockOpenFile(int fd, std::string_view name, Wait wait) {
    if (int err = FlockPolicy(fd, name, wait)) return Fail(err, "lock", std::string(name));
    return {};
}

namespace {

// The folder and the name of a path ("a/b" -> "a", "b"; "b" -> ".", "b").
std::pair<std::string, std::string> SplitPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    // A slash in first place means the root, so "/b" gives "/" and "b" and not an empty folder
    // name.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

Error ReadFileAt(const std::string& path, std::size_t limit, std::optional<std::string>& content) {
    const auto [dir, name] = SplitPath(path);
    Folder folder(dir);
    // The path was given by the user exactly, so a file spelled in other letter case must not be
    // taken in its place.
    folder.SetCaseBlind(false);
    Error e = folder.ReadWhole(name, limit, content);
    // ReadWhole treats an absent file as no content; a caller who named a file expects an error,
    // so it becomes one here.
    if (!e && !content) e = Fail(ENOENT, "read", name);
    return e;
}

Error WriteFileAt(const std::string& path, std::string_view content) {
    // If appending fails, the destructors remove the temporary file and an existing file at `path`
    // keeps its content. Empty content still creates the file, because Append opens the output in
    // any case.
    OutputFile out(path);
    if (Error e = out.Append(content)) return e;
    return out.Commit();
}

// Nothing is opened yet. The first Append or Commit does it, so errors come back as an Error from
// those calls.
OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (deviceFd_ >= 0) ::close(deviceFd_);
}

Error OutputFile::Open() {
    // Set before anything can fail, so a failed open is not tried again by the next Append or
    // Commit.
    opened_ = true;
    auto [dir, name] = SplitPath(path_);
    name_ = name;
    folder_ = std::make_unique<Folder>(dir);
    folder_->SetCaseBlind(false);
    if (Error e = folder_->Open()) return e;
    struct stat st {};
    // This stat follows links, so a link to a device is recognised as a device. Devices and FIFOs
    // are written directly, because renaming a temporary file over one would replace it with a
    // regular file.
    if (::fstatat(folder_->Fd(), name_.c_str(), &st, 0) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // Opened without O_NONBLOCK, unlike the printer: opening a FIFO waits here until a reader
        // comes.
        deviceFd_ = ::openat(folder_->Fd(), name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return deviceFd_ < 0 ? Fail(errno, "write", name_) : Error{};
    }
    return folder_->MakeTemporary(name_, temp_);
}

Error OutputFile::Append(std::string_view bytes) {
    if (!opened_)
        if (Error e = Open()) return e;
    // Bytes for a regular file go to the temporary and stay out of sight until Commit. Those for a
    // device leave at once and cannot be taken back.
    if (deviceFd_ < 0) return temp_.Append(bytes);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(deviceFd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(n < 0 ? errno : ENOSPC, "write", name_);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Opening here as well means that an output with no Append still yields an empty file. For a
// device there is nothing left to do, as its bytes are already written.
Error OutputFile::Commit() {
    if (!opened_)
        if (Error e = Open()) return e;
    if (deviceFd_ >= 0) return {};
    return temp_.Commit();
}

}  // namespace air::storage
