// The log-book end to end on the scripted console: the year prompt, the
// new-year dialog, loading a year written byte by byte, typing, paging,
// line insertion and deletion, and what reaches the year file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>

#include "airbook/airbook.h"
#include "column_layout.h"
#include "cp437.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"
#include "title_set.h"
#include "year_record.h"

// The real fsync and renameat calls of this process, in order, while a test
// records them: the file layer's own fault hook sits before each call, so
// only the calls themselves show that a sync was really made, and when.
namespace file_calls {
// Set around a single Run, so that file work done by the test itself stays out of the log.
bool recording = false;
std::vector<std::string> log;

// The kernel keeps a link to the open file's path under /proc/self/fd. readlink adds no
// terminating zero, so the string is built from the returned length; a failed read gives "?".
std::string PathOf(int fd) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n < 0 ? "?" : std::string(link, static_cast<std::size_t>(n));
}
}  // namespace file_calls

// Being defined in the test program, this takes the place of the C library's fsync. It goes to the
// kernel through syscall, since calling fsync here would call itself again.
extern "C" int fsync(int fd) {
    if (file_calls::recording) file_calls::log.push_back("fsync " + file_calls::PathOf(fd));
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// Stands in for the library call in the same way as fsync above. The call is logged before it is
// made, and renameat2 with flags 0 does what renameat does.
extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    // A name relative to an open folder gets that folder's path in front, so the log can be
    // compared by path; absolute names and names relative to the working directory stay as given.
    auto path = [](int dir, const char* name) {
        return name[0] == '/' || dir == AT_FDCWD ? std::string(name) : file_calls::PathOf(dir) + "/" + name;
    };
    if (file_calls::recording) file_calls::log.push_back("rename " + path(fromDir, from) + " " + path(toDir, to));
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, 0));
}

