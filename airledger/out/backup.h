// Backups of the log-book folder: one plain tar archive holding the data
// files as they are (LOGyyyy.LGG, CENTURY.LGG, LOGTITLE.LGG, LOGROLES.TXT)
// and MANIFEST.SHA256, their digests in the form sha256sum -c reads, so an
// archive can be checked and restored with the ordinary tools as well.
//
// The one idea: an archive is written whole under a temporary name and
// renamed into place, never over another archive, so a backups folder only
// ever holds complete archives; the ones it made itself are known by their
// name alone (airledger-yyyy-mm-dd-hhmmss.tar), and only those are ever
// removed. An archive is one picture of the folder: it is read while no
// program holds a year or is changing CENTURY.LGG.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/out/tar_archive.h"

namespace air::storage {
class Folder;
}

namespace air::ledger {

class LedgerFolder;

// "airledger-1989-01-10-093015.tar"; whether a name is one of ours.
std::string ArchiveName(const Moment& at);
bool IsOwnArchiveName(std::string_view name);

// What a backup wrote: the archive's name in the target folder and the
// data files it holds, in archive order; files left out (not regular
// files) are warned about through the folder.
struct BackupMade {
    std::string name;
    std::vector<std::string> files;
};

// The folder the archives go into: `to`, a folder the user named (its last
// part made when missing), or, when `to` is empty, backups/ in the log-book
// folder (made when missing; never through another user's link). What a
// backup cut off left there is swept. Throws LedgerError.
std::unique_ptr<storage::Folder> OpenBackupFolder(LedgerFolder& folder, const std::string& to);

// Writes the archive of the folder's data files into `target`, named by
// `at`. Throws LedgerError when no archive was made; nothing is then left
// in `target`.
BackupMade MakeBackup(LedgerFolder& folder, storage::Folder& target, const Moment& at);

// Checks the archive at `path` ("-": standard input), read piece by piece.
ArchiveCheck CheckArchiveFile(const std::string& path);

// Our archives in a folder, oldest first: files bearing our names.
std::vector<std::string> OwnArchives(storage::Folder& target);
std::vector<std::string> OwnArchives(const std::string& folder);

}  // namespace air::ledger
