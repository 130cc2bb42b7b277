// From F2 to PDFs without a manual step: airbook and airtitle print into
// LPT1 of a folder on the scripted machine, `airledger prints` turns what is
// new into PDFs in prints/, read back with pdftotext. Then what can happen to
// LPT1 between two conversions (renamed, truncated, replaced, copied), a
// printout cut off part-way, a failure at every file operation of the run,
// a printer device or pipe as LPT1, and the paper size from libpaper's own
// settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "airbook/airbook.h"
#include "airledger/cli/command_line.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/out/prints.h"
#include "airtitle/airtitle.h"
#include "platform/keys.h"
#include "support/airledger_fixtures.h"
#include "support/pdf_text.h"
#include "support/reliability_support.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using Pages = std::vector<std::vector<std::string>>;

Pages PrintedPagesOf(const std::string& stream) { return test::PrintedPages(LayOutStream(stream)); }

// A log-book folder on the scripted machine, and the programs run in it.
struct Book {
    test::ScriptedMachine m;
    Book() {
        m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
        m.dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        m.dir.Write("LOG1988.LGG", test::ThreeFlightYear());
    }
    // F2 over every line up to the last day, then Esc leaves the grid.
    void PrintYear() {
        m.console.Type("1988\r").Extended(scan::F2).Type("\r\r\r\r").Type("\r").Press(ch::Esc);
        EXPECT_TRUE(m.Run(RunAirbook).ended);
    }
    // airtitle left at once: it saves and prints the previous-years page.
    void SaveTitles() {
        m.console.Extended(scan::End);
        EXPECT_TRUE(m.Run(RunAirtitle).ended);
    }
    std::string Lpt1() const { return m.Printed(); }
    test::LedgerOutcome Prints() { return test::RunLedgerOn(m.dir, {"prints", "--paper", "letter"}); }
    std::vector<std::string> PdfNames() const {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(m.dir.File("prints")))
            for (auto& e : std::filesystem::directory_iterator(m.dir.File("prints")))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(LedgerPrints, EachRunsPrintoutsBecomeTheirOwnPdf) {
    Book b;
    b.PrintYear();
    const std::string first = b.Lpt1();
    auto r = b.Prints();
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string pdf1 = b.m.dir.File("prints/1988-07-22_log1988.pdf");
    EXPECT_EQ(r.out, pdf1 + "\n");
    const Pages want1 = PrintedPagesOf(first);
    ASSERT_EQ(want1.size(), 3u);  // HOURS, COST, totals
    EXPECT_EQ(test::PdfPages(pdf1), want1);
    EXPECT_EQ(b.Lpt1(), first);  // LPT1 is only read

    // Nothing new: no file, nothing said.
    r = b.Prints();
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(b.PdfNames(), std::vector<std::string>{"1988-07-22_log1988.pdf"});

    // airtitle's page, then a second print of the year on the same day: each
    // conversion holds only what came after the last one; a taken name gets
    // the next number.
    b.SaveTitles();
    const std::string titles = b.Lpt1().substr(first.size());
    r = b.Prints();
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out, b.m.dir.File("prints/1988-07-22_previous-years.pdf") + "\n");
    EXPECT_EQ(test::PdfPages(b.m.dir.File("prints/1988-07-22_previous-years.pdf")), PrintedPagesOf(titles));

    b.PrintYear();
    const std::string second = b.Lpt1().substr(first.size() + titles.size());
    r = b.Prints();
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out, b.m.dir.File("prints/1988-07-22_log1988_02.pdf") + "\n");
    EXPECT_EQ(test::PdfPages(b.m.dir.File("prints/1988-07-22_log1988_02.pdf")), PrintedPagesOf(second));
    EXPECT_EQ(b.PdfNames(), (std::vector<std::string>{"1988-07-22_log1988.pdf", "1988-07-22_log1988_02.pdf",
                                                      "1988-07-22_previous-years.pdf"}));
}