namespace air {
namespace {

using test::FixtureLine;
using test::RecordBytes;

constexpr const char* kLoafer = "/opt/menu/LOAFER";

// A scripted machine with a titles file and a menu program to go back to, which is what a normal
// start and exit need. The member keys refers to the console inside m, so m has to be declared
// before it.
struct Book {
    test::ScriptedMachine m;
    ScriptedConsole& keys = m.console;
    Book() {
        m.InstallDefaultTitles();
        m.system.programs["LOAFER"] = kLoafer;
    }
    test::RunResult Run() { return m.Run(RunAirbook); }
    // Rows count from 1. The text is UTF-8, where a bar takes several bytes, so a row is found by
    // counting line ends and not by a fixed width. The row must be one that the shot has.
    std::string Row(const std::string& shot, int row) const {
        const std::string& text = m.console.ShotNamed(shot).text;
        std::size_t start = 0;
        for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
        return text.substr(start, text.find('\n', start) - start);
    }
};

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

std::string Pad80(std::string ascii) {
    ascii.resize(80, ' ');
    return ascii;
}

// A placeholder line as it shows after a save and a new start.
std::string LoadedPlaceholder(int n) { return EntryLineFromRecord(RecordBytes(test::PlaceholderFixture(n))); }

// The grid text of line `text` at view offset 1, as a screen row.
std::string GridRow(const std::string& line, int offset = 1) {
    // The view shows 78 characters of the line between two border characters, which makes 80. The
    // offset counts from 1, as the line positions do.
    return "█" + Utf8(line.substr(static_cast<std::size_t>(offset - 1), 78)) + "█";
}

// The replies follow the order of the questions: year, name, ID, confirmation. This works only
// while the year has no full file, since the owner dialog comes up just for a new year.
void NewYear(ScriptedConsole& keys, const std::string& year = "1988") {
    keys.Type(year + "\r").Type("Jo Pilot\r").Type("CFI1234567890\r").Type("y\r");
}

// A year of three flights (lines 1-3) and placeholders after them.
std::string FixtureYear(int lastDayLine = 2, int records = 301) {
    std::string file = test::SampleHeader("07/22", lastDayLine);
    FixtureLine a;
    a.date = "07/20";
    a.from = "KSFO    ";
    a.to = "KLAX    ";
    a.remarks = "Checkride          ";
    a.makeModel = "PA28-18";
    a.tail = "N123A";
    // Counts are stored with 10 added, so 12 shows as 2 and 11 as 1.
    a.counts[0] = 12;
    a.counts[2] = 11;
    // Hours are stored as tenths with 100 added: 115 is 1.5, 100 shows as an empty cell and 95 is
    // -.5. The total on the next line is in plain tenths, so 15 is 1.5.
    a.tenths[0] = 115;
    a.totalTenths = 15;
    // In these four-byte numbers the last byte is a power of two with 128 added, and the third
    // byte holds the leading digits with its top bit implied: 0x34 stands for 0xB4/256, times 2^6
    // gives 45.
    a.costs[0] = std::string("\x00\x00\x34\x86", 4);  // 45
    a.costs[1] = std::string("\x00\x00\x48\x84", 4);  // 12.5
    FixtureLine b = a;
    b.date = "07/22";
    b.remarks = "Night currency     ";
    b.counts[0] = 13;
    b.tenths[0] = 100;
    // The tenth hour column gets 2.0 while the first is empty, so a mix-up of columns would show
    // in the grid.
    b.tenths[9] = 120;
    b.totalTenths = 123;
    // Four zero bytes are the number zero, which the grid shows as 0.
    b.costs[0] = std::string(4, '\0');
    b.costs[1] = std::string(4, '\0');
    FixtureLine c = a;
    c.date = "08/01";
    c.tenths[0] = 95;  // -.5
    c.totalTenths = -5;
    file += RecordBytes(a) + RecordBytes(b) + RecordBytes(c);
    for (int n = 4; n <= 300 && n < records; ++n) file += RecordBytes(test::PlaceholderFixture(n));
    return file;
}

const std::string kLine1 = Cp437(
    "07/20│KSFO    │KLAX    │Checkride          │PA28-18│N123A│ 2│ 0│ 1│1.5│ . │ . │ . │ . │ . │ . │ . │ . │ . │"
    " . │ . │ . │ . │ . │ . │ . │ 1.5│   45│ 12.5│    0");

TEST(AirbookStart, OpeningScreenAndAbortLeaveThroughTheMenu) {
    Book b;
    b.keys.Snapshot("prompt").Type("X\r");
    const auto r = b.Run();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.startProgram, kLoafer);
    EXPECT_EQ(b.keys.CountSweeps(), 1);
    const auto& shot = b.keys.ShotNamed("prompt");
    EXPECT_EQ(b.Row("prompt", 1), Pad80("The Airledger will hold 200 year's of information"));
    EXPECT_EQ(b.Row("prompt", 2),
              Pad80(" X = ABORT   [BLANK] = Current yr  1900>YR>2099 = ABORT   Max entries/yr = 300"));
    EXPECT_EQ(b.Row("prompt", 3), " INPUT YEAR.....e.g.,1988:  ▒▒▒▒" + std::string(48, ' '));
    // The color dump has one letter per screen cell and a line end after 80, so row n starts at (n
    // - 1) * 81: row 2 at 81 and row 3 at 162.
    EXPECT_EQ(shot.colors.substr(0, 81), std::string(80, '.') + "\n");
    EXPECT_EQ(shot.colors.substr(81, 81), std::string(80, 'H') + "\n");
    // The 28 characters of the prompt and the 4 of the input field share one color; the 33rd cell
    // is back to the plain one.
    EXPECT_EQ(shot.colors.substr(162, 33), std::string(32, 'P') + ".");
    // Leaving at the prompt must create nothing, so the titles file is still alone in the folder.
    EXPECT_EQ(b.m.dir.List(), (std::vector<std::string>{"LOGTITLE.LGG"}));
}

TEST(AirbookStart, YearRepliesOutsideTheCenturyLeaveWithoutAYearFile) {
    // The pairs 1901/1900 and 2099/2100 stand on either side of the limits. An empty reply means
    // the current year, which is 1988 on the scripted machine.
    struct Case {
        const char* reply;
        bool accepted;
    } cases[] = {{"1901", true}, {"2099", true}, {"", true},   {"1900", false}, {"2100", false},
                 {"88", false},  {"x", false},   {"X", false}, {"19 8", false}};
    for (const Case& c : cases) {
        Book b;
        b.keys.Type(std::string(c.reply) + "\r");
        const auto r = b.Run();
        if (c.accepted) {
            // A new year: the owner dialog waits for the name.
            EXPECT_TRUE(r.scriptRanOut) << c.reply;
            EXPECT_EQ(b.m.console.Screen().RowText(1).substr(0, 11), "YOUR NAME: ") << c.reply;
            // The year file comes with its owner, not before.
            const std::string year = *c.reply ? c.reply : "1988";
            EXPECT_FALSE(b.m.dir.Exists("LOG" + year + ".LGG")) << c.reply;
        } else {
            EXPECT_TRUE(r.ended) << c.reply;
            EXPECT_EQ(r.startProgram, kLoafer) << c.reply;
            EXPECT_EQ(b.keys.CountSweeps(), 1) << c.reply;
            EXPECT_EQ(b.m.dir.List(), (std::vector<std::string>{"LOGTITLE.LGG"})) << c.reply;
        }
    }
}

// Unlike the short file in the next test, a titles file that is absent gives no error number on
// the screen. The menu is not started either, so the status is the one sign of the failure.
TEST(AirbookStart, MissingTitlesEndQuietlyWithAFailureStatus) {
    test::ScriptedMachine m;
    m.system.programs["LOAFER"] = kLoafer;
    m.console.Type("1988\r");
    const auto r = m.Run(RunAirbook);
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.startProgram.empty());
    EXPECT_EQ(m.console.CountSweeps(), 1);
    EXPECT_EQ(m.console.Screen().DumpText().find("DOS ERROR"), std::string::npos);
}

TEST(AirbookStart, ShortTitlesFileShowsItsErrorNumber) {
    test::ScriptedMachine m;
    std::string file;
    // The titles file needs 26 lines; 25 is the longest file that still fails.
    for (int i = 0; i < 25; ++i) file += "x\r\n";
    m.dir.Write("LOGTITLE.LGG", file);
    m.console.Type("1988\r");
    const auto r = m.Run(RunAirbook);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(m.console.Screen().RowText(1).substr(0, 15), "DOS ERROR # 62 ");
    EXPECT_EQ(m.console.Screen().DumpColors().substr(0, 15), std::string(15, 'E'));
    EXPECT_EQ(m.console.Farewell(), "DOS ERROR # 62 ");
}

