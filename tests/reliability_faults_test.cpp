// The fault table: every way of saving the pilot's data (the year file, the
// year's century record, the titles file and record 1, the spool files of a
// print job, the printer) is run once for each file operation or printer
// call it makes, with that one operation failing. Each run must end with
// "DOS ERROR #" and the right number (or, for a device that is not ready,
// try again and end as if nothing had failed, the same bytes on paper),
// leave every file either as it was or as a run without the failure leaves
// it, leave no temporary file, and keep a changed year unless the year file
// itself failed.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "airbook/airbook.h"
#include "airtitle/airtitle.h"
#include "platform/keys.h"
#include "support/airtitle_support.h"
#include "support/reliability_support.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"

namespace air::test {
namespace {

constexpr const char* kLoafer = "/opt/menu/LOAFER";
constexpr const char* kYearFile = "LOG1988.LGG";

// A year of two flights on lines 1 and 2 (LastDayLine 2), placeholders after.
std::string TwoFlightYear() {
    std::string file = SampleHeader("07/22", 2);
    FixtureLine a = SampleFlight();
    FixtureLine b = a;
    b.date = "07/22";
    b.tenths[3] = 123;
    b.totalTenths = 23;
    file += RecordBytes(a) + RecordBytes(b);
    for (int n = 3; n <= 300; ++n) file += RecordBytes(PlaceholderFixture(n));
    return file;
}

// Records 1 (carried forward: 1 landing) and 88 (1987: 2 landings).
std::string OldCentury() {
    std::string file(88 * 116, '\0');
    file[3] = '\x81';
    file[87 * 116 + 3] = '\x82';
    return file;
}

struct Scenario {
    const char* name;
    bool titles;  // the titles program, else the log-book
    std::function<void(TempDir&)> files;
    std::function<void(ScriptedConsole&)> loadKeys;  // up to the first working key
    std::function<void(ScriptedConsole&)> workKeys;  // the work and the way out
};

struct Outcome {
    RunResult result;
    Folder folder;
    std::vector<FileEvent> events;
    std::shared_ptr<PrinterTrace> printer;
    std::string row1;
    int sweeps = 0;
};

using Keys = std::function<void(ScriptedConsole&)>;

Outcome Run(const Scenario& s, const Keys& work, int failAt = 0, int err = 0,
            std::shared_ptr<PrinterTrace> trace = nullptr, FileFaults* otherFaults = nullptr) {
    Outcome out;
    out.printer = trace ? trace : std::make_shared<PrinterTrace>();
    ScriptedMachine m(std::make_unique<FaultyPrinter>(out.printer));
    m.system.programs["LOAFER"] = kLoafer;
    s.files(m.dir);
    NthFileFault faults(failAt, err);
    m.data.SetFaults(otherFaults ? otherFaults : &faults);
    s.loadKeys(m.console);
    if (work) {
        work(m.console);
        // The titles program waits for a key after its error message.
        if (s.titles) m.console.Type("   ");
    }
    out.result = m.Run(s.titles ? RunAirtitle : RunAirbook);
    m.data.SetFaults(nullptr);
    out.folder = Snapshot(m.dir);
    out.events = faults.Events();
    out.row1 = m.console.Screen().RowBytes(1);
    out.sweeps = m.console.CountSweeps();
    return out;
}

const Scenario kYearSave{
    "change a year and leave with Esc",
    false,
    [](TempDir& d) {
        d.Write("LOGTITLE.LGG", TitleFile("Jo Pilot", "CFI12345", DefaultTitles()));
        d.Write(kYearFile, TwoFlightYear());
        d.Write("CENTURY.LGG", OldCentury());
    },
    [](ScriptedConsole& k) { k.Type("1988\r"); },
    [](ScriptedConsole& k) { k.Type("7").Press(ch::Esc); },
};

const Scenario kNewYear{
    "a new year: the owner, a first entry, Esc",
    false,
    [](TempDir& d) {
        d.Write("LOGTITLE.LGG", TitleFile("Jo Pilot", "CFI12345", DefaultTitles()));
        d.Write("CENTURY.LGG", OldCentury());
    },
    [](ScriptedConsole& k) { k.Type("1988\r").Type("Jo Pilot\r").Type("CFI1234567890\r").Type("y\r"); },
    [](ScriptedConsole& k) { k.Type("07/20").Press(ch::Esc); },
};

// F2, four empty answers and Enter at the sub-fields: every line up to the
// last day is printed. A change typed before it must survive any failure.
const Scenario kPrintJob{
    "change a year, print it with F2, leave with Esc",
    false,
    [](TempDir& d) {
        d.Write("LOGTITLE.LGG", TitleFile("Jo Pilot", "CFI12345", DefaultTitles()));
        d.Write(kYearFile, TwoFlightYear());
        d.Write("CENTURY.LGG", OldCentury());
        d.Write("HOURS", "old hours\r\n");
    },
    [](ScriptedConsole& k) { k.Type("1988\r"); },
    [](ScriptedConsole& k) { k.Type("7").Extended(scan::F2).Type("\r\r\r\r\r").Press(ch::Esc); },
};

const Scenario kTitles{
    "change a title and a total, leave with End",
    true,
    [](TempDir& d) {
        d.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", DefaultTitles()));
        d.Write("CENTURY.LGG", OldCentury());
    },
    [](ScriptedConsole&) {},
    [](ScriptedConsole& k) { k.Type("NEWT").Press(ch::Tab).Type("   1").Extended(scan::End); },
};

const Scenario kFirstTitles{
    "first use: name and ID asked, no century file",
    true,
    [](TempDir& d) { d.Write("LOGTITLE.LGG", TitleFile("", "", DefaultTitles())); },
    [](ScriptedConsole& k) { k.Type("Jane Q. Pilot\r").Type("CFI 123456\r"); },
    [](ScriptedConsole& k) { k.Type("SEL").Extended(scan::End); },
};

struct ErrorCase {
    int err;
    int number;
};

std::string ErrorMessage(bool titles, int number) {
    return titles ? " DOS ERROR # " + std::to_string(number) + " Press <Any Key>."
                  : "DOS ERROR # " + std::to_string(number) + " ";
}

bool ShowsMessage(const Outcome& o, bool titles, const std::string& message) {
    return o.row1.substr(titles ? 39 : 0, message.size()) == message;
}

bool IsPrefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

// Failure points per file, for the closing figures.
void Report(const char* what, const std::map<std::string, int>& points, int runs, int bad) {
    std::string list;
    for (const auto& [name, n] : points) list += (list.empty() ? "" : ", ") + name + " " + std::to_string(n);
    std::printf("[figures] %s: failure points %s; %d runs; %d lost or mixed\n", what, list.c_str(), runs, bad);
}

std::string FileIn(const Folder& f, const char* name) {
    auto it = f.find(name);
    return it == f.end() ? std::string("<absent>") : it->second;
}

// Every file operation of the scenario fails once with the error.
void FileFaultTable(const Scenario& s, const ErrorCase& e) {
    Folder before;
    {
        TempDir d;
        s.files(d);
        before = Snapshot(d);
    }
    // Opening the year and the century file creates them empty, which holds
    // nothing of the pilot's.
    Folder created = before;
    for (const char* name : {kYearFile, "CENTURY.LGG"}) created.emplace(name, "");
    // The run stops for the first working key: what loading left.
    const Outcome loaded = Run(s, nullptr);
    // The log-book may also save the year as loading left it (a new year,
    // when a failure ends the program before the first key).
    const Outcome savedAtLoad = Run(s, [](ScriptedConsole& k) { k.Press(ch::Esc); });
    ASSERT_TRUE(loaded.result.scriptRanOut) << s.name;
    const Outcome clean = Run(s, s.workKeys);
    ASSERT_TRUE(clean.result.ended) << s.name;
    ASSERT_EQ(clean.result.status, 0) << s.name;
    std::vector<const Folder*> states = {&before, &created, &loaded.folder, &clean.folder};
    if (!s.titles) states.push_back(&savedAtLoad.folder);
    const std::size_t loadOps = loaded.events.size();
    const std::size_t total = clean.events.size();
    ASSERT_GT(total, loadOps);

    std::map<std::string, int> points;
    int runs = 0, bad = 0;
    for (std::size_t n = 1; n <= total; ++n) {
        const FileEvent& failing = clean.events[n - 1];
        ++points[failing.name];
        [&] {
            SCOPED_TRACE(std::string(s.name) + ": operation " + std::to_string(n) + " (" + OpName(failing.op) + " " +
                         failing.name + ") fails with errno " + std::to_string(e.err));
            ++runs;
            const Outcome o = Run(s, s.workKeys, static_cast<int>(n), e.err);
            const int failuresBefore =
                testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            // The century file's lock is taken for a moment and waited for:
            // busy once, it is had at the next try, as without the failure.
            const bool busy = e.err == EAGAIN || e.err == EACCES;
            if (failing.op == FileOp::Lock && busy && failing.name == std::string(storage::LockName) + ":CENTURY.LGG") {
                EXPECT_EQ(o.result.status, 0);
                EXPECT_EQ(o.folder, clean.folder);
                if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() !=
                    failuresBefore)
                    ++bad;
                return;
            }
            // The run failed at the same operation as it ran without the
            // failure, and ended on it with its number: a data file is
            // never tried again (only a printer is).
            ASSERT_GE(o.events.size(), n);
            EXPECT_EQ(o.events[n - 1].name, failing.name);
            EXPECT_TRUE(o.result.ended);
            EXPECT_EQ(o.result.status, 1);
            EXPECT_TRUE(o.result.startProgram.empty());
            EXPECT_TRUE(ShowsMessage(o, s.titles, ErrorMessage(s.titles, e.number))) << o.row1;

            EXPECT_TRUE(EachFileOneOf(states, o.folder));
            const bool afterWork = n > loadOps;
            if (!s.titles && afterWork) {
                if (failing.name == kYearFile) {
                    // The year file failed: it stays as loading left it
                    // (or, when only the flush of the folder after its
                    // rename failed, is the new year), and the century file
                    // stays as it was.
                    const Folder& year = failing.op == FileOp::SyncFolder ? clean.folder : loaded.folder;
                    EXPECT_EQ(FileIn(o.folder, kYearFile), FileIn(year, kYearFile));
                    EXPECT_EQ(FileIn(o.folder, "CENTURY.LGG"), FileIn(loaded.folder, "CENTURY.LGG"));
                } else {
                    // Anything else: the changed year is saved before the end.
                    EXPECT_EQ(FileIn(o.folder, kYearFile), FileIn(clean.folder, kYearFile));
                }
            }
            if (s.titles && afterWork) {
                // Titles first, then record 1, and both before the page.
                if (failing.name == "CENTURY.LGG") {
                    EXPECT_EQ(FileIn(o.folder, "LOGTITLE.LGG"), FileIn(clean.folder, "LOGTITLE.LGG"));
                }
                if (failing.name == "LOGTITLE.LGG") {
                    EXPECT_EQ(FileIn(o.folder, "CENTURY.LGG"), FileIn(loaded.folder, "CENTURY.LGG"));
                }
                EXPECT_EQ(o.printer->bytes, "");
            }
            // What reached the printer was never doubled.
            EXPECT_TRUE(IsPrefix(o.printer->bytes, clean.printer->bytes));
            if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore)
                ++bad;
        }();
    }
    Report((std::string(s.name) + ", errno " + std::to_string(e.err)).c_str(), points, runs, bad);
    EXPECT_EQ(bad, 0);
}

