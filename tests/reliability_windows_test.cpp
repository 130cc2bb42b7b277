// Several windows on one log-book folder: each program runs in a process of
// its own, as from two terminals, on the same files. A second log-book on a
// year that is open is told who has it and writes nothing; two years (or the
// titles program and a year) leaving at the same moment both keep their
// century record; a program that is killed leaves no lock behind. The file
// fault hook slows a program down at a chosen file operation, so that the
// moments the old code lost a record in are hit every run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "airbook/airbook.h"
#include "airledger/cli/command_line.h"
#include "airledger/log/roles.h"
#include "airtitle/airtitle.h"
#include "centlog.h"
#include "support/airledger_fixtures.h"
#include "support/airtitle_support.h"
#include "support/reliability_support.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"

namespace air::test {
namespace {

constexpr const char* kLoafer = "/opt/menu/LOAFER";
using Keys = std::function<void(ScriptedConsole&)>;
using Hook = std::function<void(FileOp, const std::string& name)>;

class HookFaults : public FileFaults {
public:
    explicit HookFaults(Hook hook) : hook_(std::move(hook)) {}
    int Check(FileOp op, const std::string& path) override {
        if (hook_) hook_(op, std::filesystem::path(path).filename().string());
        return 0;
    }

private:
    Hook hook_;
};

struct Ended {
    int status = -1;  // the program's exit status, or -signal when killed
    std::string row1, row2;
};

// One program in a process of its own, working in `folder`.
class Window {
public:
    Window(const std::string& folder, bool titles, const Keys& keys, const Hook& hook = {}) {
        int out[2];
        if (::pipe(out) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::close(out[0]);
            ScriptedMachine m(folder);
            m.system.programs["LOAFER"] = kLoafer;
            // A printer another window holds is tried again after a rest,
            // as on a terminal.
            m.printer.SetRetryPause([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
            HookFaults faults(hook);
            m.data.SetFaults(&faults);
            keys(m.console);
            const RunResult r = m.Run(titles ? RunAirtitle : RunAirbook);
            std::string report = std::to_string(r.ended ? r.status : 99) + "\n";
            report += m.console.Screen().RowBytes(1) + m.console.Screen().RowBytes(2);
            [[maybe_unused]] auto n = ::write(out[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Window() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }

    pid_t Pid() const { return pid_; }
    void Kill() { ::kill(pid_, SIGKILL); }

    Ended Wait() {
        std::string report;
        char buf[512];
        for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            report.append(buf, static_cast<std::size_t>(n));
        }
        int wstatus = 0;
        ::waitpid(pid_, &wstatus, 0);
        reaped_ = true;
        Ended e;
        if (WIFSIGNALED(wstatus)) {
            e.status = -WTERMSIG(wstatus);
            return e;
        }
        const auto nl = report.find('\n');
        if (nl == std::string::npos) return e;
        e.status = std::stoi(report.substr(0, nl));
        e.row1 = report.substr(nl + 1, 80);
        e.row2 = report.substr(nl + 81, 80);
        return e;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
};

// A pipe a window waits on at a chosen file operation until the test says.
struct Gate {
    int ready[2], go[2];
    Gate() {
        if (::pipe(ready) != 0 || ::pipe(go) != 0) std::abort();
    }
    ~Gate() {
        for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    }
    // For the window: says it is there and waits (once).
    Hook At(FileOp op, const std::string& name) {
        return [this, op, name, passed = false](FileOp o, const std::string& n) mutable {
            if (passed || o != op || n != name) return;
            passed = true;
            char c = 'r';
            [[maybe_unused]] auto w = ::write(ready[1], &c, 1);
            [[maybe_unused]] auto r = ::read(go[0], &c, 1);
        };
    }
    void WaitReady() {
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    void Open() {
        char c = 'g';
        ASSERT_EQ(::write(go[1], &c, 1), 1);
    }
};

// Every read of CENTURY.LGG takes a third of a second: long enough for the
// other window to read the same old file in the meantime, if it may.
Hook SlowCenturyReads() {
    return [](FileOp op, const std::string& name) {
        if (op == FileOp::Read && name == "CENTURY.LGG") std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
}

std::string YearWithFlight(const char* date) {
    std::string file = SampleHeader(date, 1);
    FixtureLine a = SampleFlight();
    a.date = date;
    file += RecordBytes(a);
    for (int n = 2; n <= 300; ++n) file += RecordBytes(PlaceholderFixture(n));
    return file;
}

// Titles, 1988 and 1989 with a flight each, a century file with record 1
// (one landing carried forward) only.
void LogBook(const TempDir& d) {
    d.Write("LOGTITLE.LGG", TitleFile("Jo Pilot", "CFI12345", DefaultTitles()));
    d.Write("LOG1988.LGG", YearWithFlight("07/20"));
    d.Write("LOG1989.LGG", YearWithFlight("03/04"));
    std::string century(116, '\0');
    century[3] = '\x81';
    d.Write("CENTURY.LGG", century);
}

// A change on line 1 and the way out: Esc, or the terminal closing.
Keys Year(const char* year, bool hangUp = false) {
    return [year, hangUp](ScriptedConsole& k) {
        k.Type(std::string(year) + "\r").Type("0");
        if (hangUp) {
            k.HangUp(SIGHUP);
        } else {
            k.Press(ch::Esc);
        }
    };
}

Keys Titles() {
    return [](ScriptedConsole& k) { k.Type("NEWT").Press(ch::Tab).Type("   4").Extended(scan::End); };
}

std::string Record(const std::string& century, int year) {
    const std::size_t at = static_cast<std::size_t>(year - 1900) * 116;
    return at + 116 <= century.size() ? century.substr(at, 116) : std::string("<missing>");
}

// The century file each program leaves when it runs alone.
std::string AloneCentury(bool titles, const Keys& keys) {
    TempDir d;
    LogBook(d);
    Window w(d.Path(), titles, keys);
    EXPECT_GE(w.Wait().status, 0);
    return d.Read("CENTURY.LGG").value_or("");
}

TEST(TwoWindows, ASecondLogBookOnAnOpenYearIsToldWhoHasItAndWritesNothing) {
    TempDir d;
    LogBook(d);
    Gate gate;
    // The first window has the year on its screen (it is reading the
    // earlier years' totals) when the second one asks for it.
    Window first(d.Path(), false, Year("1988"), gate.At(FileOp::Read, "CENTURY.LGG"));
    gate.WaitReady();
    const Folder before = Snapshot(d);
    Window second(d.Path(), false, Year("1988"));
    const Ended refused = second.Wait();
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.row1.substr(0, 15), "DOS ERROR # 70 ");
    const std::string who = "LOG1988.LGG is in use by airbook, process " + std::to_string(first.Pid());
    EXPECT_EQ(refused.row2.substr(0, who.size()), who);
    EXPECT_EQ(Snapshot(d), before);

    gate.Open();
    const Ended done = first.Wait();
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(d.Read("LOG1988.LGG").value().at(86), '0');  // the first window's change
}

TEST(TwoWindows, TheTitlesProgramIsHeldLikeAYear) {
    TempDir d;
    LogBook(d);
    Gate gate;
    Window first(d.Path(), true, Titles(), gate.At(FileOp::Read, "CENTURY.LGG"));
    gate.WaitReady();
    Window second(d.Path(), true, [](ScriptedConsole& k) { k.Type(" "); });
    const Ended refused = second.Wait();
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.row1.substr(39, 32), " DOS ERROR # 70 Press <Any Key>.");
    EXPECT_EQ(refused.row2.substr(39, 35), " LOGTITLE.LGG is in use by airtitle");
    gate.Open();
    EXPECT_EQ(first.Wait().status, 0);
}

TEST(TwoWindows, AKilledProgramLeavesNoLockBehind) {
    TempDir d;
    LogBook(d);
    Gate gate;
    Window first(d.Path(), false, Year("1988"), gate.At(FileOp::Read, "CENTURY.LGG"));
    gate.WaitReady();
    first.Kill();
    EXPECT_EQ(first.Wait().status, -SIGKILL);
    Window second(d.Path(), false, Year("1988"));
    EXPECT_EQ(second.Wait().status, 0);
    EXPECT_EQ(d.Read("LOG1988.LGG").value().at(86), '0');
}

// Two programs write their records of CENTURY.LGG at the same moment; each
// record ends up as that program leaves it when it runs alone.
TEST(TwoWindows, ProgramsLeavingAtTheSameMomentKeepEachOthersRecords) {
    // clang-format off
    struct Case {
        const char* name;
        bool titlesA;
        Keys a;
        int yearA;
        Keys b;
        int yearB;
    } cases[] = {
        {"1988 and 1989, Esc in both", false, Year("1988"), 1988, Year("1989"), 1989},
        {"1988 and 1989, one hang-up closes both", false, Year("1988", true), 1988, Year("1989", true), 1989},
        {"the titles program and 1988", true, Titles(), 1900, Year("1988"), 1988},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string aloneA = AloneCentury(c.titlesA, c.a);
        const std::string aloneB = AloneCentury(false, c.b);
        TempDir d;
        LogBook(d);
        Window a(d.Path(), c.titlesA, c.a, SlowCenturyReads());
        Window b(d.Path(), false, c.b, SlowCenturyReads());
        EXPECT_GE(a.Wait().status, 0);
        EXPECT_GE(b.Wait().status, 0);
        const std::string century = d.Read("CENTURY.LGG").value_or("");
        EXPECT_EQ(Record(century, c.yearA), Record(aloneA, c.yearA));
        EXPECT_EQ(Record(century, c.yearB), Record(aloneB, c.yearB));
        if (c.yearA != 1900) {
            EXPECT_EQ(Record(century, 1900), Record(aloneA, 1900));
        }
        for (const std::string& name : d.List()) {
            EXPECT_NE(name[0], '.') << name << " left behind";
        }
    }
}

// The printing windows' folder: 1988 with 20 flights, 1989 with 5, each
// flight of its own day, hours and remarks.
void PrintingLogBook(const TempDir& d) {
    LogBook(d);
    for (const auto& [year, flights] : {std::pair{1988, 20}, std::pair{1989, 5}}) {
        std::vector<FixtureLine> lines;
        for (int n = 1; n <= flights; ++n) {
            const std::string day = (n < 10 ? "0" : "") + std::to_string(n);
            const std::string date = (year == 1988 ? "07/" : "03/") + day;
            lines.push_back(Logged(date, "PA28-18", {{7, 1}, {10, n / 10.0}, {27, n / 10.0}},
                                   "Flight " + std::to_string(year) + "-" + std::to_string(n)));
        }
        d.Write("LOG" + std::to_string(year) + ".LGG", LedgerYearFile(lines, 301, flights));
    }
}

// F2 over every line up to the last day, then Esc.
Keys PrintYear(const char* year) {
    return [year](ScriptedConsole& k) {
        k.Type(std::string(year) + "\r").Extended(scan::F2).Type("\r\r\r\r").Type("\r").Press(ch::Esc);
    };
}

// Every read of a spool file takes a moment: long enough for the other
// window's job to write its own spool files meanwhile, if it may.
Hook SlowSpoolReads() {
    return [](FileOp op, const std::string& name) {
        if (op == FileOp::Read && (name == "HOURS" || name == "COST"))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
}

// Two windows print two years into one folder at the same moment: LPT1
// holds the two jobs one after the other, each byte for byte what the
// program prints alone (the second one waited, a busy printer, until the
// first job was whole), and the spool files are those of one of them.
TEST(TwoWindows, PrintingTwoYearsAtOnceGivesEachItsOwnFlights) {
    struct Alone {
        std::string lpt1, hours;
    };
    auto alone = [](const char* year) {
        TempDir d;
        PrintingLogBook(d);
        Window w(d.Path(), false, PrintYear(year));
        EXPECT_EQ(w.Wait().status, 0);
        return Alone{d.Read("LPT1").value_or(""), d.Read("HOURS").value_or("")};
    };
    const Alone a88 = alone("1988"), a89 = alone("1989");
    ASSERT_NE(a88.lpt1.find("Flight 1988-20"), std::string::npos);
    ASSERT_NE(a89.lpt1.find("Flight 1989-5"), std::string::npos);

    auto check = [&](const TempDir& d) {
        const std::string lpt1 = d.Read("LPT1").value_or("");
        EXPECT_TRUE(lpt1 == a88.lpt1 + a89.lpt1 || lpt1 == a89.lpt1 + a88.lpt1)
            << "LPT1 holds " << lpt1.size() << " bytes, the jobs alone " << a88.lpt1.size() << " and "
            << a89.lpt1.size();
        const std::string hours = d.Read("HOURS").value_or("");
        EXPECT_TRUE(hours == a88.hours || hours == a89.hours);
        for (const std::string& name : d.List()) {
            EXPECT_NE(name[0], '.') << name << " left behind";
        }
    };
    {
        SCOPED_TRACE("the second window prints while the first holds its spool files");
        TempDir d;
        PrintingLogBook(d);
        Gate gate;
        Window first(d.Path(), false, PrintYear("1988"), gate.At(FileOp::Read, "HOURS"));
        gate.WaitReady();
        Window second(d.Path(), false, PrintYear("1989"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate.Open();
        EXPECT_EQ(first.Wait().status, 0);
        EXPECT_EQ(second.Wait().status, 0);
        check(d);
        EXPECT_TRUE(d.Read("LPT1").value_or("").starts_with(a88.lpt1));
    }
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("both at once, round " + std::to_string(round));
        TempDir d;
        PrintingLogBook(d);
        Window first(d.Path(), false, PrintYear("1988"), SlowSpoolReads());
        Window second(d.Path(), false, PrintYear("1989"), SlowSpoolReads());
        EXPECT_EQ(first.Wait().status, 0);
        EXPECT_EQ(second.Wait().status, 0);
        check(d);
    }
}

// A save killed between its two renames: the year file is new, its record
// in CENTURY.LGG old, and the century's temporary file is left behind. The
// next start removes the leftover, and its save (Esc, nothing typed) makes
// the record agree with the year.
TEST(Crash, BetweenTheTwoRenamesTheNextSaveMakesYearAndCenturyAgree) {
    auto folder = [](const TempDir& d) {
        LogBook(d);
        // Records up to 1989 present, the years' own still zero.
        std::string century = d.Read("CENTURY.LGG").value();
        century.resize(90 * 116, '\0');
        d.Write("CENTURY.LGG", century);
    };
    std::string alone;
    {
        TempDir d;
        folder(d);
        Window w(d.Path(), false, Year("1988"));
        ASSERT_EQ(w.Wait().status, 0);
        alone = d.Read("CENTURY.LGG").value();
    }
    TempDir d;
    folder(d);
    const std::string oldCentury = d.Read("CENTURY.LGG").value();
    Window killed(d.Path(), false, Year("1988"), [](FileOp op, const std::string& name) {
        if (op == FileOp::Rename && name == "CENTURY.LGG") ::raise(SIGKILL);
    });
    ASSERT_EQ(killed.Wait().status, -SIGKILL);
    EXPECT_EQ(d.Read("LOG1988.LGG").value().at(86), '0');  // the year was renamed
    EXPECT_EQ(d.Read("CENTURY.LGG").value(), oldCentury);  // its record was not
    int leftovers = 0;
    for (const std::string& name : d.List()) leftovers += name.rfind(".CENTURY.LGG.tmp-", 0) == 0;
    EXPECT_EQ(leftovers, 1);

    Window next(d.Path(), false, [](ScriptedConsole& k) { k.Type("1988\r").Press(ch::Esc); });
    EXPECT_EQ(next.Wait().status, 0);
    EXPECT_EQ(Record(d.Read("CENTURY.LGG").value(), 1988), Record(alone, 1988));
    EXPECT_EQ(d.Read("CENTURY.LGG").value(), alone);
    for (const std::string& name : d.List()) {
        EXPECT_NE(name[0], '.') << name << " left behind";
    }
}

// The temporary files (".NAME.tmp-" and six letters or digits) of the
// folder, of prints/ and backups/, and of a folder our link leads to.
std::vector<std::string> Temporaries(const TempDir& d) {
    static const std::regex temporary(R"(\..+\.tmp-[A-Za-z0-9]{6})");
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.Path()))
        if (std::regex_match(e.path().filename().string(), temporary))
            found.push_back(std::filesystem::relative(e.path(), d.Path()).string());
    std::sort(found.begin(), found.end());
    return found;
}

// A save killed with its temporary file written, for each file a run saves
// (the year, also through our own link into another folder, CENTURY.LGG,
// the titles), leaves that temporary file; the next start of a program
// removes it and every other leftover of interrupted work (PDFs of prints/,
// archives of backups/), and nothing a live program still holds.
TEST(Crash, TheNextStartRemovesWhatKilledWorkLeft) {
    struct Case {
        const char* file;
        bool titles;
        bool throughLink;
    } cases[] = {{"LOG1988.LGG", false, false},
                 {"LOG1988.LGG", false, true},
                 {"CENTURY.LGG", false, false},
                 {"LOGTITLE.LGG", true, false},
                 {"CENTURY.LGG", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.titles ? " (titles program)" : "") +
                     (c.throughLink ? " through a link" : ""));
        TempDir d;
        LogBook(d);
        if (c.throughLink) {
            ::mkdir(d.File("kept").c_str(), 0777);
            ::rename(d.File("LOG1988.LGG").c_str(), d.File("kept/LOG1988.LGG").c_str());
            ::symlink("kept/LOG1988.LGG", d.File("LOG1988.LGG").c_str());
        }
        const std::string file = c.file;
        const Keys keys =
            c.titles ? Keys([](ScriptedConsole& k) { k.Type("NEWT").Extended(scan::End); }) : Year("1988");
        Window killed(d.Path(), c.titles, keys, [file](FileOp op, const std::string& name) {
            if (op == FileOp::Rename && name == file) ::raise(SIGKILL);
        });
        ASSERT_EQ(killed.Wait().status, -SIGKILL);
        const std::string leftover = std::string(c.throughLink ? "kept/" : "") + "." + c.file + ".tmp-";
        // The save's own, and the room set aside for the other saves.
        const std::vector<std::string> left = Temporaries(d);
        EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const std::string& n) {
            return n.rfind(leftover, 0) == 0;
        })) << testing::PrintToString(left);

        // What other work left, and a temporary file a live program holds.
        ::mkdir(d.File("prints").c_str(), 0777);
        ::mkdir(d.File("backups").c_str(), 0777);
        d.Write("prints/.1988-07-22_log1988.pdf.tmp-Ab12Cd", "%PDF-1.4 cut off");
        d.Write("backups/.airledger-backup.tmp-Zz9Yy8", "a cut-off archive");
        d.Write(".LPT1.converted.tmp-Qq1Ww2", "length 1");
        d.Write(".LOG1999.LGG.tmp-HeLd01", "a save in progress");
        const int held = ::open(d.File(".LOG1999.LGG.tmp-HeLd01").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        // The next start: the year prompt, then leave.
        Window next(d.Path(), false, [](ScriptedConsole& k) { k.Type("X\r"); });
        next.Wait();
        EXPECT_EQ(Temporaries(d), std::vector<std::string>{".LOG1999.LGG.tmp-HeLd01"});
        ::close(held);
    }
}

// `roles --write` killed before each file operation after its folder is
// opened (reading the titles and the roles in force, writing the starting
// file, also between its rename and the flush of the folder after it)
// leaves the roles file as it was (none, or the pilot's own, which --write
// never replaces) or the new one whole. The next start of a command removes
// the temporary file the kill left, and --write then writes the file a run
// that was not cut short writes.
TEST(Crash, ARolesFileWriteKilledAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
    // The command, its steps from its folder's opening on through `faults`.
    auto writeRoles = [](const TempDir& d, FileFaults* faults) {
        std::ostringstream out, err;
        ledger::LedgerIo io{out, err, [] { return ledger::Date{1989, 1, 10}; }, false};
        io.faults = faults;
        return ledger::RunLedger({"roles", "--write", "--dir", d.Path()}, io);
    };
    const std::optional<std::string> pilots = "column 16 none\n";
    for (const std::optional<std::string>& old : {std::optional<std::string>(), pilots}) {
        SCOPED_TRACE(old ? "the pilot's roles file" : "no roles file");
        auto folder = [&old](const TempDir& d) {
            LogBook(d);
            if (old) d.Write(ledger::RolesFileName, *old);
        };
        std::vector<FileEvent> steps;
        Folder whole;
        {
            TempDir d;
            folder(d);
            NthFileFault count;
            // Written, or the pilot's file kept (status 1).
            EXPECT_EQ(writeRoles(d, &count), old ? 1 : 0);
            steps = count.Events();
            whole = Snapshot(d);
        }
        ASSERT_NE(whole.count(ledger::RolesFileName), 0u);
        int killedWithATemporary = 0;
        for (std::size_t k = 1; k <= steps.size(); ++k) {
            SCOPED_TRACE("killed before step " + std::to_string(k) + ": " + OpName(steps[k - 1].op) + " " +
                         steps[k - 1].name);
            TempDir d;
            folder(d);
            const Folder before = Snapshot(d);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillAtFileOp kill(k);
                writeRoles(d, &kill);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            // Every file as before or as the whole run leaves it; only the
            // temporary file of the write besides.
            Folder killed = Snapshot(d);
            for (const std::string& name : Temporaries(d)) {
                EXPECT_EQ(name.rfind(std::string(".") + ledger::RolesFileName + ".tmp-", 0), 0u) << name;
                killed.erase(name);
                ++killedWithATemporary;
            }
            EXPECT_TRUE(EachFileOneOf({&before, &whole}, killed));

            // The next start: the roles in force, read back; no temporary left.
            const LedgerOutcome next = RunLedgerOn(d, {"roles"});
            EXPECT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(Temporaries(d), std::vector<std::string>{});
            // A write cut short before its rename is made again whole.
            if (!d.Read(ledger::RolesFileName)) {
                const LedgerOutcome again = RunLedgerOn(d, {"roles", "--write"});
                EXPECT_EQ(again.status, 0) << again.err;
            }
            EXPECT_EQ(Snapshot(d), whole);
        }
        // A write has steps with its temporary file in place, or the test
        // would show nothing of the sweep.
        if (!old) {
            EXPECT_GT(killedWithATemporary, 0);
        }
    }
}

// The room a killed run set aside for a year and the century file (their
// temporary files) is taken over by the next run on that year instead of
// being removed and allocated again: while that run works, the folder holds
// those two and no other temporary file (another year's is removed, and so
// is one with a second name, which is never written into); the save goes
// through them, gives the files a run alone gives, and leaves nothing.
TEST(Crash, TheNextRunTakesOverTheRoomAKilledRunSetAside) {
    std::string aloneYear, aloneCentury;
    {
        TempDir d;
        LogBook(d);
        Window w(d.Path(), false, Year("1988"));
        ASSERT_EQ(w.Wait().status, 0);
        aloneYear = d.Read("LOG1988.LGG").value();
        aloneCentury = d.Read("CENTURY.LGG").value();
    }
    TempDir d;
    LogBook(d);
    const std::string year = ".LOG1988.LGG.tmp-Ab12Cd", century = ".CENTURY.LGG.tmp-Zz9Yy8";
    d.Write(year, "a save cut off");
    d.Write(century, std::string(40000, 'x'));
    d.Write(".LOG1989.LGG.tmp-Qq1Ww2", "another year's room");
    d.Write("kept", "a file of the pilot's");
    ASSERT_EQ(::link(d.File("kept").c_str(), d.File(".LOG1988.LGG.tmp-Li4Nk5").c_str()), 0);
    Gate gate;
    Window w(d.Path(), false, Year("1988"), gate.At(FileOp::Read, "CENTURY.LGG"));
    gate.WaitReady();
    EXPECT_EQ(Temporaries(d), (std::vector<std::string>{century, year}));
    gate.Open();
    EXPECT_EQ(w.Wait().status, 0);
    EXPECT_EQ(Temporaries(d), std::vector<std::string>{});
    EXPECT_EQ(d.Read("LOG1988.LGG"), aloneYear);
    EXPECT_EQ(d.Read("CENTURY.LGG"), aloneCentury);
    EXPECT_EQ(d.Read("kept"), "a file of the pilot's");
}

// A disk too full for the year's room while another year's leftover still
// holds some: that room is given back first, as the sweep would have, and
// the run goes on.
TEST(Crash, ADiskFullWhileLeftoversHoldRoomGivesThatRoomBackFirst) {
    struct FullWhileLeftover : FileFaults {
        std::string leftover;
        int Check(FileOp op, const std::string&) override {
            return op == FileOp::Allocate && std::filesystem::exists(leftover) ? ENOSPC : 0;
        }
    };
    TempDir d;
    LogBook(d);
    d.Write(".LOG1989.LGG.tmp-Qq1Ww2", "another year's room");
    FullWhileLeftover faults;
    faults.leftover = d.File(".LOG1989.LGG.tmp-Qq1Ww2");
    ScriptedMachine m(d.Path());
    m.system.programs["LOAFER"] = kLoafer;
    m.data.SetFaults(&faults);
    Year("1988")(m.console);
    const RunResult r = m.Run(RunAirbook);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << m.console.Screen().RowText(1);
    EXPECT_EQ(Temporaries(d), std::vector<std::string>{});
}

}  // namespace
}  // namespace air::test