// LOAFER is left out of the known programs here, so the exit finds nothing to start. The status
// must still be 0, since the log-book itself ended well.
TEST(AirbookStart, MissingMenuProgramAfterANormalExitIsANormalEnd) {
    test::ScriptedMachine m;
    m.InstallDefaultTitles();
    m.dir.Write("LOG1988.LGG", FixtureYear());
    m.console.Type("1988\r").Press(ch::Esc);
    const auto r = m.Run(RunAirbook);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.startProgram.empty());
    // One sweep for the sums box, one from the exit, one from the handler.
    EXPECT_EQ(m.console.CountSweeps(), 3);
}

TEST(AirbookYear, NewYearWritesItsHeaderAtOnceAndTheWholeYearOnEsc) {
    Book b;
    NewYear(b.keys);
    b.keys.Snapshot("grid");
    auto r = b.Run();
    ASSERT_TRUE(r.scriptRanOut);
    const std::string header = b.m.dir.Read("LOG1988.LGG").value();
    // A size of 86 bytes is the header record alone. The script ran out in the grid without Esc,
    // so the lines have not been written yet.
    ASSERT_EQ(header.size(), 86u);
    // The 13-character ID is split over two fields of eight: "CFI12345" goes into one and the
    // remaining "67890" is set to the right in the other, which comes first in the record.
    EXPECT_EQ(header, test::HeaderBytes("#   1", "   67890", "CFI12345", "           Jo Pilot", 1));
    EXPECT_EQ(b.Row("grid", 2), GridRow(MakePlaceholderLine(1)));
    EXPECT_EQ(b.Row("grid", 15), GridRow(MakePlaceholderLine(14)));

    Book again;
    again.m.dir.Write("LOG1988.LGG", header);  // only record 1: a new year again
    NewYear(again.keys);
    again.keys.Press(ch::Esc);
    r = again.Run();
    ASSERT_TRUE(r.ended);
    const std::string year = again.m.dir.Read("LOG1988.LGG").value();
    // 301 records of 86 bytes make 25886: the header and 300 lines.
    ASSERT_EQ(year.size(), 25886u);
    for (int n = 1; n <= 300; ++n)
        ASSERT_EQ(year.substr(static_cast<std::size_t>(n) * 86, 86), RecordBytes(test::PlaceholderFixture(n))) << n;
}

TEST(AirbookYear, OwnerDialogAsksAgainUntilConfirmed) {
    Book b;
    b.keys.Type("1988\r").Type("\r");              // empty name: ask again
    b.keys.Type("Jo\r").Type("ID\r").Type("n\r");  // not confirmed: ask again
    b.keys.Type("Jo Pilot\r").Type("ID\r").Snapshot("confirm").Type("Y\r");
    const auto r = b.Run();
    EXPECT_TRUE(r.scriptRanOut);
    EXPECT_EQ(b.Row("confirm", 1).substr(0, 19), "YOUR NAME: Jo Pilot");
    EXPECT_EQ(b.Row("confirm", 2).substr(0, 13), "ID/SS #  : ID");
    EXPECT_EQ(b.Row("confirm", 4).substr(0, 15), "Name = Jo Pilot");
    EXPECT_EQ(b.Row("confirm", 5).substr(0, 9), "ID # = ID");
    EXPECT_EQ(b.Row("confirm", 6).substr(0, 27), "Is the above correct (y/n):");
    const std::string header = b.m.dir.Read("LOG1988.LGG").value();
    // The first eight characters of the ID are at offset 13 and the rest at offset 5. A two-letter
    // ID fills part of the first field and leaves the second blank.
    EXPECT_EQ(header.substr(13, 8), "ID      ");
    EXPECT_EQ(header.substr(5, 8), "        ");
}

// Loading turns records into text lines and saving turns them back, so comparing the whole file
// catches a loss in either direction. The fixture covers negative hours, an empty cell, zero costs
// and placeholders.
TEST(AirbookYear, AYearWrittenByTheDosProgramLoadsAndSavesBackToTheSameBytes) {
    Book b;
    const std::string fixture = FixtureYear(2);
    b.m.dir.Write("LOG1988.LGG", fixture);
    b.keys.Type("1988\r").Snapshot("grid");
    // Retype the first character of line 2 (row 2: the grid opens at
    // LastDayLine) as it was, then leave.
    b.keys.Type("0").Press(ch::Esc);
    const auto r = b.Run();
    ASSERT_TRUE(r.ended);
    // clang-format off
    EXPECT_EQ(b.Row("grid", 2), GridRow(Cp437(
        "07/22│KSFO    │KLAX    │Night currency     │PA28-18│N123A│ 3│ 0│ 1│ . │ . │ . │ . │ . │ . │ . │ . │ . │"
        "2.0│ . │ . │ . │ . │ . │ . │ . │12.3│    0│    0│    0")));
    EXPECT_EQ(b.Row("grid", 3), GridRow(Cp437(
        "08/01│KSFO    │KLAX    │Checkride          │PA28-18│N123A│ 2│ 0│ 1│-.5│ . │ . │ . │ . │ . │ . │ . │ . │"
        " . │ . │ . │ . │ . │ . │ . │ -.5│   45│ 12.5│    0")));
    // clang-format on
    EXPECT_EQ(b.Row("grid", 4), GridRow(LoadedPlaceholder(4)));
    EXPECT_EQ(b.m.dir.Read("LOG1988.LGG").value(), fixture);
}