struct FileFaultCase {
    std::string name;
    const Scenario* scenario;
    ErrorCase error;
};

void PrintTo(const FileFaultCase& c, std::ostream* os) { *os << c.name; }

class FileFaultTableTest : public testing::TestWithParam<FileFaultCase> {};

TEST_P(FileFaultTableTest, EveryOperationFailsOnce) { FileFaultTable(*GetParam().scenario, GetParam().error); }

std::vector<FileFaultCase> FileFaultCases() {
    // clang-format off
    const std::pair<const char*, const Scenario*> scenarios[] = {
        {"YearFileAndCenturyRecord", &kYearSave}, {"NewYear", &kNewYear},          {"SpoolFilesOfAPrintJob", &kPrintJob},
        {"TitlesFileAndRecordOne", &kTitles},     {"TitlesOnFirstUse", &kFirstTitles},
    };
    // clang-format on
    const std::pair<const char*, ErrorCase> errors[] = {
        {"DiskFull", {ENOSPC, 61}},          {"ReadOnlyDisk", {EROFS, 70}},   {"PermissionDenied", {EACCES, 70}},
        {"DiskNotReady", {ENOMEDIUM, 71}},   {"QuotaExceeded", {EDQUOT, 61}}, {"FileBusyEnds", {EBUSY, 70}},
        {"FileWouldBlockEnds", {EAGAIN, 70}}};
    std::vector<FileFaultCase> cases;
    for (const auto& [scenarioName, scenario] : scenarios)
        for (const auto& [errorName, error] : errors)
            cases.push_back({std::string(scenarioName) + "_" + errorName, scenario, error});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FaultTable, FileFaultTableTest, testing::ValuesIn(FileFaultCases()),
                         [](const testing::TestParamInfo<FileFaultCase>& p) { return p.param.name; });

