// DOS files in the data folder: data files read whole (never more than
// their format can hold, never anything but a regular file), CR LF text
// files, and whole files replaced atomically. Every operation that fails reports its DOS
// error number to the program's ErrorPath; when the handler returns, the
// operation is tried again. Names are DOS names: when the exact upper-case
// name is absent, an existing file whose name matches it without regard to
// case is used (and written back), so logs copied from a DOS disk as
// "log1988.lgg" are found.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_path.h"
#include "platform/folder_lock.h"

namespace air {

// The operations a test can make fail (fault injection). Allocate is every
// step that needs new room on the disk (a new file, space reserved for a
// save); SyncFolder makes a rename durable.
enum class FileOp { Open, Read, Write, Flush, Rename, Close, Allocate, SyncFolder };

class FileFaults {
public:
    virtual ~FileFaults() = default;
    // Returns an errno value to fail the operation with, or 0 to let it run.
    virtual int Check(FileOp op, const std::string& path) = 0;
};

// The DOS error number of a data file's errno. A busy file (EBUSY, EAGAIN:
// in use elsewhere, or a network share refusing a rename) is 70, as DOS
// reported a shared file; a name that is no file (a socket, a device with
// nothing behind it) is 75. Never 24 or 25: those belong to the printer,
// whose failures are the only ones tried again.
int DataFileError(int err);

// The most a reader takes of a file (the formats hold far less; anything
// beyond is never looked at).
inline constexpr std::size_t TextFileLimit = 1u << 20;

class DataDir {
public:
    DataDir(std::string directory, ErrorPath& errors);
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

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

    // Called between two tries of an operation the handler wants repeated,
    // so the retry does not spin.
    void SetRetryPause(std::function<void()> pause) { pause_ = std::move(pause); }
    // Called before every operation on a file: the console shows its screen
    // there, so what the program wrote before slow work is seen during it.
    void SetBeforeWork(std::function<void()> show) { beforeWork_ = std::move(show); }

    // The program's name, for the locks: who holds a year.
    void SetProgram(std::string name) { program_ = std::move(name); }
    FolderLocks& Locks() { return locks_; }
    // Holds a lock slot (a year, the titles) until EndRun or the end of the
    // process. One that another program holds fails at once with DOS error
    // 70 and says who holds it.
    void HoldForRun(int slot, std::string_view dosName);
    // What a run holds goes: the slots, and the room reserved for saves.
    void EndRun();

    // The content of a data file, at most `limit` bytes of it, or nothing
    // when it does not exist. Anything but a regular file (a folder, a FIFO,
    // a device, a socket) fails with 75, without blocking on it.
    std::optional<std::string> ReadWhole(std::string_view dosName, std::size_t limit = TextFileLimit);
    // A file the program is going to replace must let it: one the pilot made
    // read-only fails here (70), when it is opened, not at the save.
    void CheckWritable(std::string_view dosName);
    // Sets room aside for the next ReplaceWhole of the file (a temporary
    // file of `bytes` already allocated), so a disk that fills up meanwhile
    // cannot stop that save.
    void Reserve(std::string_view dosName, std::size_t bytes);
    // Replaces a file whole: a temporary file beside it is written, flushed
    // and renamed over it, and the folder flushed, so a failure at any point
    // leaves the old file as it was and no temporary file behind. A name
    // that is a link to a file replaces that file in its own folder and
    // keeps the link; a file with other hard links is written over in place
    // so that every name keeps seeing it. A dangling link or a name that is
    // no regular file fails (75): nothing is ever created through a link.
    void ReplaceWhole(std::string_view dosName, std::string_view content);
    // Creates the file empty when it does not exist.
    void CreateIfMissing(std::string_view dosName);
    // Removes what saves of these programs that were cut off (killed, power
    // lost) left in the folder: only temporary files of the names
    // ReplaceWhole makes, and only those no running program still holds.
    void RemoveLeftovers();

private:
    struct Spare {
        std::string path;
        int fd = -1;
    };

    // Reports errno `err`; returns when the operation is to be tried again.
    void Retry(int err) {
        errors_.Fail(DataFileError(err));
        if (pause_) pause_();
    }
    int Check(FileOp op, const std::string& path) { return faults_ ? faults_->Check(op, path) : 0; }
    // The file a save of the name writes: the name, or the file it links to.
    std::string SaveTarget(std::string_view dosName);
    // A new temporary file beside `target`, locked as ours, or an errno.
    int MakeTemporary(const std::string& target, Spare& temp);
    void DropSpare(Spare& spare);
    int ReplaceInPlace(const std::string& target, std::string_view content);

    std::string dir_;
    ErrorPath& errors_;
    std::function<void()> pause_;
    std::function<void()> beforeWork_;
    FileFaults* faults_ = nullptr;
    std::string program_ = "a log-book program";
    FolderLocks locks_;
    std::vector<int> heldSlots_;
    std::map<std::string, Spare> spares_;  // by the path of the file saved
};

// A file of fixed-length records, numbered from 1, opened for reading one
// operation long. A missing file reads as empty (Exists tells); anything but
// a regular file fails (75) without blocking.
class RecordFile {
public:
    RecordFile(DataDir& dir, std::string_view dosName, int recordLength);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool Exists() const { return fd_ >= 0; }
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
    TextReader(DataDir& dir, std::string_view dosName, std::size_t limit = TextFileLimit);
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