TEST(AirbookYear, ReadsTheFirstLineAsTheTableSays) {
    EXPECT_EQ(EntryLineFromRecord(FixtureYear().substr(86, 86)), kLine1);
}

TEST(AirbookYear, TypingOneAndFiveIntoAnEmptyHourCellStoresByte115) {
    Book b;
    NewYear(b.keys);
    // Six text columns and three counts come before the hours, so nine tabs lead from column 1 to
    // column 10.
    for (int i = 0; i < 9; ++i) b.keys.Press(ch::Tab);  // date to the first hour column
    b.keys.Type("15").Snapshot("typed").Press(ch::Esc);
    ASSERT_TRUE(b.Run().ended);
    const std::string row = b.Row("typed", 2);
    EXPECT_NE(row.find("│1.5│"), std::string::npos) << row;
    const std::string year = b.m.dir.Read("LOG1988.LGG").value();
    // Within a record the three counts take bytes 52 to 54, so the first hour is byte 55. The
    // typed 1.5 is 15 tenths, stored as 100 + 15.
    EXPECT_EQ(static_cast<unsigned char>(year[86 + 55]), 115);
    // The cursor went on to the first character of the next column.
    const std::string colors = b.keys.ShotNamed("typed").colors;
    // Row 2 starts at 81 in the color dump. The left border takes screen column 1, so line
    // position 68, the units digit, is in column 69, followed by the point and the tenths.
    EXPECT_EQ(colors.substr(81 + 68, 3), "P.P");
}

// The stored count, hour or total time is the cell's value rounded to the
// nearest whole number. Typing cannot put a point into a count cell, but a
// line changed in memory can hold one; only such a fraction tells rounding
// from truncation, since every typed tenths value is whole after scaling.
TEST(AirbookYear, SavingRoundsACountCellToTheNearestWholeNumber) {
    struct Case {
        const char* cell;
        int byte;
        const char* readBack;
    } const cases[] = {{".6", 11, " 1"}, {".4", 10, " 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        test::ScriptedMachine m;
        m.InstallDefaultTitles();
        m.dir.Write("LOG1988.LGG", FixtureYear(1));
        m.console.Type("1988\r");
        // The book is driven without the key loop here, because the test has to reach into a line
        // between loading and saving.
        Airbook ab(m.machine);
        StartAirbook(ab);
        const ColumnInfo& ldg = ab.layout[FirstNumericColumn];
        std::string cell = c.cell;
        // The cell is padded on the left to the column's width; a replacement of another length
        // would shift the columns after it.
        cell.insert(0, static_cast<std::size_t>(ldg.width) - cell.size(), ' ');
        ab.Line(1).replace(static_cast<std::size_t>(ldg.start - 1), cell.size(), cell);
        // The line was changed without a key, so the mark that the log has changes is set by hand.
        ab.log.modified = true;
        SaveYearLog(ab);
        const std::string year = m.dir.Read("LOG1988.LGG").value();
        const std::string record = year.substr(86, 86);
        // Byte 52 is the first count, stored with 10 added: .6 rounds to 1 and gives 11, .4 rounds
        // to 0 and gives 10.
        EXPECT_EQ(static_cast<unsigned char>(record[52]), c.byte);
        EXPECT_EQ(ColumnText(EntryLineFromRecord(record), FirstNumericColumn), c.readBack);
    }
}

// Backspace and cursor-left step over a point or a bar to the left; every
// other key steps over them to the right.
TEST(AirbookEdit, LeftAndBackspaceStepOverSeparatorsToTheLeft) {
    // clang-format off
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int col;
        const char* hourCell;  // column 10 of line 1 afterwards
    } const cases[] = {
        {"Right from the units steps over the point to the tenths", {Key::Extended(scan::Right)}, 71, "1.5"},
        {"Left from the tenths lands on the units", {Key::Extended(scan::Right), Key::Extended(scan::Left)}, 69, "1.5"},
        {"Left from the first character after a bar lands on the previous cell", {Key::Extended(scan::Left)}, 67, "1.5"},
        {"Backspace from the tenths blanks the units", {Key::Extended(scan::Right), Key::Char(ch::Backspace)}, 69, " .5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        b.m.dir.Write("LOG1988.LGG", FixtureYear(1));
        b.keys.Type("1988\r");
        // The cursor is now in screen column 69, the units. The point is in 70 and the tenths in
        // 71, while the bar before the cell is in 68, so Left from 69 has to land on 67.
        for (int i = 0; i < 9; ++i) b.keys.Press(ch::Tab);  // the first character of column 10
        for (const Key& k : c.keys) b.keys.Press(k);
        b.keys.Snapshot("moved");
        // The script has no Esc, so the run stops when the keys are used up; the snapshot has been
        // taken by then.
        b.Run();
        const auto& shot = b.keys.ShotNamed("moved");
        EXPECT_EQ(shot.cursorRow, 2);
        EXPECT_EQ(shot.cursorCol, c.col);
        EXPECT_NE(b.Row("moved", 2).find(std::string("│") + c.hourCell + "│"), std::string::npos) << b.Row("moved", 2);
    }
}

TEST(AirbookGrid, CtrlRightStepsThroughEveryViewOffset) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(1));
    b.keys.Type("1988\r");
    // These are the line positions where columns 1 to 13 begin. At 80 the view of 78 characters
    // reaches position 157, the end of the line, so the next press leaves it at 80.
    const int offsets[] = {1, 7, 16, 25, 45, 53, 59, 62, 65, 68, 72, 76, 80, 80};
    for (int i = 0; i < 14; ++i) {
        b.keys.Snapshot("view" + std::to_string(i));
        b.keys.Extended(scan::CtrlRight);
    }
    b.Run();
    ColumnTitles ct;
    const char* names[] = {"LDG",    "NTLDG",  "APPR", "SEL", "MEL",   "SES",  "MES",  "HELO",
                           "GLIDER", "TURBIN", "SIM",  "DAY", "NIGHT", "IFR",  "HOOD", "XC",
                           "PIC",    "SIC",    "DUAL", "CFI", "TT",    "FUEL", "MISC", "RENTAL"};
    for (int c = 7; c <= 30; ++c) ct[static_cast<std::size_t>(c)] = FitTitle(names[c - 7]);
    const std::string heading = MakeHeadingLine(ct);
    for (int i = 0; i < 14; ++i) {
        const std::string name = "view" + std::to_string(i);
        // The heading row has blanks where the grid rows have their borders, but it must move by
        // the same offset, or the titles would stand over the wrong columns.
        EXPECT_EQ(b.Row(name, 1), " " + Utf8(heading.substr(static_cast<std::size_t>(offsets[i] - 1), 78)) + " ") << i;
        EXPECT_EQ(b.Row(name, 2), GridRow(kLine1, offsets[i])) << i;
    }
    // One sweep for the sums box, then one on reaching 13 and one for each
    // press after it.
    EXPECT_EQ(b.keys.CountSweeps(), 4);
}