// Every Open and Write call of the printer fails once. Not ready (24, 25) is
// tried again, with or without part of the bytes taken: the same page, the
// same files. Out of paper (27) and an I/O error (57) end the program with
// their number after what was typed was saved, and the paper holds a part
// of the page, never a byte twice.
struct PrinterCase {
    const char* name;
    int err;
    int number;
    bool takeHalf;
};

void PrinterFaultTable(const Scenario& s, const PrinterCase& c) {
    const Outcome clean = Run(s, s.workKeys);
    ASSERT_TRUE(clean.result.ended);
    ASSERT_EQ(clean.result.status, 0);
    const int calls = clean.printer->calls;
    ASSERT_GT(calls, 10);
    int runs = 0, bad = 0;
    for (int n = 1; n <= calls; ++n) {
        {
            SCOPED_TRACE(std::string(s.name) + ": printer call " + std::to_string(n) + " fails with errno " +
                         std::to_string(c.err) + (c.takeHalf ? " after half its bytes" : ""));
            ++runs;
            auto trace = std::make_shared<PrinterTrace>();
            trace->failAt = n;
            trace->err = c.err;
            trace->takeHalf = c.takeHalf;
            const int failuresBefore =
                testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            const Outcome o = Run(s, s.workKeys, 0, 0, trace);
            const bool retried = c.number == 24 || c.number == 25;
            EXPECT_TRUE(o.result.ended);
            // The files are saved before the page (titles) or are saved on
            // the way out (the log-book): the same as without the failure.
            EXPECT_EQ(o.folder, clean.folder);
            if (retried) {
                EXPECT_EQ(o.result.status, 0);
                EXPECT_EQ(o.printer->bytes, clean.printer->bytes);
                if (s.titles) {
                    EXPECT_TRUE(ShowsMessage(o, true, " Turn Printer ON! Press <Any Key>.")) << o.row1;
                } else {
                    EXPECT_EQ(o.result.startProgram, kLoafer);
                    EXPECT_EQ(o.sweeps, clean.sweeps + 1);
                }
            } else {
                EXPECT_EQ(o.result.status, 1);
                EXPECT_TRUE(ShowsMessage(o, s.titles, ErrorMessage(s.titles, c.number))) << o.row1;
                EXPECT_TRUE(IsPrefix(o.printer->bytes, clean.printer->bytes));
                EXPECT_LT(o.printer->bytes.size(), clean.printer->bytes.size());
            }
            if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore)
                ++bad;
        }
    }
    std::printf("[figures] %s, printer errno %d%s: printer calls %d; %d runs; %d lost, doubled or mixed\n", s.name,
                c.err, c.takeHalf ? " after half a write" : "", calls, runs, bad);
    EXPECT_EQ(bad, 0);
}

