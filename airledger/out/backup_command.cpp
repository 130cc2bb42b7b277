// The backup command: making, keeping and checking the archives.
#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/out/backup.h"
#include "platform/storage.h"

namespace air::ledger {

// With --check, only the named archive is read and the log-book folder is never opened. Otherwise
// the new archive is made before old ones are removed, so a MakeBackup that throws costs no
// earlier backup.
int RunBackup(const Invocation& inv, LedgerIo& io) {
    if (inv.Has("check")) {
        if (inv.Has("keep") || inv.Has("to") || inv.Has("daily"))
            throw UsageError("--check takes no other backup option");
        const std::string path = inv.Option("check");
        const ArchiveCheck check = CheckArchiveFile(path);
        // Every problem goes to the error stream before the throw, since the exception itself
        // names only the archive.
        if (!check.problems.empty()) {
            for (const std::string& p : check.problems) io.err << "airledger: " << path << ": " << p << "\n";
            throw LedgerError(path + " fails its check: do not restore from it");
        }
        std::string report =
            path + ": " + std::to_string(check.files.size()) + " files, each as " + ManifestName + " says\n";
        for (const std::string& f : check.files) report += "  " + f + "\n";
        WriteOutput(inv, io, report);
        return ExitOk;
    }
    const int keep = ParseWhole("keep", inv.Option("keep", "30"), 1, 10000);
    LedgerFolder folder(FolderOption(inv), &io.err);
    folder.Dir().SetFaults(io.faults);
    // What work cut off here left behind (a killed backup's temporary
    // archive in backups/ among it) goes first.
    folder.Dir().Store().Sweep();
    const std::unique_ptr<storage::Folder> target = OpenBackupFolder(folder, inv.Option("to", ""));
    const Moment now = io.now();  // the one reading of the clock: the day and the name agree
    if (inv.Has("daily")) {
        // The first 21 characters run through the dash after the day, as in
        // "airledger-1989-01-10-", so the time of day plays no part in the match.
        const std::string prefix = ArchiveName(Moment{now.day}).substr(0, 21);
        // An archive already bearing today's date ends the run silently, with nothing written and
        // no old archives removed.
        for (const std::string& name : OwnArchives(*target))
            if (name.rfind(prefix, 0) == 0) return ExitOk;
    }
    const BackupMade made = MakeBackup(folder, *target, now);
    std::string report = "Wrote " + target->PathOf(made.name) + ": " + std::to_string(made.files.size()) + " files (";
    for (std::size_t i = 0; i < made.files.size(); ++i) report += (i ? ", " : "") + made.files[i];
    report += ")\n";
    // Listed after the commit, so the new archive counts towards `keep`.
    const std::vector<std::string> own = OwnArchives(*target);
    // Relies on the oldest coming first: with 32 archives and keep 30, indexes 0 and 1 go. Adding
    // `keep` to `i`, not subtracting it from the unsigned size, avoids a wrap when there are fewer
    // archives than `keep`.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < own.size(); ++i) {
        // A failed removal is only a warning, because the new backup is already in place.
        if (const storage::Error e = target->Remove(own[i]))
            folder.Warn("cannot remove the old backup " + target->PathOf(own[i]) + ": " + storage::Reason(e));
        else report += "Removed the old backup " + target->PathOf(own[i]) + "\n";
    }
    WriteOutput(inv, io, report);
    return ExitOk;
}

}  // namespace air::ledger