// Printouts of several days and kinds that were never converted (a LPT1
// carried over, or a conversion never run) come apart by day and by what
// they hold; the state file is replaced whole and says what was converted.
TEST(LedgerPrints, AnOldLpt1ComesApartByDayAndKind) {
    test::TempDir dir;
    std::string year = test::AirbookPrintout();
    std::string later = year;
    // The same printout on a later day: only its signature dates differ.
    for (std::size_t at; (at = later.find("07-22-1988")) != std::string::npos;) later.replace(at, 10, "08-02-1988");
    dir.Write("LPT1", year + test::AirtitlePrintout() + later);
    const auto r = test::RunLedgerOn(dir, {"prints", "--paper", "letter"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out, dir.File("prints/1988-07-22_log1988.pdf") + "\n" +
                         dir.File("prints/1988-07-22_previous-years.pdf") + "\n" +
                         dir.File("prints/1988-08-02_log1988.pdf") + "\n");
    EXPECT_EQ(test::PdfPages(dir.File("prints/1988-08-02_log1988.pdf")), PrintedPagesOf(later));

    const auto state = ParseState(dir.Read("LPT1.converted").value_or(""));
    ASSERT_TRUE(state);
    const std::string all = dir.Read("LPT1").value_or("");
    EXPECT_EQ(state->length, all.size());
    EXPECT_EQ(state->hash, Fnv1a(all));
    EXPECT_EQ(FormatState(*state), dir.Read("LPT1.converted").value_or(""));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"LPT1", "LPT1.converted", "prints"}));
}

