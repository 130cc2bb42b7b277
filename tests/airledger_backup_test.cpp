// Backups end to end: airledger backup writes the archive, the ordinary
// tools (tar, sha256sum) read it back, airbook opens a year restored from
// it, a damaged archive fails its check, and --keep removes only the
// archives backup made itself.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "airbook/airbook.h"
#include "airledger/cli/command_line.h"
#include "airledger/out/backup.h"
#include "airledger/out/sha256.h"
#include "platform/storage.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

extern char** environ;

namespace air::ledger {
namespace {

using Outcome = test::LedgerOutcome;

Outcome Ledger(const test::TempDir& dir, std::vector<std::string> args) {
    return test::RunLedgerOn(dir, std::move(args));
}

// Runs a program found through PATH in a folder; its exit status.
int RunIn(const std::string& folder, const std::vector<std::string>& argv) {
    std::vector<std::string> shell = {"sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
    shell.insert(shell.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (std::string& a : shell) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "sh", nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A log-book folder: every kind of data file, and files that are not data.
struct BackupFolder {
    test::TempDir dir;
    BackupFolder() {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        dir.Write("LOG1988.LGG", test::ThreeFlightYear());
        dir.Write("log1989.lgg", test::LedgerYearFile({}));
        dir.Write("CENTURY.LGG", std::string(2 * 116, '\0'));
        dir.Write("LOGROLES.TXT", "column 7 landings\n");
        dir.Write("HOURS", "spool\r\n");
        dir.Write("LPT1", "printed");
        dir.Write("LOG2100.LGG", "not a year airbook opens");
        dir.Write("notes.txt", "mine");
    }
    const std::vector<std::string> dataFiles = {"CENTURY.LGG", "LOG1988.LGG", "LOGROLES.TXT", "LOGTITLE.LGG",
                                                "log1989.lgg"};
};

// Known answers at the lengths where the padding changes shape (55 bytes:
// the last that fit the length in one block; 56 and 63: a second block;
// 64 and 119 the same a block later), fed whole, a byte at a time and cut
// at every place, as the archive's reads cut a file.
TEST(LedgerBackup, Sha256OfKnownMessages) {
    // clang-format off
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length needs a second block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    // clang-format on
    for (const auto& [message, digest] : cases) {
        SCOPED_TRACE(message.size());
        EXPECT_EQ(Sha256Hex(message), digest);
        Sha256 bytes;
        for (char c : message) bytes.Update(std::string_view(&c, 1));
        EXPECT_EQ(bytes.Hex(), digest) << "a byte at a time";
        Sha256 again;  // a digest starts again empty once taken
        for (std::size_t cut = 0; cut <= message.size(); cut += message.size() > 200 ? 97 : 1) {
            again.Update(std::string_view(message).substr(0, cut));
            again.Update(std::string_view(message).substr(cut));
            EXPECT_EQ(again.Hex(), digest) << "cut at " << cut;
        }
    }
}

// The archive holds exactly the data files and their digests, in a form
// tar and sha256sum read; restored into an empty folder, airbook opens the
// year as it was.
TEST(LedgerBackup, AnArchiveHoldsTheDataFilesAndTheirDigests) {
    BackupFolder f;
    const Outcome r = Ledger(f.dir, {"backup"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> archives = OwnArchives(f.dir.File("backups"));
    ASSERT_EQ(archives.size(), 1u);
    const std::string archive = f.dir.File("backups/" + archives[0]);
    EXPECT_EQ(archives[0].substr(0, 21), "airledger-1989-01-10-");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "Wrote " + archive + ": 5 files (CENTURY.LGG, LOG1988.LGG, LOGROLES.TXT, LOGTITLE.LGG, log1989.lgg)");

    test::TempDir listing;
    ASSERT_EQ(RunIn(listing.Path(), {"sh", "-c", "tar -tf \"$0\" > names", archive}), 0);
    EXPECT_EQ(listing.Read("names").value(),
              "MANIFEST.SHA256\nCENTURY.LGG\nLOG1988.LGG\nLOGROLES.TXT\nLOGTITLE.LGG\nlog1989.lgg\n");

    test::ScriptedMachine m;  // an empty folder to restore into
    ASSERT_EQ(RunIn(m.dir.Path(), {"tar", "-xf", archive}), 0);
    ASSERT_EQ(RunIn(m.dir.Path(), {"sha256sum", "--quiet", "-c", "MANIFEST.SHA256"}), 0);
    for (const std::string& name : f.dataFiles) EXPECT_EQ(m.dir.Read(name), f.dir.Read(name)) << name;
    m.console.Type("1988\r").Snapshot("grid");
    m.Run(RunAirbook);
    // The grid opens at the last day typed, line 3 of the fixture year.
    EXPECT_NE(m.console.ShotNamed("grid").text.find("\n█08/01│KSFO    │KLAX    │"), std::string::npos)
        << m.console.ShotNamed("grid").text;

    const Outcome check = Ledger(f.dir, {"backup", "--check", archive});
    EXPECT_EQ(check.status, ExitOk) << check.err;
    EXPECT_EQ(check.out.substr(0, check.out.find('\n')), archive + ": 5 files, each as MANIFEST.SHA256 says");
}

TEST(LedgerBackup, ADamagedArchiveFailsItsCheck) {
    BackupFolder f;
    ASSERT_EQ(Ledger(f.dir, {"backup"}).status, ExitOk);
    const std::string name = "backups/" + OwnArchives(f.dir.File("backups")).at(0);
    const std::string good = f.dir.Read(name).value();
    // The header of LOG1988.LGG: the block that starts with its name.
    std::size_t header = 0;
    while (header < good.size() && good.compare(header, 12, std::string("LOG1988.LGG\0", 12)) != 0) header += 512;
    ASSERT_LT(header, good.size());
    const std::size_t data = header + 512;
    // clang-format off
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;
    } const cases[] = {
        {"a changed byte in a file", std::string(good).replace(data + 100, 1, 1, static_cast<char>(good[data + 100] ^ 1)),
         "LOG1988.LGG does not match its digest: it has changed since the backup"},
        {"cut short", good.substr(0, data + 1000), "LOG1988.LGG is cut short: the archive ends inside it"},
        {"end blocks missing", good.substr(0, good.size() - 1024),
         "the archive is cut short: its end-of-archive blocks are missing"},
        {"a damaged header", std::string(good).replace(header + 130, 1, "7"),
         "the header at byte " + std::to_string(header) + " is damaged (its checksum fails)"},
        {"no archive at all", std::string(4096, 'x'), "it is not a tar archive"},
        {"empty", "", "the archive holds no MANIFEST.SHA256"},
        {"one end block only", good.substr(0, good.size() - 512),
         "the archive is cut short: its end-of-archive blocks are missing"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.dir.Write("damaged.tar", c.bytes);
        const Outcome r = Ledger(f.dir, {"backup", "--check", f.dir.File("damaged.tar")});
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    }
}

TEST(LedgerBackup, KeepRemovesOnlyItsOwnOldArchives) {
    BackupFolder f;
    test::TempDir target;
    const std::vector<std::string> others = {"airledger-1988-01-01.tar", "mine.tar",
                                             "airledger-1988-01-01-000000.tar.gz"};
    for (const std::string& o : others) target.Write(o, "not ours");
    for (const char* old :
         {"airledger-1988-01-01-000000.tar", "airledger-1988-06-01-120000.tar", "airledger-1988-12-31-235959.tar"})
        target.Write(old, "an old backup");
    ASSERT_EQ(::mkdir(target.File("airledger-1987-01-01-000000.tar").c_str(), 0755), 0);  // a folder: not ours
    // What a killed backup into this folder left goes; another program's
    // temporary file stays.
    target.Write(".airledger-1988-12-31-235959.tar.tmp-a1B2c3", "cut off");
    target.Write(".notes.txt.tmp-a1B2c3", "someone else's");
    const Outcome r = Ledger(f.dir, {"backup", "--to", target.Path(), "--keep", "2"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    const std::vector<std::string> kept = OwnArchives(target.Path());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], "airledger-1988-12-31-235959.tar");
    EXPECT_EQ(kept[1].substr(0, 21), "airledger-1989-01-10-");
    for (const std::string& o : others) EXPECT_EQ(target.Read(o).value_or(""), "not ours") << o;
    EXPECT_EQ(target.Read(".notes.txt.tmp-a1B2c3"), "someone else's");
    EXPECT_TRUE(target.Exists("airledger-1987-01-01-000000.tar"));
    EXPECT_NE(r.out.find("Removed the old backup " + target.File("airledger-1988-01-01-000000.tar")), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Removed the old backup " + target.File("airledger-1988-06-01-120000.tar")), std::string::npos)
        << r.out;
    // No temporary file stays behind.
    for (const std::string& name : target.List()) EXPECT_NE(name.rfind(".airledger", 0), 0u) << name;
}

// --daily (what ./run uses) makes a backup only when there is none of today.
TEST(LedgerBackup, DailyMakesOneADay) {
    BackupFolder f;
    test::TempDir target;
    target.Write("airledger-1989-01-09-235959.tar", "yesterday's");
    ASSERT_EQ(Ledger(f.dir, {"backup", "--daily", "--to", target.Path()}).status, ExitOk);
    ASSERT_EQ(OwnArchives(target.Path()).size(), 2u);
    const Outcome again = Ledger(f.dir, {"backup", "--daily", "--to", target.Path()});
    EXPECT_EQ(again.status, ExitOk);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(OwnArchives(target.Path()).size(), 2u);
}

// Two backups in the same second: the second replaces nothing and says so.
TEST(LedgerBackup, AnArchiveIsNeverReplaced) {
    BackupFolder f;
    std::ostringstream out, err;
    LedgerIo io{out, err, [] { return Date{1989, 1, 10}; }, false};
    io.now = [] { return Moment{{1989, 1, 10}, 9, 30, 15}; };
    ASSERT_EQ(RunLedger({"backup", "--dir", f.dir.Path()}, io), ExitOk) << err.str();
    const std::string archive = f.dir.File("backups/airledger-1989-01-10-093015.tar");
    const std::string first = f.dir.Read("backups/airledger-1989-01-10-093015.tar").value();
    f.dir.Write("LOG1988.LGG", test::LedgerYearFile({}));
    EXPECT_EQ(RunLedger({"backup", "--dir", f.dir.Path()}, io), ExitFailed);
    EXPECT_EQ(err.str(),
              "airledger: " + archive + " already exists (a backup made in the same second): nothing replaced\n");
    EXPECT_EQ(f.dir.Read("backups/airledger-1989-01-10-093015.tar"), first);
    EXPECT_EQ(NamesIn(f.dir.File("backups")), std::vector<std::string>{"airledger-1989-01-10-093015.tar"});
}

// A backup is one picture of the folder: it waits for a program that holds
// a year (airbook open on it, or in the middle of a save), and gives up
// after a few seconds, naming the holder, rather than archive a year and
// a CENTURY.LGG that do not go together.
TEST(LedgerBackup, ABackupWaitsForEveryYearToBeLetGo) {
    BackupFolder f;
    storage::Folder other(f.dir.Path());
    other.SetHolderName("airbook, process 4242");
    ASSERT_FALSE(other.HoldSlot(storage::slot::Year(1995), storage::Wait::No));
    const Outcome held = Ledger(f.dir, {"backup"});
    EXPECT_EQ(held.status, ExitFailed);
    EXPECT_EQ(held.err,
              "airledger: LOG1995.LGG is in use by airbook, process 4242: no backup made (a backup is made while no "
              "program has a year open)\n");
    EXPECT_EQ(NamesIn(f.dir.File("backups")), std::vector<std::string>{});

    // Let go during the wait: the backup is made.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.ReleaseSlot(storage::slot::Year(1995));
    });
    const Outcome made = Ledger(f.dir, {"backup"});
    release.join();
    EXPECT_EQ(made.status, ExitOk) << made.err;
    EXPECT_EQ(OwnArchives(f.dir.File("backups")).size(), 1u);
}

// A fault layer that lets every file operation run, and kills the process
// at the one numbered `killAt` (counting from 0); it keeps the steps it saw.
struct KillAtStep : FileFaults {
    int killAt = -1;
    std::vector<std::string> steps;
    int Check(FileOp op, const std::string& path) override {
        if (static_cast<int>(steps.size()) == killAt) ::kill(::getpid(), SIGKILL);
        // Opening the lock file and taking a slot in it are one kind of
        // step, whichever slot.
        const std::string name = std::filesystem::path(path).filename().string();
        const bool lock = name.rfind(storage::LockName, 0) == 0;
        steps.push_back(lock ? std::string("lock") : std::to_string(static_cast<int>(op)) + " " + name);
        return 0;
    }
};

int BackupWith(const test::TempDir& dir, FileFaults* faults) {
    std::ostringstream out, err;
    LedgerIo io{out, err, [] { return Date{1989, 1, 10}; }, false};
    io.now = [] { return Moment{{1989, 1, 10}, 8, 0, 0}; };  // an hour RunLedgerOn never gives
    io.faults = faults;
    return RunLedger({"backup", "--dir", dir.Path()}, io);
}

// A backup killed at any step of its work leaves the data files as they
// were and, once the next backup has run, a backups folder that holds only
// whole archives of ours (each passes its check, sha256sum -c too), no
// temporary file. The steps are every file operation of one backup; a run
// of the same step (the 199 year locks) is killed at its first.
TEST(LedgerBackup, KilledAtEveryStepTheNextBackupLeavesOnlyWholeArchives) {
    std::vector<std::string> steps;
    {
        BackupFolder f;
        KillAtStep count;
        ASSERT_EQ(BackupWith(f.dir, &count), ExitOk);
        steps = count.steps;
    }
    ASSERT_GT(steps.size(), 20u);
    int killed = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (k > 0 && steps[k] == steps[k - 1]) continue;
        SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[k]);
        BackupFolder f;
        std::map<std::string, std::optional<std::string>> before;
        for (const std::string& name : f.dataFiles) before[name] = f.dir.Read(name);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            KillAtStep kill;
            kill.killAt = static_cast<int>(k);
            BackupWith(f.dir, &kill);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++killed;

        const Outcome next = Ledger(f.dir, {"backup"});
        ASSERT_EQ(next.status, ExitOk) << next.err;
        for (const std::string& name : f.dataFiles) EXPECT_EQ(f.dir.Read(name), before[name]) << name;
        const std::vector<std::string> left = NamesIn(f.dir.File("backups"));
        EXPECT_GE(left.size(), 1u);
        for (const std::string& name : left) {
            ASSERT_TRUE(IsOwnArchiveName(name)) << name;
            const ArchiveCheck check = CheckArchive(f.dir.Read("backups/" + name).value());
            EXPECT_EQ(check.problems, std::vector<std::string>{}) << name;
            EXPECT_EQ(check.files.size(), f.dataFiles.size()) << name;
        }
        test::TempDir restored;
        ASSERT_EQ(RunIn(restored.Path(), {"tar", "-xf", f.dir.File("backups/" + left.back())}), 0);
        EXPECT_EQ(RunIn(restored.Path(), {"sha256sum", "--quiet", "-c", "MANIFEST.SHA256"}), 0);
    }
    EXPECT_GT(killed, 10);
}

// Each step of a backup failing once (EIO) ends it with a line saying what
// failed, or, where the step is not needed for a whole archive (a lock: the
// backup goes on unlocked and says so), with the archive made of every data
// file; never a temporary file left, never an archive that fails its check.
TEST(LedgerBackup, EveryStepFailingOnceLeavesNoPartOfAnArchive) {
    std::vector<std::string> steps;
    {
        BackupFolder f;
        KillAtStep count;
        ASSERT_EQ(BackupWith(f.dir, &count), ExitOk);
        steps = count.steps;
    }
    struct FailAtStep : FileFaults {
        std::size_t failAt = 0, seen = 0;
        int Check(FileOp, const std::string&) override { return seen++ == failAt ? EIO : 0; }
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (k > 0 && steps[k] == steps[k - 1]) continue;
        SCOPED_TRACE("failed at step " + std::to_string(k) + ": " + steps[k]);
        BackupFolder f;
        FailAtStep fail;
        fail.failAt = k;
        std::ostringstream out, err;
        LedgerIo io{out, err, [] { return Date{1989, 1, 10}; }, false};
        io.faults = &fail;
        const int status = RunLedger({"backup", "--dir", f.dir.Path()}, io);
        EXPECT_TRUE(status == ExitOk || status == ExitFailed) << status;
        const std::vector<std::string> made = NamesIn(f.dir.File("backups"));
        if (status == ExitFailed) EXPECT_EQ(err.str().rfind("airledger: ", 0), 0u) << err.str();
        else EXPECT_EQ(made.size(), 1u) << "made, but no archive";
        for (const std::string& name : made) {
            ASSERT_TRUE(IsOwnArchiveName(name)) << name;
            const ArchiveCheck check = CheckArchive(f.dir.Read("backups/" + name).value());
            EXPECT_EQ(check.problems, std::vector<std::string>{});
            // Made means every data file is in it: none left out unsaid.
            if (status == ExitOk) {
                EXPECT_EQ(check.files.size(), f.dataFiles.size()) << err.str();
            }
        }
    }
}

TEST(LedgerBackup, UsageAndFailures) {
    BackupFolder f;
    // clang-format off
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        {{"backup", "--keep", "0"}, ExitUsage,
         "airledger: --keep must be a whole number from 1 to 10000, not \"0\"\nTry 'airledger backup --help'.\n"},
        {{"backup", "--check", f.dir.File("LOG1988.LGG"), "--keep", "3"}, ExitUsage,
         "airledger: --check takes no other backup option\nTry 'airledger backup --help'.\n"},
        {{"backup", "--check", f.dir.File("nothing.tar")}, ExitFailed,
         "airledger: cannot read " + f.dir.File("nothing.tar") + ": No such file or directory\n"},
        {{"backup", "--to", f.dir.File("notes.txt")}, ExitFailed,
         "airledger: " + f.dir.File("notes.txt") + " is not a folder\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome r = Ledger(f.dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
}  // namespace air::ledger