TEST(AirbookGrid, PagingStopsAtBothEndsWithASweep) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(1));
    b.keys.Type("1988\r").Extended(scan::PgUp).Snapshot("top");
    for (int i = 0; i < 21; ++i) b.keys.Extended(scan::PgDn);
    b.keys.Snapshot("bottom");
    b.Run();
    EXPECT_EQ(b.Row("top", 2), GridRow(kLine1));
    EXPECT_EQ(b.Row("bottom", 2), GridRow(LoadedPlaceholder(288)));
    EXPECT_EQ(b.Row("bottom", 15), GridRow(MakeEndMarkerLine()));
    // Sums box, PgUp at the top, and the last PgDn past 288.
    EXPECT_EQ(b.keys.CountSweeps(), 3);
}

TEST(AirbookGrid, CursorDownOnTheLastScreenGivesTheToneThenTheSweep) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(288));
    b.keys.Type("1988\r");
    for (int i = 0; i < 14; ++i) b.keys.Extended(scan::Down);
    b.keys.Snapshot("end");
    b.Run();
    EXPECT_EQ(b.Row("end", 2), GridRow(LoadedPlaceholder(288)));
    EXPECT_EQ(b.keys.CountTones(150), 1);
    EXPECT_EQ(b.keys.CountSweeps(), 2);
    EXPECT_EQ(b.m.console.Screen().Row(), 15);
}

TEST(AirbookEdit, InsAndAltF1OnLineFive) {
    Book ins;
    std::string fixture = FixtureYear(1);
    ins.m.dir.Write("LOG1988.LGG", fixture);
    ins.keys.Type("1988\r");
    for (int i = 0; i < 4; ++i) ins.keys.Extended(scan::Down);
    // The view and the cursor are both moved to the right first, so that the checks below can show
    // Ins bringing them back to the start of the line.
    ins.keys.Extended(scan::CtrlRight).Extended(scan::Right).Extended(scan::Ins).Snapshot("ins").Press(ch::Esc);
    ASSERT_TRUE(ins.Run().ended);
    const std::string inserted = ins.m.dir.Read("LOG1988.LGG").value();
    EXPECT_EQ(inserted.substr(5 * 86, 86), RecordFromEntryLine(MakeBlankLine()));
    for (int n = 6; n <= 300; ++n)
        ASSERT_EQ(inserted.substr(static_cast<std::size_t>(n) * 86, 86),
                  fixture.substr(static_cast<std::size_t>(n - 1) * 86, 86))
            << n;
    EXPECT_EQ(ins.keys.ShotNamed("ins").cursorRow, 6);
    EXPECT_EQ(ins.keys.ShotNamed("ins").cursorCol, 2);
    EXPECT_EQ(ins.Row("ins", 6), GridRow(MakeBlankLine()));

    Book del;
    del.m.dir.Write("LOG1988.LGG", fixture);
    del.keys.Type("1988\r");
    for (int i = 0; i < 4; ++i) del.keys.Extended(scan::Down);
    del.keys.Press(ch::Tab).Extended(scan::AltF1).Snapshot("del").Press(ch::Esc);
    ASSERT_TRUE(del.Run().ended);
    const std::string deleted = del.m.dir.Read("LOG1988.LGG").value();
    EXPECT_EQ(deleted.substr(5 * 86, 86), RecordBytes(test::PlaceholderFixture(6)));
    EXPECT_EQ(deleted.substr(299 * 86, 86), RecordBytes(test::PlaceholderFixture(300)));
    EXPECT_EQ(del.keys.ShotNamed("del").cursorRow, 6);
    EXPECT_EQ(del.keys.ShotNamed("del").cursorCol, 8);  // kept: the first character of FROM
    EXPECT_EQ(deleted.substr(300 * 86, 86), RecordFromEntryLine(MakeBlankLine()));
}

