// The backup archives as tar streams, through libarchive: a writer that
// takes the members one piece at a time and hands the archive's bytes on as
// they are made, and a check that reads an archive piece by piece. Neither
// ever holds more than one piece of a member, so memory does not grow with
// the log-book.
//
// The archives are plain POSIX ustar (512-byte headers, two zero blocks at
// the end, no padding beyond), which tar -xf reads everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct archive;

namespace air::ledger {

inline constexpr char ManifestName[] = "MANIFEST.SHA256";

// Where the archive's bytes go; throws to stop the archive.
using TarSink = std::function<void(std::string_view bytes)>;

// The sink as libarchive calls it, and what it threw.
struct TarSinkCall {
    TarSink sink;
    std::exception_ptr error;
};

class TarWriter {
public:
    explicit TarWriter(TarSink sink);
    ~TarWriter();
    TarWriter(const TarWriter&) = delete;
    TarWriter& operator=(const TarWriter&) = delete;

    // A member of `size` bytes (mode 0644, owner 0), whose bytes follow
    // through Data and must add up to `size`.
    void Begin(const std::string& name, std::int64_t size, std::int64_t mtime);
    void Data(std::string_view bytes);
    // The end-of-archive blocks; the archive is whole once this returns.
    void Finish();

private:
    void Fail(const std::string& what);
    // Throws what the sink threw during the last call into libarchive.
    void Sent() const;

    std::unique_ptr<archive, int (*)(archive*)> a_;
    TarSinkCall sink_;
    bool finished_ = false;
};

// What an archive holds and whether it is whole: each member listed in the
// manifest with a matching digest, nothing missing, nothing unlisted.
struct ArchiveCheck {
    std::vector<std::string> files;     // "LOG1988.LGG 25886 bytes" lines, in archive order
    std::vector<std::string> problems;  // empty when the archive is whole
};

// Fills `buffer` with up to `size` bytes of the archive; 0 at its end.
// Throws to stop the check.
using TarSource = std::function<std::size_t(char* buffer, std::size_t size)>;

ArchiveCheck CheckArchive(const TarSource& source);
ArchiveCheck CheckArchive(std::string_view bytes);

}  // namespace air::ledger
