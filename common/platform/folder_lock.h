// Who may change what in a log-book folder opened from several windows at
// once. The locks are the kernel's advisory locks on byte ranges of one file
// in the folder, ".airledger.lock", which is never replaced and never
// removed. The kernel drops a lock when the program that held it ends, even
// when it is killed, so a crash leaves nothing stale behind.
//
// Each range is a slot: one per year (held by the log-book for its whole run
// on that year), one for the titles program (the titles file and the
// carried-forward record 1, for its whole run), and one taken for the
// moment of a change of CENTURY.LGG, and one for the printer, held for a
// whole print job (the spool files HOURS and COST and the listing in LPT1)
// and by a conversion of LPT1 to PDF. A holder writes who it is into its
// slot, so the next program that asks can tell the pilot.
#pragma once

#include <string>

namespace air {

class FolderLocks {
public:
    static constexpr const char* FileName = ".airledger.lock";
    static constexpr int TitlesSlot = 0;
    static int YearSlot(int year) { return year - 1900; }  // 1901..2099 -> 1..199
    static constexpr int CenturySlot = 200;
    static constexpr int PrinterSlot = 201;

    explicit FolderLocks(std::string directory) : dir_(std::move(directory)) {}
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    // Takes the slot without waiting. Returns 0 when it is now ours, EAGAIN
    // when another program holds it (`holder` then says who, as it wrote it),
    // or the errno of a lock file that cannot be opened or locked.
    int TryHold(int slot, const std::string& who, std::string& holder);
    // Takes a slot that others hold only for a moment, waiting for it a few
    // seconds at most (then EAGAIN).
    int HoldForAMoment(int slot);
    void Release(int slot);

private:
    int Open();
    int Lock(int slot, bool wait);

    std::string dir_;
    int fd_ = -1;
};

// Takes a moment slot for one scope; `error` is 0 when it was taken.
class MomentLock {
public:
    MomentLock(FolderLocks& locks, int slot) : locks_(locks), slot_(slot), error_(locks.HoldForAMoment(slot)) {}
    ~MomentLock() {
        if (error_ == 0) locks_.Release(slot_);
    }
    MomentLock(const MomentLock&) = delete;
    MomentLock& operator=(const MomentLock&) = delete;
    int Error() const { return error_; }

private:
    FolderLocks& locks_;
    int slot_;
    int error_;
};

}  // namespace air