TEST(AirbookEdit, InsertIsRefusedWhileLineThreeHundredHoldsAnEntry) {
    Book b;
    std::string fixture = FixtureYear(288);
    FixtureLine last = test::PlaceholderFixture(300);
    last.remarks = "Kept               ";
    fixture.replace(300 * 86, 86, RecordBytes(last));
    b.m.dir.Write("LOG1988.LGG", fixture);
    b.keys.Type("1988\r").Extended(scan::Ins).Press(ch::Esc);
    ASSERT_TRUE(b.Run().ended);
    EXPECT_EQ(b.keys.CountSweeps(), 3);                       // box, refusal, exit
    EXPECT_EQ(b.m.dir.Read("LOG1988.LGG").value(), fixture);  // nothing changed, nothing written
}

// Line 300 is a line like any other: Alt-F1 there blanks it without a
// sweep and the save stores the blank; only the end-marker row refuses.
TEST(AirbookEdit, AltF1OnLineThreeHundredBlanksItAndOnlyTheEndMarkerRefuses) {
    std::string fixture = FixtureYear(288);
    FixtureLine last = test::PlaceholderFixture(300);
    last.remarks = "Last of the year   ";
    fixture.replace(300 * 86, 86, RecordBytes(last));

    Book b;
    b.m.dir.Write("LOG1988.LGG", fixture);
    b.keys.Type("1988\r");
    for (int i = 0; i < 12; ++i) b.keys.Extended(scan::Down);  // row 14: line 300
    b.keys.Extended(scan::AltF1).Snapshot("deleted").Press(ch::Esc);
    ASSERT_TRUE(b.Run().ended);
    EXPECT_EQ(b.Row("deleted", 14), GridRow(MakeBlankLine()));
    EXPECT_EQ(b.keys.CountSweeps(), 2);  // the sums box and the exit
    const std::string saved = b.m.dir.Read("LOG1988.LGG").value();
    EXPECT_EQ(saved.substr(300 * 86, 86), RecordFromEntryLine(MakeBlankLine()));
    EXPECT_EQ(saved.substr(86, 299 * 86), fixture.substr(86, 299 * 86));

    Book marker;
    marker.m.dir.Write("LOG1988.LGG", fixture);
    marker.keys.Type("1988\r");
    for (int i = 0; i < 13; ++i) marker.keys.Extended(scan::Down);  // row 15: the end marker
    marker.keys.Extended(scan::AltF1).Press(ch::Esc);
    ASSERT_TRUE(marker.Run().ended);
    EXPECT_EQ(marker.keys.CountSweeps(), 3);  // box, refusal, exit
    EXPECT_EQ(marker.m.dir.Read("LOG1988.LGG").value(), fixture);
}

TEST(AirbookYear, EscWithoutAChangeWritesNothing) {
    Book b;
    const std::string fixture = FixtureYear();
    b.m.dir.Write("LOG1988.LGG", fixture);
    // Paging and End move the view and the cursor but change no line, so Esc has nothing to save.
    b.keys.Type("1988\r").Extended(scan::PgDn).Extended(scan::End).Press(ch::Esc);
    ASSERT_TRUE(b.Run().ended);
    EXPECT_EQ(b.m.dir.Read("LOG1988.LGG").value(), fixture);
    // The fallback text tells an absent file from an empty one: CENTURY.LGG must exist and hold
    // nothing.
    EXPECT_EQ(b.m.dir.Read("CENTURY.LGG").value_or("missing"), "");
    // The closing message belongs to a save, so it must not appear here.
    EXPECT_EQ(b.m.console.Screen().DumpText().find("CLOSING"), std::string::npos);
}

TEST(AirbookYear, AShortFileIsCompletedWithPlaceholders) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(1, 250));
    b.keys.Type("1988\r").Snapshot("grid").Press(ch::Esc);
    ASSERT_TRUE(b.Run().ended);
    const std::string year = b.m.dir.Read("LOG1988.LGG").value();
    ASSERT_EQ(year.size(), 25886u);
    EXPECT_EQ(year.substr(250 * 86, 86), RecordBytes(test::PlaceholderFixture(250)));
    // A placeholder's date is made from its line number: 250 becomes " 2/50" and 300 becomes "
    // 3/00".
    EXPECT_EQ(year.substr(250 * 86, 5), " 2/50");
    EXPECT_EQ(year.substr(300 * 86, 5), " 3/00");
}