struct PrinterFaultCase {
    std::string name;
    const Scenario* scenario;
    PrinterCase printer;
};

void PrintTo(const PrinterFaultCase& c, std::ostream* os) { *os << c.name; }

class PrinterFaultTableTest : public testing::TestWithParam<PrinterFaultCase> {};

TEST_P(PrinterFaultTableTest, EveryCallFailsOnce) { PrinterFaultTable(*GetParam().scenario, GetParam().printer); }

std::vector<PrinterFaultCase> PrinterFaultCases() {
    const std::pair<const char*, const Scenario*> scenarios[] = {{"LogBook", &kPrintJob}, {"TitlesProgram", &kTitles}};
    const PrinterCase printers[] = {{"NotReady", EAGAIN, 24, false},   {"NotReadyMidWrite", EAGAIN, 24, true},
                                    {"DeviceFault", EPIPE, 25, false}, {"DeviceFaultMidWrite", EPIPE, 25, true},
                                    {"OutOfPaper", ENOSPC, 27, true},  {"IoError", EIO, 57, false}};
    std::vector<PrinterFaultCase> cases;
    for (const auto& [scenarioName, scenario] : scenarios)
        for (const PrinterCase& p : printers) cases.push_back({std::string(scenarioName) + "_" + p.name, scenario, p});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FaultTable, PrinterFaultTableTest, testing::ValuesIn(PrinterFaultCases()),
                         [](const testing::TestParamInfo<PrinterFaultCase>& p) { return p.param.name; });

