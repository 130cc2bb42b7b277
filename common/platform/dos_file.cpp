// The log-book programs' view of the storage module: DOS names in, DOS
// error numbers out.
#include "platform/dos_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace air {

// Handles first the codes that DosErrorFromErrno would turn into the printer's 24 or 25: EAGAIN,
// for instance, is 24 there and 70 here. ETXTBSY is taken out too, as the shared table makes it
// 75.
int DataFileError(int err) {
    switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second label for it would not compile.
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

DataDir::DataDir(std::string directory, ErrorPath& errors) : store_(std::move(directory)), errors_(errors) {}

DataDir::~DataDir() { EndRun(); }

// The empty detail leaves the handler with the number alone; file, folder and reason go to the
// report. End throws even when the handler returns, so this never returns either.
void DataDir::Fail(const storage::Error& e) {
    errors_.End(DataFileError(e.code), {}, storage::Describe(e, store_.ShownPath()));
}

std::string DataDir::PathFor(std::string_view dosName) const { return store_.PathOf(dosName); }

bool DataDir::Exists(std::string_view dosName) const { return store_.Exists(dosName); }

void DataDir::SetProgram(std::string name) {
    store_.SetHolderName(std::move(name) + ", process " + std::to_string(::getpid()));
}

void DataDir::HoldForRun(int slot, std::string_view dosName) {
    std::string holder;
    const storage::Error e = store_.HoldSlot(slot, storage::Wait::No, &holder);
    if (!e) {
        heldSlots_.push_back(slot);
        return;
    }
    // End does not return, so Fail below sees only the other errors. The detail for the screen
    // leaves out the folder, which the report adds.
    if (e.code == EAGAIN) {
        const std::string detail = std::string(dosName) + " is in use by " + holder;
        errors_.End(dos::PermissionDenied, detail, detail + " (in " + storage::VisibleText(store_.ShownPath()) + ")");
    }
    Fail(e);
}

DataDir::Moment DataDir::HoldForAMoment(int slot, std::string_view dosName) {
    std::string holder;
    const storage::Error e = store_.HoldSlot(slot, storage::Wait::AMoment, &holder);
    if (e.code == EAGAIN) {
        const std::string detail = std::string(dosName) + " is in use by " + holder;
        errors_.End(dos::PermissionDenied, detail, detail + " (in " + storage::VisibleText(store_.ShownPath()) + ")");
    }
    if (e) Fail(e);
    // Moment cannot be copied; returned as a temporary it is built straight in the caller, so its
    // destructor releases the slot once.
    return Moment(*this, slot);
}

// Reservations and leftovers go while the slots are still held, before another program can take
// those. Clearing the list lets the destructor run this again without releasing a slot twice.
void DataDir::EndRun() {
    store_.DropReservations();
    store_.DropLeftovers();
    for (int slot : heldSlots_) store_.ReleaseSlot(slot);
    heldSlots_.clear();
}

std::optional<std::string> DataDir::ReadWhole(std::string_view dosName, std::size_t limit) {
    std::optional<std::string> content;
    if (const storage::Error e = store_.ReadWhole(dosName, limit, content)) Fail(e);
    return content;
}

void DataDir::CheckWritable(std::string_view dosName) {
    if (const storage::Error e = store_.CheckWritable(dosName)) Fail(e);
}

void DataDir::Reserve(std::string_view dosName, std::size_t bytes) {
    if (const storage::Error e = store_.Reserve(dosName, bytes)) Fail(e);
}

void DataDir::ReplaceWhole(std::string_view dosName, std::string_view content) {
    if (const storage::Error e = store_.WriteWhole(dosName, content)) Fail(e);
}

void DataDir::CreateIfMissing(std::string_view dosName) {
    if (const storage::Error e = store_.CreateIfMissing(dosName)) Fail(e);
}

void DataDir::RemoveLeftovers() { store_.Sweep(); }

void DataDir::RemoveLeftoversKeepingRoom() { store_.Sweep(true); }

void DataDir::DropLeftovers() { store_.DropLeftovers(); }

RecordFile::RecordFile(DataDir& dir, std::string_view dosName, int recordLength)
    : dir_(dir), recordLength_(recordLength) {
    bool missing = false;
    if (const storage::Error e = dir.Store().OpenRead(dosName, reader_, missing)) dir.Fail(e);
}

// With 128-byte records, first 3 and count 2 read 256 bytes from offset 256. first must be at
// least 1, as the offset is unsigned; a count of 0 or less gives an empty string.
std::string RecordFile::ReadRecords(int first, int count) {
    std::string bytes;
    const std::size_t want = static_cast<std::size_t>(recordLength_) * static_cast<std::size_t>(std::max(count, 0));
    const std::uint64_t offset = static_cast<std::uint64_t>(first - 1) * static_cast<std::uint64_t>(recordLength_);
    if (reader_.IsOpen() && want > 0)
        if (const storage::Error e = reader_.Read(offset, want, bytes)) dir_.Fail(e);
    bytes.resize(want, '\0');
    return bytes;
}

TextReader::TextReader(DataDir& dir, std::string_view dosName, std::size_t limit) : dir_(dir) {
    auto content = dir.ReadWhole(dosName, limit);
    // ReadWhole reports a missing file as no content, not as an error, so the ENOENT for the
    // report is made up here.
    if (!content)
        dir.Errors().End(dos::FileNotFound, {},
                         storage::Describe(storage::Error{ENOENT, "read", dir.Store().NameFor(dosName), {}},
                                           dir.Store().ShownPath()));
    content_ = std::move(*content);
    const auto eof = content_.find('\x1a');
    if (eof != std::string::npos) content_.resize(eof);
}

// An empty line comes back as an empty string, the end of the content as nullopt; a line end at
// the very end adds no further line.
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
    if (auto line = ReadLine()) return *line;
    dir_.Errors().End(dos::InputPastEnd, {}, {});
}

TextWriter::TextWriter(DataDir& dir, std::string_view dosName) : dir_(dir), name_(dosName) {}

void TextWriter::WriteLine(std::string_view bytes) {
    content_ += bytes;
    content_ += "\r\n";
}

void TextWriter::Close() {
    if (closed_) return;
    // Set before the write, so a Close after a failed one does not try again.
    closed_ = true;
    dir_.ReplaceWhole(name_, content_);
}

}  // namespace air
