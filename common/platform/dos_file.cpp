// File operations on POSIX calls, each one failing through the ErrorPath.
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace air {

namespace {

int WriteFully(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

DataDir::DataDir(std::string directory, ErrorPath& errors) : dir_(std::move(directory)), errors_(errors) {
    if (dir_.empty()) dir_ = ".";
}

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

std::optional<std::string> DataDir::ReadWhole(std::string_view dosName) {
    const std::string path = PathFor(dosName);
    int fd = -1;
    bool missing = false;
    Guard(FileOp::Open, path, [&] {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            missing = true;
            return 0;
        }
        return fd < 0 ? errno : 0;
    });
    if (missing) return std::nullopt;
    std::string content;
    Guard(FileOp::Read, path, [&] {
        content.clear();
        if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            content.append(buf, static_cast<std::size_t>(n));
        }
    });
    ::close(fd);
    return content;
}

void DataDir::CreateIfMissing(std::string_view dosName) {
    const std::string path = PathFor(dosName);
    Guard(FileOp::Open, path, [&] {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A file that is there needs no creating, also one we may only
            // read (copied from write-protected media): it is read as any
            // other, and a save replaces it whole or reports its failure.
            const int err = errno;
            struct stat st {};
            if ((err == EACCES || err == EPERM || err == EROFS) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return 0;
            return err;
        }
        ::close(fd);
        return 0;
    });
}

void DataDir::ReplaceWhole(std::string_view dosName, std::string_view content) {
    const std::string target = PathFor(dosName);
    // Keep the permissions of the file being replaced.
    mode_t mode = 0;
    struct stat st {};
    bool hadTarget = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (hadTarget) mode = st.st_mode & 07777;

    for (;;) {
        std::string temp = dir_ + "/." + std::string(dosName) + ".tmp-XXXXXX";
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back('\0');
        int fd = -1;
        int err = faults_ ? faults_->Check(FileOp::Open, target) : 0;
        if (err == 0) {
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0) err = errno;
        }
        temp.assign(name.data());
        auto step = [&](FileOp op, auto call) {
            if (err != 0) return;
            err = faults_ ? faults_->Check(op, target) : 0;
            if (err == 0) err = call();
        };
        step(FileOp::Write, [&] { return WriteFully(fd, content); });
        step(FileOp::Flush, [&] {
            if (!hadTarget) {
                mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
            if (::fchmod(fd, mode) != 0) return errno;
            return ::fsync(fd) == 0 ? 0 : errno;
        });
        step(FileOp::Close, [&] {
            int r = ::close(fd);
            fd = -1;
            return r == 0 ? 0 : errno;
        });
        step(FileOp::Rename, [&] { return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno; });
        if (err == 0) {
            // Make the rename itself durable.
            int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
            return;
        }
        if (fd >= 0) ::close(fd);
        if (!temp.empty() && temp.find("XXXXXX") == std::string::npos) ::unlink(temp.c_str());
        Retry(err);
    }
}

RecordFile::RecordFile(DataDir& dir, std::string_view dosName, int recordLength)
    : dir_(dir), path_(dir.PathFor(dosName)), recordLength_(recordLength) {
    dir_.Guard(FileOp::Open, path_, [&] {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) return 0;
        const int err = errno;
        if (err == EACCES || err == EROFS) {
            // A read-only file can still be read; saving replaces it whole
            // and reports its own failure.
            fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ >= 0) return 0;
        }
        return err;
    });
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t RecordFile::Length() {
    struct stat st {};
    dir_.Guard(FileOp::Read, path_, [&] { return ::fstat(fd_, &st) == 0 ? 0 : errno; });
    return static_cast<std::int64_t>(st.st_size);
}

std::string RecordFile::Read(int record) {
    std::string bytes(static_cast<std::size_t>(recordLength_), '\0');
    const off_t offset = static_cast<off_t>(record - 1) * recordLength_;
    dir_.Guard(FileOp::Read, path_, [&] {
        std::fill(bytes.begin(), bytes.end(), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                offset + static_cast<off_t>(done));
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
    int fd = fd_;
    fd_ = -1;
    dir_.Guard(FileOp::Close, path_, [&] { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; });
}

TextReader::TextReader(DataDir& dir, std::string_view dosName) : dir_(dir) {
    auto content = dir.ReadWhole(dosName);
    while (!content) {
        dir.Errors().Fail(dos::FileNotFound);
        content = dir.ReadWhole(dosName);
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