void SetModified(const std::string& path, long secondsAgo) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {{st.st_mtim.tv_sec - secondsAgo, 0}, {st.st_mtim.tv_sec - secondsAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What may happen to LPT1 between two conversions. The first conversion saw
// `printout`; after the change the next one converts LPT1 from its start, or
// (a file copied with its time kept) sees nothing new.
TEST(LedgerPrints, ARenamedTruncatedOrReplacedLpt1IsConvertedFromItsStart) {
    const std::string printout = test::AirbookPrintout();
    const std::string titles = test::AirtitlePrintout();
    // clang-format off
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> change;
        std::string after;  // what the next PDF holds; "" none
    } const cases[] = {
        {"renamed, then the same printout printed again",
         [&](const test::TempDir& d) {
             std::filesystem::rename(d.File("LPT1"), d.File("LPT1-1988-07"));
             d.Write("LPT1", printout);
         },
         printout},
        {"truncated, then the same printout printed again",
         [&](const test::TempDir& d) {
             std::ofstream(d.File("LPT1"), std::ios::binary | std::ios::trunc) << printout;
         },
         printout},
        {"truncated, then a shorter printout",
         [&](const test::TempDir& d) { std::ofstream(d.File("LPT1"), std::ios::binary | std::ios::trunc) << titles; },
         titles},
        {"truncated in place, then a longer printout that begins otherwise",
         [&](const test::TempDir& d) {
             std::ofstream(d.File("LPT1"), std::ios::binary | std::ios::trunc) << titles + printout;
         },
         titles + printout},
        {"replaced by a longer file that begins otherwise",
         [&](const test::TempDir& d) {
             d.Write("LPT1.new", titles + printout);
             std::filesystem::rename(d.File("LPT1.new"), d.File("LPT1"));
         },
         titles + printout},
        {"copied over with its time kept (a folder moved to another disk)",
         [&](const test::TempDir& d) {
             std::filesystem::copy_file(d.File("LPT1"), d.File("LPT1.copy"));
             struct stat st {};
             ::stat(d.File("LPT1").c_str(), &st);
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, d.File("LPT1.copy").c_str(), times, 0);
             std::filesystem::rename(d.File("LPT1.copy"), d.File("LPT1"));
         },
         ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write("LPT1", printout);
        SetModified(dir.File("LPT1"), 60);  // printed a minute ago
        ASSERT_EQ(test::RunLedgerOn(dir, {"prints", "--paper", "letter"}).status, ExitOk);
        std::filesystem::rename(dir.File("prints/1988-07-22_log1988.pdf"), dir.File("first.pdf"));
        c.change(dir);
        const auto r = test::RunLedgerOn(dir, {"prints", "--paper", "letter"});
        ASSERT_EQ(r.status, ExitOk) << r.err;
        if (c.after.empty()) {
            EXPECT_EQ(r.out, "");
            continue;
        }
        // One PDF per printout, together the whole of LPT1.
        Pages got;
        for (const std::string& path : test::Split(r.out.substr(0, r.out.size() - 1), '\n')) {
            const Pages pages = test::PdfPages(path);
            got.insert(got.end(), pages.begin(), pages.end());
        }
        EXPECT_EQ(got, PrintedPagesOf(c.after));
        // And nothing more the time after.
        EXPECT_EQ(test::RunLedgerOn(dir, {"prints", "--paper", "letter"}).out, "");
    }
}

// A printout stopped part-way still gives the pages printed up to there:
// Esc during the HOURS listing (the page is ejected), and a stream that
// just stops in the middle of a page (a program ended on an error).
TEST(LedgerPrints, ACutOffPrintoutGivesThePagesPrintedSoFar) {
    Book b;
    // Polled once after each listing line: Esc comes after the second.
    b.m.console.Type("1988\r").Extended(scan::F2).Type("\r\r\r\r").Type("\r");
    b.m.console.PressAfterPolls(Key::Char(ch::Esc), 1).Press(ch::Esc);
    ASSERT_TRUE(b.m.Run(RunAirbook).ended);
    const std::string stopped = b.Lpt1();
    ASSERT_TRUE(stopped.ends_with("\x8c\x9b\x40"));
    const Pages want = PrintedPagesOf(stopped);
    ASSERT_EQ(want.size(), 1u) << DumpLayout(LayOutStream(stopped));
    EXPECT_EQ(want[0].back().substr(0, 5), "07/22");  // the second line, and no footer
    auto r = b.Prints();
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // No signature line was printed: the day of the conversion names it.
    EXPECT_EQ(r.out, b.m.dir.File("prints/1989-01-10_log1988.pdf") + "\n");
    EXPECT_EQ(test::PdfPages(b.m.dir.File("prints/1989-01-10_log1988.pdf")), want);

    // Cut inside the COST page: the HOURS page whole, the COST page to there.
    test::TempDir dir;
    const std::string printout = test::AirbookPrintout();
    const std::string cut = printout.substr(0, printout.find("07/22", printout.find("COST Page")) + 20);
    dir.Write("LPT1", cut);
    r = test::RunLedgerOn(dir, {"prints", "--paper", "letter"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    const Pages pages = test::PdfPages(dir.File("prints/1988-07-22_log1988.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages, PrintedPagesOf(cut));
    EXPECT_EQ(pages[1].back().substr(0, 5), "07/22");
}

// A failure at any file operation of a conversion (disk full, say) ends it
// with a message and leaves the folder exactly as it was: no PDF, no
// temporary file, the old state file whole. The next run then converts the
// new printout, once.
TEST(LedgerPrints, AFailureAtAnyFileOperationChangesNothing) {
    const std::string first = test::AirbookPrintout();
    const std::string titles = test::AirtitlePrintout();
    auto prepare = [&](test::TempDir& dir) {
        dir.Write("LPT1", first);
        ConvertNewPrintouts(dir.Path(), {*PaperNamed("letter"), {1989, 1, 10}, nullptr});
        std::ofstream(dir.File("LPT1"), std::ios::binary | std::ios::app) << titles;
    };
    int operations = 0;
    std::vector<test::FileEvent> events;
    {
        test::TempDir dir;
        prepare(dir);
        test::NthFileFault count;
        ConvertNewPrintouts(dir.Path(), {*PaperNamed("letter"), {1989, 1, 10}, &count});
        operations = static_cast<int>(count.Events().size());
        events = count.Events();
        std::string ops;
        for (const auto& e : count.Events()) ops += std::string(test::OpName(e.op)) + " " + e.name + ", ";
        // LPT1 opened and read; the state read; prints/ made; the PDF and the
        // state file each written, flushed, closed and renamed into place.
        EXPECT_GE(operations, 14) << ops;
    }
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + test::OpName(events[n - 1].op) + " " +
                     events[n - 1].name);
        test::TempDir dir;
        prepare(dir);
        const test::Folder before = test::Snapshot(dir);
        test::NthFileFault fault(n, ENOSPC);
        // The sweep of what earlier runs left in prints/, before LPT1 is
        // opened, is done where it can be: failing, it stops nothing.
        const bool sweep = events[n - 1].name == "prints" &&
                           std::none_of(events.begin(), events.begin() + n, [](auto& e) { return e.name == "LPT1"; });
        try {
            const PrintsResult r = ConvertNewPrintouts(dir.Path(), {*PaperNamed("letter"), {1989, 1, 10}, &fault});
            if (sweep) {
                EXPECT_EQ(r.made.size(), 1u);
                continue;
            }
            ADD_FAILURE() << "the run did not fail";
        } catch (const LedgerError& e) {
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
        }
        const test::Folder after = test::Snapshot(dir);
        const PrintsResult again = ConvertNewPrintouts(dir.Path(), {*PaperNamed("letter"), {1989, 1, 10}, nullptr});
        if (n == operations && events.back().op == FileOp::SyncFolder) {
            // The last step: the state file is in place, only the flush of
            // the folder after its rename failed. The PDF it records stays
            // and is not made again.
            EXPECT_NE(after, before);
            EXPECT_TRUE(again.made.empty());
            continue;
        }
        EXPECT_TRUE(test::EachFileOneOf({&before}, after));
        EXPECT_EQ(after, before);
        ASSERT_EQ(again.made.size(), 1u);
        EXPECT_EQ(test::PdfPages(again.made[0]), PrintedPagesOf(titles));
    }
}

// A conversion cut short at any step (killed before each file operation,
// so also between each rename and the flush after it: what closing the
// window during ./run does), then run again, leaves prints/ exactly as one
// run that was not cut short: the same names, the same pages, no "_02"
// copy, no temporary file, and a state file with nothing pending.
TEST(LedgerPrints, AConversionCutShortAtAnyStepEndsAsOneThatWasNot) {
    // Three printouts of three days.
    const std::string day1 = test::AirbookPrintout();
    std::string day2 = day1, day3 = day1;
    for (std::size_t at; (at = day2.find("07-22-1988")) != std::string::npos;) day2.replace(at, 10, "07-23-1988");
    for (std::size_t at; (at = day3.find("07-22-1988")) != std::string::npos;) day3.replace(at, 10, "07-24-1988");
    const PrintsOptions options{*PaperNamed("letter"), {1989, 1, 10}, nullptr};
    // Every name in prints/ with its PDF, without the moment it was made.
    auto printsOf = [](const test::TempDir& dir) {
        std::map<std::string, std::string> out;
        if (!std::filesystem::is_directory(dir.File("prints"))) return out;
        for (auto& e : std::filesystem::directory_iterator(dir.File("prints"))) {
            const std::string name = e.path().filename().string();
            out[name] = std::regex_replace(dir.Read("prints/" + name).value_or("<unreadable>"),
                                           std::regex("/CreationDate \\(D:[0-9Z+']*\\)"), "");
        }
        return out;
    };
    auto finished = [](const test::TempDir& dir) {
        const auto state = ParseState(dir.Read("LPT1.converted").value_or(""));
        return state && state->length == dir.Read("LPT1").value_or("").size() && state->pending.empty();
    };

    std::vector<test::FileEvent> steps;
    std::map<std::string, std::string> whole;
    {
        test::TempDir dir;
        dir.Write("LPT1", day1 + day2 + day3);
        test::NthFileFault count;
        PrintsOptions counted = options;
        counted.faults = &count;
        ASSERT_EQ(ConvertNewPrintouts(dir.Path(), counted).made.size(), 3u);
        steps = count.Events();
        whole = printsOf(dir);
        ASSERT_EQ(whole.size(), 3u);
        ASSERT_TRUE(finished(dir));
    }
    int renames = 0;
    for (const auto& e : steps) renames += e.op == FileOp::Rename;
    EXPECT_GE(renames, 5);  // the record of what is written, three PDFs, the state file

    for (std::size_t k = 1; k <= steps.size(); ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k) + ": " + test::OpName(steps[k - 1].op) + " " +
                     steps[k - 1].name);
        test::TempDir dir;
        dir.Write("LPT1", day1 + day2 + day3);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test::KillAtFileOp kill(k);
            PrintsOptions killed = options;
            killed.faults = &kill;
            try {
                ConvertNewPrintouts(dir.Path(), killed);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        ConvertNewPrintouts(dir.Path(), options);
        const auto again = printsOf(dir);
        std::vector<std::string> names, wholeNames;
        for (const auto& [name, _] : again) names.push_back(name);
        for (const auto& [name, _] : whole) wholeNames.push_back(name);
        EXPECT_EQ(names, wholeNames);
        EXPECT_TRUE(again == whole) << "the PDFs differ from those of a run that was not cut short";
        EXPECT_TRUE(finished(dir));
        EXPECT_EQ(dir.List(), (std::vector<std::string>{"LPT1", "LPT1.converted", "prints"}));
        EXPECT_TRUE(ConvertNewPrintouts(dir.Path(), options).made.empty());
    }
}

// Two conversions at once (two terminals closing airbook together) take
// turns on LPT1: the printout becomes one PDF, not two.
TEST(LedgerPrints, TwoConversionsAtOnceMakeOnePdf) {
    for (int round = 0; round < 10; ++round) {
        test::TempDir dir;
        dir.Write("LPT1", test::AirtitlePrintout());
        std::atomic<int> ready = 0;
        std::vector<std::string> made[2];
        auto convert = [&](int i) {
            ++ready;
            while (ready < 2) {
            }
            made[i] = ConvertNewPrintouts(dir.Path(), {*PaperNamed("letter"), {1989, 1, 10}, nullptr}).made;
        };
        std::thread a(convert, 0), b(convert, 1);
        a.join();
        b.join();
        EXPECT_EQ(made[0].size() + made[1].size(), 1u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("prints")),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// airbook in another terminal printing a job into LPT1: the conversion
// waits for the job to be whole, and gives up with a message naming the
// holder when the printer stays held.
TEST(LedgerPrints, AConversionWaitsForAJobBeingPrinted) {
    test::TempDir dir;
    const std::string titles = test::AirtitlePrintout();
    dir.Write("LPT1", titles.substr(0, 40));
    storage::Folder printing(dir.Path());
    std::string holder;
    ASSERT_EQ(printing.HoldSlot(storage::slot::Printer, storage::Wait::No, &holder, "a print job, process 7").code, 0);
    PrintsOptions options{*PaperNamed("letter"), {1989, 1, 10}, nullptr, std::chrono::milliseconds(100)};
    try {
        ConvertNewPrintouts(dir.Path(), options);
        ADD_FAILURE() << "converted a file being printed to";
    } catch (const LedgerError& e) {
        EXPECT_EQ(std::string(e.what()), "LPT1 in " + dir.Path() +
                                             " is being printed to by another program (a print job, process 7); "
                                             "convert it when that has ended");
    }
    EXPECT_FALSE(dir.Exists("LPT1.converted"));

    options.lockWait = std::chrono::seconds(10);
    std::thread printer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ofstream(dir.File("LPT1"), std::ios::binary | std::ios::app) << titles.substr(40);
        printing.ReleaseSlot(storage::slot::Printer);
    });
    const PrintsResult r = ConvertNewPrintouts(dir.Path(), options);
    printer.join();
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(test::PdfPages(r.made[0]), PrintedPagesOf(titles));
}

TEST(LedgerPrints, ADeviceOrPipeAsLpt1IsLeftAloneAHugeFileRefused) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("LPT1").c_str(), 0600), 0);
    auto r = test::RunLedgerOn(dir, {"prints"});  // would hang if it opened the pipe
    EXPECT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    ::unlink(dir.File("LPT1").c_str());
    ASSERT_EQ(::symlink("/dev/null", dir.File("LPT1").c_str()), 0);
    r = test::RunLedgerOn(dir, {"prints"});
    EXPECT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"LPT1"});

    // A file far larger than any printout (a disk image copied over it, say)
    // is refused at once, not read into memory.
    ::unlink(dir.File("LPT1").c_str());
    dir.Write("LPT1", "");
    ASSERT_EQ(::truncate(dir.File("LPT1").c_str(), 1L << 30), 0);
    r = test::RunLedgerOn(dir, {"prints"});
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err, "airledger: LPT1 in " + dir.Path() +
                         " holds 1024 MB not yet converted: that is no printout of airbook or airtitle\n");

    // No LPT1 at all: nothing printed yet, nothing to say.
    test::TempDir empty;
    r = test::RunLedgerOn(empty, {"prints"});
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.out + r.err, "");
}

