// File operations on POSIX calls, each one failing through the ErrorPath.
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace air {

int DataFileError(int err) {
    switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY: return dos::PermissionDenied;
    case ENXIO:
    case ENODEV: return dos::PathFileAccess;
    case EPIPE: return dos::DeviceIo;
    default: return DosErrorFromErrno(err);
    }
}

namespace {

// What a name that is no regular file fails with (75).
constexpr int NotAFile = EISDIR;

// Opens a data file for reading without ever blocking (a FIFO with no
// writer would otherwise hang the open) and makes sure it is a regular
// file; `missing` tells a name that is not there from a failure.
int OpenRegular(const std::string& path, int& fd, bool& missing) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // A dangling link is no file to read, but no file to create either.
        if (err == ENOENT && ::lstat(path.c_str(), &st) == 0) return NotAFile;
        missing = err == ENOENT;
        return missing ? 0 : err;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        fd = -1;
        return S_ISREG(st.st_mode) ? err : NotAFile;
    }
    return 0;
}

bool IsTemporaryName(const std::string& name) {
    // "." + DOS name + ".tmp-" + six characters of mkostemp.
    static const char* const fixed[] = {"LOGTITLE.LGG", "CENTURY.LGG", "HOURS", "COST"};
    const std::string suffix = ".tmp-";
    if (name.size() < 1 + suffix.size() + 6 || name[0] != '.') return false;
    const std::size_t at = name.size() - 6 - suffix.size();
    if (name.compare(at, suffix.size(), suffix) != 0) return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    const std::string dosName = name.substr(1, at - 1);
    for (const char* f : fixed)
        if (::strcasecmp(dosName.c_str(), f) == 0) return true;
    if (dosName.size() != 11 || ::strncasecmp(dosName.c_str(), "LOG", 3) != 0 ||
        ::strcasecmp(dosName.c_str() + 7, ".LGG") != 0)
        return false;
    for (std::size_t i = 3; i < 7; ++i)
        if (!std::isdigit(static_cast<unsigned char>(dosName[i]))) return false;
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DataDir::DataDir(std::string directory, ErrorPath& errors)
    : dir_(directory.empty() ? std::string(".") : std::move(directory)), errors_(errors), locks_(dir_) {}

DataDir::~DataDir() { EndRun(); }

std::string DataDir::PathFor(std::string_view dosName) const {
    // Every operation starts by finding its file: the screen is shown first.
    if (beforeWork_) beforeWork_();
    const std::string exact = dir_ + "/" + std::string(dosName);
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    if (DIR* d = ::opendir(dir_.c_str())) {
        std::string found;
        while (dirent* e = ::readdir(d)) {
            if (::strcasecmp(e->d_name, std::string(dosName).c_str()) == 0) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(d);
        if (!found.empty()) return dir_ + "/" + found;
    }
    return exact;
}

bool DataDir::Exists(std::string_view dosName) const {
    struct stat st {};
    return ::stat(PathFor(dosName).c_str(), &st) == 0;
}

void DataDir::HoldForRun(int slot, std::string_view dosName) {
    for (;;) {
        std::string holder;
        int err = Check(FileOp::Open, dir_ + "/" + FolderLocks::FileName);
        if (err == 0) err = locks_.TryHold(slot, program_ + ", process " + std::to_string(::getpid()), holder);
        if (err == 0) {
            heldSlots_.push_back(slot);
            return;
        }
        if (err == EAGAIN) {
            errors_.Fail(dos::PermissionDenied, std::string(dosName) + " is in use by " + holder);
        } else {
            errors_.Fail(DataFileError(err));
        }
        if (pause_) pause_();
    }
}

void DataDir::EndRun() {
    for (auto& [target, spare] : spares_) DropSpare(spare);
    spares_.clear();
    for (int slot : heldSlots_) locks_.Release(slot);
    heldSlots_.clear();
}

std::optional<std::string> DataDir::ReadWhole(std::string_view dosName, std::size_t limit) {
    const std::string path = PathFor(dosName);
    int fd = -1;
    bool missing = false;
    Guard(FileOp::Open, path, [&] {
        missing = false;
        return OpenRegular(path, fd, missing);
    });
    if (missing) return std::nullopt;
    std::string content;
    Guard(FileOp::Read, path, [&] {
        content.clear();
        char buf[65536];
        while (content.size() < limit) {
            const std::size_t want = std::min(sizeof buf, limit - content.size());
            const ssize_t n = ::pread(fd, buf, want, static_cast<off_t>(content.size()));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;
            content.append(buf, static_cast<std::size_t>(n));
        }
        return 0;
    });
    ::close(fd);
    return content;
}

void DataDir::CheckWritable(std::string_view dosName) {
    const std::string path = PathFor(dosName);
    Guard(FileOp::Open, path, [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT ? 0 : errno;
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        return regular ? 0 : NotAFile;
    });
}

std::string DataDir::SaveTarget(std::string_view dosName) {
    const std::string path = PathFor(dosName);
    std::string target = path;
    Guard(FileOp::Open, path, [&] {
        target = path;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (S_ISLNK(st.st_mode)) {
            // Written through to the file the link names; a link to nothing
            // is never followed to create a file somewhere else.
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) return errno == ENOENT ? NotAFile : errno;
            target = real;
            std::free(real);
            if (::stat(target.c_str(), &st) != 0) return errno;
        }
        return S_ISREG(st.st_mode) ? 0 : NotAFile;
    });
    return target;
}

int DataDir::MakeTemporary(const std::string& target, Spare& temp) {
    if (int err = Check(FileOp::Allocate, target)) return err;
    const std::string pattern = FolderOf(target) + "/." + BaseName(target) + ".tmp-XXXXXX";
    for (;;) {
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) return errno;
        // Locked as ours: a program starting meanwhile never takes it for a
        // leftover. One that got to it first (between the two calls) has
        // removed it, and a new one is made.
        struct stat mine {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 && ::stat(buf.data(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
            temp.path.assign(buf.data());
            temp.fd = fd;
            return 0;
        }
        ::close(fd);
    }
}

void DataDir::DropSpare(Spare& spare) {
    if (!spare.path.empty()) ::unlink(spare.path.c_str());
    if (spare.fd >= 0) ::close(spare.fd);
    spare = Spare{};
}

void DataDir::Reserve(std::string_view dosName, std::size_t bytes) {
    const std::string target = SaveTarget(dosName);
    auto old = spares_.find(target);
    if (old != spares_.end()) {
        DropSpare(old->second);
        spares_.erase(old);
    }
    for (;;) {
        Spare spare;
        int err = MakeTemporary(target, spare);
        if (err == 0) err = Check(FileOp::Allocate, target);
        if (err == 0) err = ::posix_fallocate(spare.fd, 0, static_cast<off_t>(bytes));
        if (err == 0) {
            spares_[target] = spare;
            return;
        }
        DropSpare(spare);
        Retry(err);
    }
}

int DataDir::ReplaceInPlace(const std::string& target, std::string_view content) {
    int err = Check(FileOp::Open, target);
    int fd = -1;
    if (err == 0) {
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) err = errno;
    }
    if (err == 0) err = Check(FileOp::Write, target);
    std::size_t done = 0;
    while (err == 0 && done < content.size()) {
        const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    if (err == 0 && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) err = errno;
    if (err == 0) err = Check(FileOp::Flush, target);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (fd >= 0) {
        if (err == 0) err = Check(FileOp::Close, target);
        if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    }
    return err;
}

void DataDir::ReplaceWhole(std::string_view dosName, std::string_view content) {
    for (;;) {
        const std::string target = SaveTarget(dosName);
        struct stat st {};
        const bool hadTarget = ::stat(target.c_str(), &st) == 0;
        if (hadTarget && st.st_nlink > 1) {
            // Other names share this file: replacing it would leave them
            // with the old content, so it is written over where it is.
            if (int err = ReplaceInPlace(target, content)) {
                Retry(err);
                continue;
            }
            return;
        }
        mode_t mode = 0;
        if (hadTarget) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }

        // The room set aside for this save, else a new temporary file.
        Spare temp;
        int err = 0;
        if (auto it = spares_.find(target); it != spares_.end()) {
            temp = it->second;
            spares_.erase(it);
        } else {
            err = MakeTemporary(target, temp);
        }
        auto step = [&](FileOp op, auto call) {
            if (err != 0) return;
            err = Check(op, target);
            if (err == 0) err = call();
        };
        step(FileOp::Write, [&] {
            std::size_t done = 0;
            while (done < content.size()) {
                const ssize_t n =
                    ::pwrite(temp.fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return n < 0 ? errno : ENOSPC;
                done += static_cast<std::size_t>(n);
            }
            // A reservation larger than the content is given back.
            return ::ftruncate(temp.fd, static_cast<off_t>(content.size())) == 0 ? 0 : errno;
        });
        step(FileOp::Flush, [&] {
            if (::fchmod(temp.fd, mode) != 0) return errno;
            return ::fsync(temp.fd) == 0 ? 0 : errno;
        });
        step(FileOp::Close, [&] {
            const int r = ::close(temp.fd);
            temp.fd = -1;
            return r == 0 || errno == EINTR ? 0 : errno;
        });
        step(FileOp::Rename, [&] { return ::rename(temp.path.c_str(), target.c_str()) == 0 ? 0 : errno; });
        if (err == 0) {
            temp.path.clear();  // it is the file now
            // The rename is only done once the folder says so: a folder that
            // cannot be flushed is a save that may not survive a crash.
            step(FileOp::SyncFolder, [&] {
                const int dfd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dfd < 0) return errno;
                int r = ::fsync(dfd) == 0 ? 0 : errno;
                ::close(dfd);
                // Folders that cannot be flushed at all (some network and
                // user-space file systems) have nothing more to give.
                if (r == EINVAL || r == ENOTSUP || r == ENOSYS) r = 0;
                return r;
            });
            if (err == 0) return;
            Retry(err);
            return;  // the file is in place; only its durability failed
        }
        DropSpare(temp);
        Retry(err);
    }
}

void DataDir::CreateIfMissing(std::string_view dosName) {
    const std::string path = PathFor(dosName);
    Guard(FileOp::Open, path, [&] {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            // There already: a regular file, or a link to one.
            if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return NotAFile;
            return S_ISREG(st.st_mode) ? 0 : NotAFile;
        }
        if (errno != ENOENT) return errno;
        if (int err = Check(FileOp::Allocate, path)) return err;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return errno == EEXIST ? 0 : errno;
        ::close(fd);
        return 0;
    });
}

