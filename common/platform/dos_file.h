// The data folder as the log-book programs see it: the storage module's
// operations with DOS names, every failure reported as its DOS error number
// to the program's ErrorPath. A data file that fails ends the program (the
// handler shows the number, saves what can be saved and ends); only the
// printer's "not ready" is ever tried again. Names are DOS names: when the
// exact upper-case name is absent, an existing file whose name matches it
// without regard to case is used (and written back), so logs copied from a
// DOS disk as "log1988.lgg" are found.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_path.h"
#include "platform/storage.h"

namespace air {

// The DOS error number of a data file's errno. A busy file (EBUSY, EAGAIN:
// in use elsewhere, or a network share refusing a rename) is 70, as DOS
// reported a shared file; a name that is no file (a socket, a device with
// nothing behind it, a link not followed) is 75. Never 24 or 25: those
// belong to the printer, whose failures are the only ones tried again.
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

    const std::string& Directory() const { return store_.Path(); }
    ErrorPath& Errors() { return errors_; }
    // The storage module itself, for work that is not a DOS file's.
    storage::Folder& Store() const { return store_; }

    // The path a DOS name stands for, for messages (see the file comment).
    std::string PathFor(std::string_view dosName) const;
    bool Exists(std::string_view dosName) const;

    void SetFaults(FileFaults* faults) { store_.SetFaults(faults); }
    // Runs one system call (returning 0 or an errno) with fault injection;
    // a failure ends the program through the handler.
    template <class Call>
    void Guard(FileOp op, const std::string& path, Call call) {
        const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        int err = store_.Check(op, name);
        if (err == 0) err = call();
        if (err != 0) Fail(storage::Error{err, "use", name, {}});
    }

    // Called before every operation on a file: the console shows its screen
    // there, so what the program wrote before slow work is seen during it.
    void SetBeforeWork(std::function<void()> show) { store_.SetBeforeWork(std::move(show)); }

    // The program's name, for the locks: who holds a year.
    void SetProgram(std::string name);
    // Holds a lock slot (a year, the titles) until EndRun or the end of the
    // process. One that another program holds fails at once with DOS error
    // 70 and says who holds it.
    void HoldForRun(int slot, std::string_view dosName);
    // A slot held for the moment of one change (CENTURY.LGG's
    // read-modify-write), waited for a few seconds at most; released when
    // the returned object goes.
    class Moment {
    public:
        Moment(DataDir& dir, int slot) : dir_(dir), slot_(slot) {}
        ~Moment() { dir_.store_.ReleaseSlot(slot_); }
        Moment(const Moment&) = delete;
        Moment& operator=(const Moment&) = delete;

    private:
        DataDir& dir_;
        int slot_;
    };
    [[nodiscard]] Moment HoldForAMoment(int slot, std::string_view dosName);
    // What a run holds goes: the slots, and the room reserved for saves.
    void EndRun();

    // The content of a data file, at most `limit` bytes of it, or nothing
    // when it does not exist. Anything but a regular file (a folder, a FIFO,
    // a device, a socket, a link to nothing or of another user's) fails with
    // 75, without blocking on it.
    std::optional<std::string> ReadWhole(std::string_view dosName, std::size_t limit = TextFileLimit);
    // A file the program is going to replace must let it: one the pilot made
    // read-only fails here (70), when it is opened, not at the save.
    void CheckWritable(std::string_view dosName);
    // Sets room aside for the next ReplaceWhole of the file.
    void Reserve(std::string_view dosName, std::size_t bytes);
    // Replaces a file whole (storage::Folder::WriteWhole).
    void ReplaceWhole(std::string_view dosName, std::string_view content);
    // Creates the file empty when it does not exist.
    void CreateIfMissing(std::string_view dosName);
    // Removes what interrupted work left in the folder (storage's sweep).
    void RemoveLeftovers();
    // The same, but the room a cut-off run set aside in the folder is kept
    // for Reserve to take over; DropLeftovers (at the latest EndRun)
    // removes what it did not take.
    void RemoveLeftoversKeepingRoom();
    void DropLeftovers();

    // Reports a failure of the storage module; never returns.
    [[noreturn]] void Fail(const storage::Error& e);

private:
    mutable storage::Folder store_;
    ErrorPath& errors_;
    std::vector<int> heldSlots_;
};

// A file of fixed-length records, numbered from 1, opened for reading one
// operation long. A missing file reads as empty (Exists tells); anything but
// a regular file fails (75) without blocking.
class RecordFile {
public:
    RecordFile(DataDir& dir, std::string_view dosName, int recordLength);
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool Exists() const { return reader_.IsOpen(); }
    std::int64_t Length() const { return static_cast<std::int64_t>(reader_.Size()); }
    // A record; bytes beyond the end of the file read as zeros.
    std::string Read(int record) { return ReadRecords(record, 1); }
    // `count` records from `first` on in one read, the same bytes as
    // reading them one by one.
    std::string ReadRecords(int first, int count);
    void Close() { reader_.Close(); }

private:
    DataDir& dir_;
    storage::Reader reader_;
    int recordLength_;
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