TEST(LedgerPrints, ADamagedStateFileMeansConvertingFromTheStart) {
    test::TempDir dir;
    const std::string printout = test::AirbookPrintout();
    dir.Write("LPT1", printout);
    dir.Write("LPT1.converted", "length 12\nfnv1a64 zz\n");
    const auto r = test::RunLedgerOn(dir, {"prints", "--paper", "letter"});
    ASSERT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.err, "airledger: warning: LPT1.converted is damaged; LPT1 is converted from its start\n");
    EXPECT_EQ(test::PdfPages(dir.File("prints/1988-07-22_log1988.pdf")), PrintedPagesOf(printout));
}

// libpaper's own settings choose the sheet: PAPERSIZE first, then the file
// PAPERCONF names (as /etc/papersize is written); letter when neither names
// a paper. --paper overrides them all.
TEST(LedgerPrints, ThePaperSizeComesFromTheSystem) {
    test::TempDir conf;
    conf.Write("a4", "# the system's paper\na4\n");
    conf.Write("letter", "letter\n");
    // clang-format off
    struct Case {
        std::string papersize;  // "": unset
        const char* paperconf;  // a file in conf, nullptr: unset
        std::vector<std::string> args;
        const char* size;       // what pdfinfo says
    } const cases[] = {
        {"a4", nullptr, {}, "595.276 x 841.89 pts (A4)"},
        {"letter", "a4", {}, "612 x 792 pts (letter)"},
        {"", nullptr, {}, "612 x 792 pts (letter)"},
        {"a0x", nullptr, {}, "612 x 792 pts (letter)"},
        {"", "a4", {}, "595.276 x 841.89 pts (A4)"},
        {"", "letter", {}, "612 x 792 pts (letter)"},
        {"A4", nullptr, {}, "595.276 x 841.89 pts (A4)"},
        {"a4", nullptr, {"--paper", "letter"}, "612 x 792 pts (letter)"},
        {"", "letter", {"--paper", "A4"}, "595.276 x 841.89 pts (A4)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.papersize + " / " + (c.paperconf ? c.paperconf : "-"));
        if (!c.papersize.empty()) ::setenv("PAPERSIZE", c.papersize.c_str(), 1);
        else ::unsetenv("PAPERSIZE");
        if (c.paperconf) ::setenv("PAPERCONF", conf.File(c.paperconf).c_str(), 1);
        else ::setenv("PAPERCONF", conf.File("none").c_str(), 1);
        test::TempDir dir;
        dir.Write("LPT1", test::AirtitlePrintout());
        std::vector<std::string> args = {"prints"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = test::RunLedgerOn(dir, args);
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_EQ(r.err, c.papersize == "a0x" ? "airledger: warning: the system's paper size \"a0x\" is "
                                                "not a paper libpaper knows; using letter\n"
                                              : "");
        const std::string info = test::ProgramOutput({"pdfinfo", r.out.substr(0, r.out.size() - 1)});
        EXPECT_NE(info.find("Page size:       " + std::string(c.size)), std::string::npos) << info;
    }
    ::unsetenv("PAPERSIZE");
    ::unsetenv("PAPERCONF");
}

TEST(LedgerPrints, UsageOfPrintsAndPrint) {
    test::TempDir dir;
    // clang-format off
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        // prints writes into prints/ of the folder: it has no -o.
        {{"prints", "-o", "x.pdf"}, ExitUsage, "airledger: unrecognized option '-o'\nTry 'airledger prints --help'.\n"},
        {{"prints", "--paper", "a0x"}, ExitUsage, "airledger: --paper: no paper is named \"a0x\" (letter, a4, legal, a5, ...)\n"},
        {{"prints", "extra"}, ExitUsage, "airledger: the prints command takes no operand \"extra\"\n"},
        {{"print"}, ExitFailed, "airledger: no PDF in " + dir.Path() + "/prints yet: print with F2 in airbook, then run airledger prints\n"},
        {{"print", dir.File("LPT1")}, ExitFailed, "airledger: " + dir.File("LPT1") + " is not a PDF\n"},
        {{"print", dir.File("none.pdf")}, ExitFailed, "airledger: cannot read " + dir.File("none.pdf") + ": No such file or directory\n"},
    };
    // clang-format on
    dir.Write("LPT1", test::AirtitlePrintout());
    for (const Case& c : cases) {
        const auto r = test::RunLedgerOn(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
}

}  // namespace
}  // namespace air::ledger