TEST(AirbookYear, DamagedLastDayLineIsKeptInsideTheLog) {
    struct Case {
        int stored;
        int shownOnRowTwo;
    } cases[] = {{-5, 1}, {0, 1}, {150, 150}, {300, 288}, {32767, 288}};
    for (const Case& c : cases) {
        Book b;
        b.m.dir.Write("LOG1988.LGG", FixtureYear(c.stored));
        b.keys.Type("1988\r").Snapshot("grid");
        b.Run();
        const std::string expected =
            c.shownOnRowTwo == 1 ? GridRow(kLine1) : GridRow(LoadedPlaceholder(c.shownOnRowTwo));
        EXPECT_EQ(b.Row("grid", 2), expected) << c.stored;
    }
}

// Fails every write-side step of the year file once, at each point in turn.
class FailYearFile : public FileFaults {
public:
    explicit FailYearFile(FileOp op) : op_(op) {}
    // Returns 0 to let the step go on, or an errno value to make it fail. The search matches part
    // of the path, so the temporary file, whose name contains LOG1988.LGG, is caught as well.
    int Check(FileOp op, const std::string& path) override {
        if (op == op_ && path.find("LOG1988.LGG") != std::string::npos && !done_ && armed) {
            done_ = true;
            // A full disk is what the program later shows as error 61.
            return ENOSPC;
        }
        return 0;
    }
    // Stays false while the year is loaded, so that the one failure falls within the save.
    bool armed = false;

private:
    FileOp op_;
    bool done_ = false;
};

TEST(AirbookYear, AnInterruptedSaveLeavesTheOldFileWhole) {
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Close, FileOp::Rename}) {
        Book b;
        const std::string fixture = FixtureYear();
        b.m.dir.Write("LOG1988.LGG", fixture);
        FailYearFile fault(op);
        b.m.data.SetFaults(&fault);
        // The X changes the date of the line, which gives Esc something to save.
        b.keys.Type("1988\r").Type("X");
        // Arm the fault once loading is over: the key after the load.
        b.keys.Press(ch::Esc);
        // A wrapper that watches the screen at each file step: once the closing message is there,
        // the save has begun and the fault is armed. The step is then passed on, so the very step
        // that arms it can already fail.
        struct Arm : FileFaults {
            FailYearFile& f;
            ScriptedConsole& c;
            Arm(FailYearFile& ff, ScriptedConsole& cc) : f(ff), c(cc) {}
            int Check(FileOp o, const std::string& p) override {
                if (c.Screen().DumpText().find("CLOSING") != std::string::npos) f.armed = true;
                return f.Check(o, p);
            }
        } arm(fault, b.keys);
        b.m.data.SetFaults(&arm);
        const auto r = b.Run();
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(b.m.console.Screen().RowText(1).substr(0, 15), "DOS ERROR # 61 ");
        // The failed save must leave the old year byte for byte, since the new content goes to a
        // temporary file until the rename.
        EXPECT_EQ(b.m.dir.Read("LOG1988.LGG").value(), fixture);
        EXPECT_EQ(b.m.dir.Read("CENTURY.LGG").value(), "");
        // The full list also shows that the temporary file is removed after a failure, whichever
        // step it was.
        EXPECT_EQ(b.m.dir.List(), (std::vector<std::string>{"CENTURY.LGG", "LOG1988.LGG", "LOGTITLE.LGG"}));
    }
}

// A save syncs the new year file before it is renamed over the old one, and
// the folder after the rename, so a crash leaves the old log or the new one.
TEST(AirbookYear, ASaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(1));
    b.keys.Type("1988\r").Type("X").Press(ch::Esc);
    file_calls::log.clear();
    // Switched on after the fixture is written and off right after the run, so the log holds the
    // program's own calls.
    file_calls::recording = true;
    const auto r = b.Run();
    file_calls::recording = false;
    ASSERT_TRUE(r.ended);
    // The links under /proc give the resolved path, while a rename may use the path as it was
    // spelled. Both forms are needed to cut the folder off below.
    char* real = ::realpath(b.m.dir.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string folder = real;
    std::free(real);
    // The calls that concern the year file, with the folder's path cut off.
    std::vector<std::string> calls;
    for (std::string call : file_calls::log) {
        // Replaces the folder wherever it occurs, as a rename names it twice.
        for (const std::string& dir : {folder, b.m.dir.Path()})
            for (std::size_t at; (at = call.find(dir)) != std::string::npos;) call.replace(at, dir.size(), "DIR");
        if (call.find("LOG1988.LGG.tmp-") != std::string::npos) {
            // The six characters at the end of the temporary name differ from run to run, so they
            // are replaced by a fixed X.
            call = std::regex_replace(call, std::regex("tmp-[A-Za-z0-9]{6}"), "tmp-X");
            calls.push_back(call);
        } else if (call == "fsync DIR" && !calls.empty() && calls.back().rfind("rename", 0) == 0) {
            calls.push_back(call);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync DIR/.LOG1988.LGG.tmp-X",
                                               "rename DIR/.LOG1988.LGG.tmp-X DIR/LOG1988.LGG", "fsync DIR"}));
}