// The disk fills up once the files are open: from then on every step that
// needs new room on it fails (ENOSPC). The room set aside when the year,
// the titles and the century file were opened carries their saves: the
// files end as without the full disk. A print job's spool files need new
// room and fail with 61, after the changed year was saved.
class FullDiskAfter : public FileFaults {
public:
    explicit FullDiskAfter(std::size_t operations) : free_(operations) {}
    int Check(FileOp op, const std::string&) override {
        if (free_ > 0) {
            --free_;
            return 0;
        }
        return op == FileOp::Allocate ? ENOSPC : 0;
    }

private:
    std::size_t free_;
};

TEST(FullDisk, TheRoomSetAsideAtOpenCarriesTheSave) {
    for (const Scenario* s : {&kYearSave, &kNewYear, &kTitles, &kFirstTitles, &kPrintJob}) {
        SCOPED_TRACE(s->name);
        const Outcome loaded = air::test::Run(*s, nullptr);
        const Outcome clean = air::test::Run(*s, s->workKeys);
        FullDiskAfter full(loaded.events.size());
        const Outcome o = air::test::Run(*s, s->workKeys, 0, 0, nullptr, &full);
        if (s == &kPrintJob) {
            EXPECT_TRUE(ShowsMessage(o, false, ErrorMessage(false, 61))) << o.row1;
            EXPECT_EQ(FileIn(o.folder, kYearFile), FileIn(clean.folder, kYearFile));
            EXPECT_EQ(FileIn(o.folder, "CENTURY.LGG"), FileIn(clean.folder, "CENTURY.LGG"));
            continue;
        }
        EXPECT_TRUE(o.result.ended);
        EXPECT_EQ(o.result.status, 0) << o.row1;
        EXPECT_EQ(o.folder, clean.folder);
    }
}

// The same on a real file system that fills up: a small tmpfs, filled (its
// blocks and its inodes) the moment the save begins. Needs the right to
// mount one; elsewhere the injected full disk above stands in.
TEST(FullDisk, ASmallTmpfsFilledBeforeTheSave) {
    TempDir outer;
    const std::string disk = outer.File("disk");
    ::mkdir(disk.c_str(), 0777);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,nr_inodes=32") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                     << "); the injected full disk of TheRoomSetAsideAtOpenCarriesTheSave stands in";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(disk + "/" + name, std::ios::binary) << bytes;
    };
    put("LOGTITLE.LGG", TitleFile("Jo Pilot", "CFI12345", DefaultTitles()));
    put(kYearFile, TwoFlightYear());
    put("CENTURY.LGG", OldCentury());

    ScriptedMachine m(disk);
    m.system.programs["LOAFER"] = kLoafer;
    bool filled = false;
    struct FillAtClosing : FileFaults {
        std::function<void()> fill;
        int Check(FileOp, const std::string&) override {
            fill();
            return 0;
        }
    } hook;
    int fills = 0;
    auto fillDisk = [&] {
        std::ofstream filler(disk + "/filler" + std::to_string(++fills), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
        for (int i = 0; std::ofstream(disk + "/inode" + std::to_string(fills) + "-" + std::to_string(i)) && i < 1000;
             ++i) {
        }
    };
    hook.fill = [&] {
        if (filled || m.console.Screen().RowText(16).find("CLOSING") == std::string::npos) return;
        filled = true;
        fillDisk();
    };
    m.data.SetFaults(&hook);
    m.console.Type("1988\r").Type("7").Press(ch::Esc);
    const RunResult r = m.Run(RunAirbook);
    ASSERT_TRUE(filled);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << m.console.Screen().RowText(1);
    std::ifstream year(disk + "/" + kYearFile, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(year)), std::istreambuf_iterator<char>());
    ASSERT_EQ(saved.size(), 25886u);
    EXPECT_EQ(saved.substr(2 * 86, 5), "77/22");  // typed over line 2, the last day

    // A new year on the full disk (the room the first run had set aside is
    // taken too): told at once, and no empty year file.
    fillDisk();
    ScriptedMachine next(disk);
    next.console.Type("1989\r");
    next.Run(RunAirbook);
    EXPECT_EQ(next.console.Screen().RowText(1).substr(0, 15), "DOS ERROR # 61 ");
    EXPECT_FALSE(std::filesystem::exists(disk + "/LOG1989.LGG"));
}

