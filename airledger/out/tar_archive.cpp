// Writing and checking tar streams with libarchive (loaded on first use).
// The callbacks between libarchive and our sink or source never let an
// exception cross the C library: they keep it and fail the call, and it is
// thrown again here.
#include "airledger/out/tar_archive.h"

#include <cerrno>
#include <map>
#include <memory>

#include "airledger/log/ledger_folder.h"
#include "airledger/out/loaded_library.h"
#include "airledger/out/sha256.h"

namespace air::ledger {

namespace {

// What is read or written at a time.
constexpr std::size_t Piece = 64 * 1024;
// A backup's manifest holds a line for each of the few hundred data files
// at most; a bigger one is not ours and is not read into memory.
constexpr std::int64_t ManifestLimit = 1 << 20;
// 199 years and four other files: an archive with far more members is no
// backup of a log-book, and its list of digests is not kept.
constexpr std::size_t MemberLimit = 4096;

// A sink that fails is not reported to libarchive as a failed write (a
// failed write leaves its block buffer unfreed): what it threw is kept, the
// writer throws it after the call, and nothing more reaches the sink.
la_ssize_t WriteToSink(archive*, void* client, const void* buffer, std::size_t length) {
    auto* call = static_cast<TarSinkCall*>(client);
    if (call->error) return static_cast<la_ssize_t>(length);
    try {
        call->sink(std::string_view(static_cast<const char*>(buffer), length));
    } catch (...) {
        call->error = std::current_exception();
    }
    return static_cast<la_ssize_t>(length);
}

struct Source {
    explicit Source(const TarSource& r) : read(r) {}
    const TarSource& read;
    std::exception_ptr error;
    bool ended = false;
    std::uint64_t total = 0;
    char buffer[Piece];
};

la_ssize_t ReadFromSource(archive* a, void* client, const void** buffer) {
    auto* source = static_cast<Source*>(client);
    try {
        const std::size_t n = source->read(source->buffer, sizeof source->buffer);
        source->ended = n == 0;
        source->total += n;
        *buffer = source->buffer;
        return static_cast<la_ssize_t>(n);
    } catch (...) {
        source->error = std::current_exception();
        Archive().archive_set_error(a, EIO, "the archive could not be read");
        return -1;
    }
}

struct ReadArchive {
    archive* a = Archive().archive_read_new();
    ~ReadArchive() { Archive().archive_read_free(a); }
};

std::string ErrorText(archive* a) {
    const char* text = Archive().archive_error_string(a);
    return text ? text : "an unknown error";
}

// The digests MANIFEST.SHA256 lists, by name; a line that is not
// "DIGEST  NAME" is a problem.
std::map<std::string, std::string> ListedDigests(const std::string& manifest, std::vector<std::string>& problems) {
    std::map<std::string, std::string> listed;
    std::size_t lineStart = 0;
    while (lineStart < manifest.size()) {
        std::size_t end = manifest.find('\n', lineStart);
        if (end == std::string::npos) end = manifest.size();
        const std::string line = manifest.substr(lineStart, end - lineStart);
        lineStart = end + 1;
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0) {
            problems.push_back(std::string(ManifestName) + " has a line that is not \"DIGEST  NAME\": " + line);
            continue;
        }
        listed[line.substr(66)] = line.substr(0, 64);
    }
    return listed;
}

}  // namespace

TarWriter::TarWriter(TarSink sink)
    : a_(Archive().archive_write_new(), Archive().archive_write_free), sink_{std::move(sink), nullptr} {
    if (!a_) throw std::bad_alloc();
    // ustar, and the end-of-archive blocks without padding to a record.
    if (Archive().archive_write_set_format_ustar(a_.get()) != ARCHIVE_OK ||
        Archive().archive_write_set_bytes_in_last_block(a_.get(), 1) != ARCHIVE_OK)
        Fail("start");
    if (Archive().archive_write_open(a_.get(), &sink_, nullptr, WriteToSink, nullptr) != ARCHIVE_OK) Fail("start");
}

TarWriter::~TarWriter() {
    // An archive given up on is not finished off into the sink (libarchive
    // closes it as it frees it: what it writes then goes nowhere).
    if (!finished_) sink_.sink = [](std::string_view) {};
}

void TarWriter::Sent() const {
    if (sink_.error) std::rethrow_exception(sink_.error);
}

void TarWriter::Fail(const std::string& what) {
    if (sink_.error) std::rethrow_exception(sink_.error);
    throw LedgerError("cannot " + what + " the archive: " + ErrorText(a_.get()));
}

void TarWriter::Begin(const std::string& name, std::int64_t size, std::int64_t mtime) {
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(Archive().archive_entry_new(),
                                                                         Archive().archive_entry_free);
    Archive().archive_entry_set_pathname(entry.get(), name.c_str());
    Archive().archive_entry_set_filetype(entry.get(), AE_IFREG);
    Archive().archive_entry_set_perm(entry.get(), 0644);
    Archive().archive_entry_set_size(entry.get(), size);
    Archive().archive_entry_set_mtime(entry.get(), mtime < 0 ? 0 : mtime, 0);
    Archive().archive_entry_set_uid(entry.get(), 0);
    Archive().archive_entry_set_gid(entry.get(), 0);
    const int status = Archive().archive_write_header(a_.get(), entry.get());
    Sent();
    if (status != ARCHIVE_OK) Fail("write " + name + " into");
}