void DataDir::RemoveLeftovers() {
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        if (IsTemporaryName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : names) {
        const std::string path = dir_ + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A running program keeps its temporary files locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
}

RecordFile::RecordFile(DataDir& dir, std::string_view dosName, int recordLength)
    : dir_(dir), path_(dir.PathFor(dosName)), recordLength_(recordLength) {
    dir_.Guard(FileOp::Open, path_, [&] {
        bool missing = false;
        return OpenRegular(path_, fd_, missing);
    });
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t RecordFile::Length() {
    if (fd_ < 0) return 0;
    struct stat st {};
    dir_.Guard(FileOp::Read, path_, [&] { return ::fstat(fd_, &st) == 0 ? 0 : errno; });
    return static_cast<std::int64_t>(st.st_size);
}

std::string RecordFile::Read(int record) {
    std::string bytes(static_cast<std::size_t>(recordLength_), '\0');
    if (fd_ < 0) return bytes;
    const off_t offset = static_cast<off_t>(record - 1) * recordLength_;
    dir_.Guard(FileOp::Read, path_, [&] {
        std::fill(bytes.begin(), bytes.end(), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    });
    return bytes;
}

void RecordFile::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    dir_.Guard(FileOp::Close, path_, [&] { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; });
}

TextReader::TextReader(DataDir& dir, std::string_view dosName, std::size_t limit) : dir_(dir) {
    auto content = dir.ReadWhole(dosName, limit);
    while (!content) {
        dir.Errors().Fail(dos::FileNotFound);
        content = dir.ReadWhole(dosName, limit);
    }
    content_ = std::move(*content);
    const auto eof = content_.find('\x1a');
    if (eof != std::string::npos) content_.resize(eof);
}

std::optional<std::string> TextReader::ReadLine() {
    if (pos_ >= content_.size()) return std::nullopt;
    auto end = content_.find('\n', pos_);
    std::string line;
    if (end == std::string::npos) {
        line = content_.substr(pos_);
        pos_ = content_.size();
    } else {
        line = content_.substr(pos_, end - pos_);
        pos_ = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string TextReader::ReadItem() {
    for (;;) {
        if (auto line = ReadLine()) return *line;
        dir_.Errors().Fail(dos::InputPastEnd);
    }
}

TextWriter::TextWriter(DataDir& dir, std::string_view dosName) : dir_(dir), name_(dosName) {}

void TextWriter::WriteLine(std::string_view bytes) {
    content_ += bytes;
    content_ += "\r\n";
}

void TextWriter::Close() {
    if (closed_) return;
    closed_ = true;
    dir_.ReplaceWhole(name_, content_);
}

}  // namespace air
