// DOS files in the data folder: record files, CR LF text files, and whole
// files replaced atomically. Every operation that fails reports its DOS
// error number to the program's ErrorPath; when the handler returns, the
// operation is tried again. Names are DOS names: when the exact upper-case
// name is absent, an existing file whose name matches it without regard to
// case is used (and written back), so logs copied from a DOS disk as
// "log1988.lgg" are found.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error_path.h"

namespace air {

// The operations a test can make fail (fault injection).
enum class FileOp { Open, Read, Write, Flush, Rename, Close };

class FileFaults {
public:
    virtual ~FileFaults() = default;
    // Returns an errno value to fail the operation with, or 0 to let it run.
    virtual int Check(FileOp op, const std::string& path) = 0;
};

class DataDir {
public:
    DataDir(std::string directory, ErrorPath& errors);

    const std::string& Directory() const { return dir_; }
    ErrorPath& Errors() { return errors_; }

    // The path a DOS name stands for (see the file comment).
    std::string PathFor(std::string_view dosName) const;
    bool Exists(std::string_view dosName) const;

    void SetFaults(FileFaults* faults) { faults_ = faults; }
    // Runs one system call (returning 0 or an errno) with fault injection,
    // reporting failures and repeating it while the handler asks for that.
    template <class Call>
    void Guard(FileOp op, const std::string& path, Call call) {
        if (beforeWork_) beforeWork_();
        for (;;) {
            int err = faults_ ? faults_->Check(op, path) : 0;
            if (err == 0) err = call();
            if (err == 0) return;
            Retry(err);
        }
    }

    // Called between two tries of an operation the handler wants repeated
    // (a disk or device that was not ready), so the retry does not spin.
    void SetRetryPause(std::function<void()> pause) { pause_ = std::move(pause); }
    // Called before every operation on a file: the console shows its screen
    // there, so what the program wrote before slow work is seen during it.
    void SetBeforeWork(std::function<void()> show) { beforeWork_ = std::move(show); }

    // The whole content of a file, or nothing when it does not exist.
    std::optional<std::string> ReadWhole(std::string_view dosName);
    // Replaces a file whole: a temporary file in the same folder is written,
    // flushed and renamed over the old one, so a failure at any point leaves
    // the old file as it was and no temporary file behind.
    void ReplaceWhole(std::string_view dosName, std::string_view content);
    // Creates the file empty when it does not exist.
    void CreateIfMissing(std::string_view dosName);

private:
    // Reports errno `err`; returns when the operation is to be tried again.
    void Retry(int err) {
        errors_.Fail(DosErrorFromErrno(err));
        if (pause_) pause_();
    }

    std::string dir_;
    ErrorPath& errors_;
    std::function<void()> pause_;
    std::function<void()> beforeWork_;
    FileFaults* faults_ = nullptr;
};

// A file of fixed-length records, numbered from 1, open for one operation.
class RecordFile {
public:
    RecordFile(DataDir& dir, std::string_view dosName, int recordLength);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    std::int64_t Length();
    // A record; bytes beyond the end of the file read as zeros.
    std::string Read(int record);
    void Close();

private:
    DataDir& dir_;
    std::string path_;
    int recordLength_;
    int fd_ = -1;
};

// A text file read line by line (CR LF or LF ends a line; a 0x1A byte ends
// the file).
class TextReader {
public:
    TextReader(DataDir& dir, std::string_view dosName);
    std::optional<std::string> ReadLine();
    // Like ReadLine, but the end of the file is a failure (input past end).
    std::string ReadItem();

private:
    DataDir& dir_;
    std::string content_;
    std::size_t pos_ = 0;
};

// A text file written from the start, line by line with CR LF. The lines
// are kept until Close, which replaces the file whole: a failure on the way
// leaves the old file as it was, never a part of the new one.
class TextWriter {
public:
    TextWriter(DataDir& dir, std::string_view dosName);
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void WriteLine(std::string_view bytes);
    void Close();

private:
    DataDir& dir_;
    std::string name_;
    std::string content_;
    bool closed_ = false;
};

}  // namespace air