// Where the file system has no locks (flock and fcntl fail with ENOLCK or
// EINVAL: some network and user-space file systems), every lock of every
// scenario fails once, and then every lock of a run fails: the programs
// work on unlocked, as without the failure, leave no temporary file, never
// try again in a loop, and say it once, for after the terminal is restored.
class NoLocksAt : public FileFaults {
public:
    NoLocksAt(int failAt, int err) : failAt_(failAt), err_(err) {}
    int Check(FileOp op, const std::string&) override {
        if (op == FileOp::Lock) ++locks_;
        if (op == FileOp::Allocate) ++allocations_;
        return op == FileOp::Lock && (failAt_ == 0 || locks_ == failAt_) ? err_ : 0;
    }
    int locks_ = 0;
    int allocations_ = 0;

private:
    int failAt_;  // the n-th lock; 0 every one
    int err_;
};

TEST(NoLocks, EveryLockFailingLeavesTheWorkAsWithoutTheFailure) {
    int runs = 0, unlike = 0, extraFiles = 0, unended = 0;
    for (const Scenario* s : {&kYearSave, &kNewYear, &kPrintJob, &kTitles, &kFirstTitles}) {
        const Outcome clean = air::test::Run(*s, s->workKeys);
        ASSERT_EQ(clean.result.status, 0) << s->name;
        NoLocksAt count(-1, 0);
        air::test::Run(*s, s->workKeys, 0, 0, nullptr, &count);
        ASSERT_GT(count.locks_, 0) << s->name;
        for (int err : {ENOLCK, EINVAL}) {
            for (int n = 0; n <= count.locks_; ++n) {
                SCOPED_TRACE(std::string(s->name) + ": lock " + (n ? std::to_string(n) : std::string("every one")) +
                             " fails with errno " + std::to_string(err));
                NoLocksAt faults(n, err);
                ScriptedMachine m(std::make_unique<FaultyPrinter>(std::make_shared<PrinterTrace>()));
                m.system.programs["LOAFER"] = kLoafer;
                s->files(m.dir);
                m.data.SetFaults(&faults);
                s->loadKeys(m.console);
                s->workKeys(m.console);
                const RunResult r = m.Run(s->titles ? RunAirtitle : RunAirbook);
                m.data.SetFaults(nullptr);
                ++runs;
                unended += !r.ended;
                unlike += Snapshot(m.dir) != clean.folder;
                extraFiles += faults.allocations_ - count.allocations_;
                EXPECT_TRUE(r.ended);
                EXPECT_EQ(r.status, 0) << m.console.Screen().RowText(1);
                EXPECT_EQ(Snapshot(m.dir), clean.folder);
                // Each temporary file was made once: no retry loop.
                EXPECT_EQ(faults.allocations_, count.allocations_);
                ASSERT_EQ(m.data.Store().Notices().size(), 1u);
                EXPECT_NE(m.data.Store().Notices()[0].find("has no locks"), std::string::npos);
            }
        }
    }
    std::printf(
        "[figures] no locks (ENOLCK, EINVAL): %d runs; %d folders unlike a run with locks (leftovers "
        "included); %d temporary files beyond a run with locks; %d runs that did not end\n",
        runs, unlike, extraFiles, unended);
}

}  // namespace
}  // namespace air::test
