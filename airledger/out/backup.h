// Backups of the log-book folder: one plain tar archive holding the data
// files as they are (LOGyyyy.LGG, CENTURY.LGG, LOGTITLE.LGG, LOGROLES.TXT)
// and MANIFEST.SHA256, their digests in the form sha256sum -c reads, so an
// archive can be checked and restored with the ordinary tools as well.
//
// The one idea: an archive is written whole under a temporary name and
// renamed into place, so a backups folder only ever holds complete
// archives; the ones it made itself are known by their name alone
// (airledger-yyyy-mm-dd-hhmmss.tar), and only those are ever removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"

namespace air::ledger {

class LedgerFolder;

inline constexpr char ManifestName[] = "MANIFEST.SHA256";

struct ArchiveMember {
    std::string name;
    std::string bytes;
    std::int64_t mtime = 0;  // seconds since 1970
};

// The tar bytes of the members, MANIFEST.SHA256 first.
std::string BuildArchive(const std::vector<ArchiveMember>& members);

// What an archive holds and whether it is whole: each member listed in the
// manifest with a matching digest, nothing missing, nothing unlisted.
struct ArchiveCheck {
    std::vector<std::string> files;     // "LOG1988.LGG 25886 bytes" lines, in archive order
    std::vector<std::string> problems;  // empty when the archive is whole
};
ArchiveCheck CheckArchive(std::string_view bytes);

// The data files of the folder, read as they are. A name that is not a
// regular file is left out with a sentence in `leftOut`.
std::vector<ArchiveMember> CollectDataFiles(LedgerFolder& folder, std::vector<std::string>& leftOut);

// "airledger-1989-01-10-093015.tar"; whether a name is one of ours.
std::string ArchiveName(const Date& day, int hour, int minute, int second);
bool IsOwnArchiveName(std::string_view name);

// Writes `bytes` as `folder`/`name` whole (temporary file, sync, rename).
void WriteWhole(const std::string& folder, const std::string& name, std::string_view bytes);

// Our archives in `folder`, oldest first.
std::vector<std::string> OwnArchives(const std::string& folder);

}  // namespace air::ledger