void TarWriter::Data(std::string_view bytes) {
    while (!bytes.empty()) {
        const la_ssize_t n = Archive().archive_write_data(a_.get(), bytes.data(), bytes.size());
        Sent();
        if (n <= 0) Fail("write into");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TarWriter::Finish() {
    const int status = Archive().archive_write_close(a_.get());
    Sent();
    if (status != ARCHIVE_OK) Fail("finish");
    finished_ = true;
}

ArchiveCheck CheckArchive(const TarSource& read) {
    ArchiveCheck check;
    auto problem = [&](std::string text) {
        check.problems.push_back(std::move(text));
        return check;
    };
    auto source = std::make_unique<Source>(read);
    ReadArchive r;
    Archive().archive_read_support_format_tar(r.a);
    const int opened = Archive().archive_read_open(r.a, source.get(), nullptr, ReadFromSource, nullptr);
    if (source->error) std::rethrow_exception(source->error);
    if (opened != ARCHIVE_OK) {
        if (source->total > 0) return problem("it is not a tar archive (" + ErrorText(r.a) + ")");
        problem("the archive is cut short: its end-of-archive blocks are missing");
        return problem(std::string("the archive holds no ") + ManifestName);
    }

    std::map<std::string, std::string> digests;  // member -> its digest, in the archive
    std::string manifest;
    bool haveManifest = false;
    bool ended = false;
    std::string piece(Piece, '\0');
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = Archive().archive_read_next_header(r.a, &entry);
        if (source->error) std::rethrow_exception(source->error);
        const std::string at = std::to_string(Archive().archive_read_header_position(r.a));
        if (status == ARCHIVE_EOF) {
            // Both zero blocks, not only the end of the bytes.
            ended = Archive().archive_filter_bytes(r.a, 0) - Archive().archive_read_header_position(r.a) >= 1024;
            break;
        }
        if (status == ARCHIVE_RETRY && Archive().archive_errno(r.a) == EINVAL)
            return problem("the header at byte " + at + " is damaged (its checksum fails)");
        if (status < ARCHIVE_WARN) {
            if (source->ended) break;  // cut short inside a header: no end blocks
            return problem("the header at byte " + at + " cannot be read: " + ErrorText(r.a));
        }
        if (Archive().archive_format(r.a) == ARCHIVE_FORMAT_TAR)
            return problem("the header at byte " + at + " is not a ustar header");
        const char* path = Archive().archive_entry_pathname(entry);
        const std::string name = path ? path : "";
        const std::int64_t size = Archive().archive_entry_size(entry);
        const bool plain =
            Archive().archive_entry_filetype(entry) == AE_IFREG && !Archive().archive_entry_hardlink(entry);
        const bool isManifest = plain && name == ManifestName;
        if (!plain) check.problems.push_back(name + " is not a plain file in the archive");
        else if (isManifest && size > ManifestLimit)
            return problem(std::string(ManifestName) + " holds " + std::to_string(size) +
                           " bytes, more than any backup's: not one of ours");
        else if (!isManifest && digests.size() >= MemberLimit)
            return problem("the archive holds more than " + std::to_string(MemberLimit) +
                           " files, more than any backup of a log-book: not one of ours");
        // The bytes are read even of a member that is not looked at, so a
        // cut-off archive is found wherever it ends.
        Sha256 digest;
        std::string bytes;
        for (;;) {
            const la_ssize_t n = Archive().archive_read_data(r.a, piece.data(), piece.size());
            if (source->error) std::rethrow_exception(source->error);
            if (n == 0) break;
            if (n < 0) {
                if (source->ended) return problem(name + " is cut short: the archive ends inside it");
                return problem(name + " cannot be read: " + ErrorText(r.a));
            }
            const std::string_view got(piece.data(), static_cast<std::size_t>(n));
            if (isManifest) bytes.append(got);
            else digest.Update(got);
        }
        if (!plain) continue;
        if (isManifest) {
            manifest = std::move(bytes);
            haveManifest = true;
            continue;
        }
        if (digests.count(name)) check.problems.push_back(name + " is in the archive twice");
        digests[name] = digest.Hex();
        check.files.push_back(name + " " + std::to_string(size) + " bytes");
    }
    if (!ended) check.problems.push_back("the archive is cut short: its end-of-archive blocks are missing");
    if (!haveManifest) return problem(std::string("the archive holds no ") + ManifestName);
    const std::map<std::string, std::string> listed = ListedDigests(manifest, check.problems);
    for (const auto& [name, digest] : listed) {
        const auto it = digests.find(name);
        if (it == digests.end()) check.problems.push_back(name + " is listed in " + ManifestName + " but missing");
        else if (it->second != digest)
            check.problems.push_back(name + " does not match its digest: it has changed since the backup");
    }
    for (const auto& [name, digest] : digests)
        if (!listed.count(name)) check.problems.push_back(name + " is in the archive but not in " + ManifestName);
    return check;
}

ArchiveCheck CheckArchive(std::string_view bytes) {
    return CheckArchive([&bytes](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size());
        bytes.copy(buffer, n);
        bytes.remove_prefix(n);
        return n;
    });
}

}  // namespace air::ledger