TEST(AirbookYear, AHangUpSavesTheTypingAndStartsNothing) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(1));
    b.keys.Type("1988\r").Type("12").HangUp();
    const auto r = b.Run();
    ASSERT_TRUE(r.ended);
    // The shell's convention for an end by signal: 128 plus the number, which is 1 for a hang-up.
    EXPECT_EQ(r.status, 128 + 1);
    EXPECT_TRUE(r.startProgram.empty());
    // The typed 12 replaces the month of 07/20, and the bar and day stay, so 12/20 in the file
    // proves that the typing was saved.
    EXPECT_EQ(b.m.dir.Read("LOG1988.LGG").value().substr(86, 5), "12/20");
}

// A fault of the program's own (an exception from anywhere; here the file
// layer throws at the first spool file of a print job) ends the run, but
// what was typed is saved first, as Esc would save it.
TEST(AirbookYear, AnInternalErrorSavesTheTyping) {
    Book b;
    b.m.dir.Write("LOG1988.LGG", FixtureYear(1));
    struct Throws : FileFaults {
        // Throws instead of returning an error number, so the failure comes as an exception and
        // not as an ordinary file error. The year file's path does not match, so the save can
        // still go through.
        int Check(FileOp, const std::string& path) override {
            if (path.find("HOURS") != std::string::npos) throw std::runtime_error("out of memory");
            return 0;
        }
    } faults;
    b.m.data.SetFaults(&faults);
    // F2 starts the print job, and the Enter keys answer its questions until the first spool file
    // is opened.
    b.keys.Type("1988\r").Type("12").Extended(scan::F2).Type("\r\r\r\r\r");
    // Saving must not swallow the exception: it still has to reach the caller.
    EXPECT_THROW(b.Run(), std::runtime_error);
    // faults is destroyed before b, so it is taken off the file layer first.
    b.m.data.SetFaults(nullptr);
    EXPECT_EQ(b.m.dir.Read("LOG1988.LGG").value().substr(86, 5), "12/20");
}

// Random keys from the whole table never damage the shape of a line.
TEST(AirbookEdit, RandomKeysKeepEveryLineWhole) {
    // clang-format off
    const std::vector<Key> table = {
        Key::Extended(scan::Right), Key::Extended(scan::Left),     Key::Extended(scan::Up),
        Key::Extended(scan::Down),  Key::Extended(scan::Home),     Key::Extended(scan::End),
        Key::Extended(scan::PgDn),  Key::Extended(scan::PgUp),     Key::Extended(scan::Ins),
        Key::Extended(scan::AltF1), Key::Extended(scan::CtrlHome), Key::Extended(scan::CtrlRight),
        Key::Extended(scan::CtrlLeft), Key::Extended(scan::ShiftTab), Key::Extended(scan::Del),
        Key::Char(ch::Enter),       Key::Char(ch::Backspace),      Key::Char(ch::Tab),
        Key::Char('.'),             Key::Char(','),                Key::Char(200),
        Key::Char(7),               Key::Char(ch::Right),          Key::Char(ch::Down),
        Key::Extended(scan::F3),    Key::Extended(scan::F2),       Key::Char('X'),
        Key::Char('Z'),
    };
    // clang-format on
    const std::string blank = MakeBlankLine();
    // Fixed seeds give the same keys on each run, so a failure can be repeated.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::ScriptedMachine m;
        m.InstallDefaultTitles();
        m.dir.Write("LOG1988.LGG", FixtureYear(1));
        m.console.Type("1988\r");
        std::mt19937 rng(seed);
        for (int i = 0; i < 3000; ++i) {
            // The table holds 28 keys, so 28 picks of 44 take one of them and the other 16 give a
            // printable character from 32 to 126.
            const auto pick = static_cast<std::size_t>(rng() % 44);
            if (pick < table.size()) {
                m.console.Press(table[pick]);
            } else {
                m.console.Press(static_cast<std::uint8_t>(32 + rng() % 95));
            }
        }
        // StartAirbook and KeyLoop are called directly, so the lines in memory can still be
        // examined after the keys run out.
        Airbook ab(m.machine);
        try {
            StartAirbook(ab);
            KeyLoop(ab);
        } catch (const ScriptExhausted&) {
        }
        for (int n = 1; n <= 300; ++n) {
            const std::string& line = ab.Line(n);
            ASSERT_EQ(line.size(), 157u) << n;
            for (std::size_t i = 0; i < line.size(); ++i) {
                // 0xB3 is the bar between columns in CP437. Points count as fixed from index 58
                // on, where the numeric columns begin; before that a text column may hold any
                // character.
                const bool fixed = static_cast<unsigned char>(blank[i]) == 0xB3 || (i >= 58 && blank[i] == '.');
                if (fixed) {
                    ASSERT_EQ(line[i], blank[i]) << "line " << n << " position " << i + 1;
                }
            }
        }
        EXPECT_EQ(ab.Line(301), MakeEndMarkerLine());
        // Every change of the screen, dialogs and erasing included, was one
        // a terminal backend would draw.
        EXPECT_EQ(m.console.UnseenChanges(), 0) << seed;
    }
}

}  // namespace
}  // namespace air
