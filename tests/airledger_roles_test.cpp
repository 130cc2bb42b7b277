// Column roles: what the titles suggest, what a roles file says (from a
// year on), the lists and REMARKS words, and the roles command that shows
// them and writes a starting file.
#include <gtest/gtest.h>

#include <bitset>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "airledger/cli/command_line.h"
#include "airledger/log/flight.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"
#include "column_layout.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"
#include "year_record.h"

namespace air::ledger {
namespace {

// Binary mode hands over the bytes of the shipped titles file unchanged, line ends included. A
// file that cannot be opened gives an empty string here, so the trouble shows only later, in the
// expectations of the tests that use it.
std::string DefaultTitlesFile() {
    std::ifstream in(std::string(AIR_SOURCE_DIR) + "/data/LOGTITLE.LGG", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Blanks the whole set before filling in the given columns, so a column a test does not name has
// an empty title and no default title can lend it a role by accident.
TitleSet TitlesWith(std::initializer_list<std::pair<int, std::string>> titles) {
    TitleSet t;
    for (auto& title : t.titles) title = FitTitle("");
    for (const auto& [c, text] : titles) t.Title(c) = FitTitle(text);
    return t;
}

// An entry line with text fields and numbers set by column.
std::string Line(std::initializer_list<std::pair<int, std::string>> cells) {
    std::string line = MakeBlankLine();
    for (const auto& [c, text] : cells) {
        const ColumnInfo& info = BuildColumnLayout()[c];
        std::string cell = text;
        // Text is padded with blanks or cut to the column's width, and info.start counts from 1,
        // so one is taken off for the string index. Putting in exactly as many characters as are
        // taken out keeps the cells behind it in their places.
        cell.resize(static_cast<std::size_t>(info.width), ' ');
        line.replace(static_cast<std::size_t>(info.start - 1), cell.size(), cell);
    }
    return line;
}

// What the roles say of the line in a year, as the reader of the year
// files works it out.
Flight FlightOf(const LogRoles& roles, const std::string& line, int year) {
    // The year goes in twice, as the flight's own and as the key for the roles in force. The two
    // must agree, or column 14, helicopter until 1994 and gyroplane from 1995, would be read with
    // the meaning of another year.
    return FlightOfRecord(RecordFromEntryLine(line), year, 1, &roles, RolesOfYear(roles, year));
}

TEST(LedgerRoles, TheDefaultTitlesAreAllRecognised) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", DefaultTitlesFile());
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"roles"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // Only the part before the first blank line is compared, so what the command prints below the
    // table can change without breaking this test.
    EXPECT_EQ(r.out.substr(0, r.out.find("\n\n")),
              "Column roles in 1989 (no LOGROLES.TXT: every role is inferred from the titles):\n"
              "   7  LDG    landings             inferred from the title\n"
              "   8  NTLDG  night-landings       inferred from the title\n"
              "   9  APPR   approaches           inferred from the title\n"
              "  10  SEL    airplane-sel         inferred from the title\n"
              "  11  MEL    airplane-mel         inferred from the title\n"
              "  12  SES    airplane-ses         inferred from the title\n"
              "  13  MES    airplane-mes         inferred from the title\n"
              "  14  HELO   helicopter           inferred from the title\n"
              "  15  GLIDER glider               inferred from the title\n"
              "  16  TURBIN turbine              inferred from the title\n"
              "  17  SIM    simulator            inferred from the title\n"
              "  18  DAY    day                  inferred from the title\n"
              "  19  NIGHT  night                inferred from the title\n"
              "  20  IFR    actual-instrument    inferred from the title\n"
              "  21  HOOD   simulated-instrument inferred from the title\n"
              "  22  XC     cross-country        inferred from the title\n"
              "  23  PIC    pic                  inferred from the title\n"
              "  24  SIC    sic                  inferred from the title\n"
              "  25  DUAL   dual-received        inferred from the title\n"
              "  26  CFI    instructor           inferred from the title\n"
              "  27  TT     total                inferred from the title\n"
              "  28  FUEL   fuel                 inferred from the title\n"
              "  29  MISC   cost                 inferred from the title\n"
              "  30  RENTAL cost                 inferred from the title");
}

// A title is a guide only when its role fits what the column holds: "LDG" suggests nothing in
// column 10, where hours stand, and "PIC" nothing in column 7, which holds a count. nullopt means
// no guess, which differs from Role::None, a role that a file can state outright.
TEST(LedgerRoles, TitlesOtherPilotsUse) {
    // clang-format off
    struct Case {
        int column;
        std::string title;
        std::optional<Role> role;
    } const cases[] = {
        {7, "Ldgs", Role::Landings},           {8, "NT LDG", Role::NightLandings},
        {9, "App's", Role::Approaches},        {9, "HOLD", Role::Holds},
        {10, "ASEL", Role::AirplaneSel},       {11, "Multi", Role::AirplaneMel},
        {14, "R-H", Role::Helicopter},         {17, "PCATD", Role::Simulator},
        {20, "Act.", Role::ActualInstrument},  {21, "Sim In", Role::SimulatedInstrument},
        {22, "X-C", Role::CrossCountry},       {25, "Dual", Role::DualReceived},
        {26, "CFI", Role::Instructor},         {19, "nite", Role::Night},
        {27, "HOURS", Role::Total},            // the total-time column whatever its title
        {28, "Gas", Role::Fuel},               {30, "OIL", Role::Cost},  // money columns hold money
        {10, "LDG", std::nullopt},             // a count title over an hours column is no guide
        {7, "PIC", std::nullopt},              // nor an hours title over a count column
        {12, "WX", std::nullopt},              {7, "", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.title);
        EXPECT_EQ(InferRole(c.column, c.title), c.role);
    }
}

TEST(LedgerRoles, ARetitledColumnHasEachMeaningFromItsYear) {
    // Column 12 stays blank so that there is nothing to infer from, and 27 gets a title but no
    // line in the roles text. The cases thus reach File, Inferred and Unrecognised.
    const TitleSet titles = TitlesWith({{14, "GYRO"}, {27, "TT"}, {10, "SEL"}});
    // A line with no year holds from the start; one with "from" takes over in that very year and
    // lasts until the next. Column 10 is airplane-sel to 2000, none in 2001 and 2002, and
    // airplane-sel again from 2003. The comments and the one CR LF line end must not disturb the
    // parsing.
    const LogRoles roles = ParseRoles(
        "# column 14 was helicopter hours until 1994\n"
        "column 14 helicopter\n"
        "column 14 gyroplane from 1995   # retitled GYRO\n"
        "column 10 airplane-sel\r\n"
        "column 10 none from 2001\n"
        "column 10 airplane-sel from 2003\n",
        titles);
    // clang-format off
    struct Case {
        int column, year;
        Role role;
        RoleSource source;
    } const cases[] = {
        {14, 1988, Role::Helicopter, RoleSource::File},  {14, 1994, Role::Helicopter, RoleSource::File},
        {14, 1995, Role::Gyroplane, RoleSource::File},   {14, 2026, Role::Gyroplane, RoleSource::File},
        {10, 2000, Role::AirplaneSel, RoleSource::File}, {10, 2001, Role::None, RoleSource::File},
        {10, 2002, Role::None, RoleSource::File},        {10, 2003, Role::AirplaneSel, RoleSource::File},
        {27, 1995, Role::Total, RoleSource::Inferred},   {12, 1995, Role::None, RoleSource::Unrecognised},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " in " + std::to_string(c.year));
        // Role and source are checked apart because None comes about in two ways: column 10 in
        // 2001 is None by the file, column 12 in 1995 because its title says nothing.
        EXPECT_EQ(roles.RoleOf(c.column, c.year), c.role);
        EXPECT_EQ(roles.SourceOf(c.column, c.year), c.source);
    }
    // The same line of 1.2 hours in column 14 is helicopter time in 1994 and
    // gyroplane time in 1995.
    const std::string line = Line({{14, "1.2"}, {27, " 1.2"}});
    EXPECT_EQ(FlightOf(roles, line, 1994).aircraftClass, Role::Helicopter);
    EXPECT_EQ(FlightOf(roles, line, 1995).aircraftClass, Role::Gyroplane);
    EXPECT_DOUBLE_EQ(FlightOf(roles, line, 1995).Hours(Role::Gyroplane), 1.2);
    // In 1994 the 1.2 hours of column 14 go to the helicopter role, so asking for gyroplane hours
    // must give 0 and not the bare value of the cell.
    EXPECT_EQ(FlightOf(roles, line, 1994).Hours(Role::Gyroplane), 0);

    const std::string report = RolesReport(roles, titles, 1994);
    EXPECT_NE(report.find("  14  GYRO   helicopter           roles file (helicopter at first, gyroplane from 1995)\n"),
              std::string::npos)
        << report;
}

TEST(LedgerRoles, ListsEventsDatesAndRules) {
    const TitleSet titles = TitlesWith({{7, "LDG"}, {10, "SEL"}, {15, "GLIDER"}});
    // Event words in the file replace the built-in ones of that event, and several lines for one
    // event add up: flight-review is found by BFR and by WINGS, but no longer by "FLIGHT REVIEW".
    // Events the file leaves alone, such as proficiency-check, keep their built-in words.
    const LogRoles roles = ParseRoles(
        "list tailwheel PA18* J3 \"C 170\"\n"
        "event flight-review BFR\n"
        "event flight-review WINGS\n"
        "event holding \"HOLD PATTERN\"\n"
        "born 1960-02-29\n"
        "medical 2 2025-11-03\n"
        "medical 3 2020-01-15\n"
        "flight-review 2025-06-01\n"
        "proficiency-check 2026-01-09\n"
        "simulator glider\n"
        "rule \"EASA SEP\" landings 3 90d class airplane-sel\n"
        "rule gliders landings 5 24m category glider\n"
        "rule taildragger landings 3 90d list tailwheel\n",
        titles);
    // Case, blanks and dashes do not matter when models are compared: "PA-18" meets PA18*, and
    // "c170" meets "C 170". A pattern without a star needs the whole model, so J3 takes "J3" but
    // not "J3C".
    struct ModelCase {
        std::string model;
        bool tailwheel;
    } const models[] = {{"PA18-15", true}, {"PA-18  ", true}, {"J3     ", true},  {"J3C    ", false},
                        {"C170   ", true}, {"c170   ", true}, {"C172   ", false}, {"_______", false}};
    for (const ModelCase& m : models) {
        SCOPED_TRACE(m.model);
        EXPECT_EQ(FlightOf(roles, Line({{5, m.model}}), 1989).OnList("tailwheel"), m.tailwheel);
    }
    // No line defines a list named complex; asking for it answers false rather than failing.
    EXPECT_FALSE(FlightOf(roles, Line({{5, "PA18"}}), 1989).OnList("complex"));

    // clang-format off
    struct RemarkCase {
        // A word has to stand alone: BFR is not found in "BFRS", while the comma before HOLD
        // PATTERN does no harm. With holding set to "HOLD PATTERN", a plain "HOLD" is no longer
        // enough.
        std::string remarks;
        Event event;
        bool found;
    } const remarks[] = {
        {"BFR W/ SMITH", Event::FlightReview, true},  {"wings ph 1", Event::FlightReview, true},
        {"BFRS", Event::FlightReview, false},         {"FLIGHT REVIEW", Event::FlightReview, false},  // replaced
        {"2 APP,HOLD PATTERN", Event::Holding, true}, {"HOLD", Event::Holding, false},
        {"IPC KSFO", Event::ProficiencyCheck, true},  {"TRACKING VOR", Event::Tracking, true},
        {"FIRST SOLO!", Event::Solo, true},           {"SOLOIST", Event::Solo, false},
    };
    // clang-format on
    for (const RemarkCase& c : remarks) {
        SCOPED_TRACE(c.remarks);
        EXPECT_EQ(FlightOf(roles, Line({{4, c.remarks}}), 1989).HasEvent(c.event), c.found);
    }
    EXPECT_EQ(roles.born, (Date{1960, 2, 29}));
    // ASSERT and not EXPECT, as element 0 is read next. The class 2 medical is both first in the
    // file and latest by date, so that check does not tell which of the two orders the reader
    // keeps.
    ASSERT_EQ(roles.medicals.size(), 2u);
    EXPECT_EQ(roles.medicals[0].medicalClass, 2);
    EXPECT_EQ(roles.simulatorCategory, Category::Glider);
    ASSERT_EQ(roles.rules.size(), 3u);
    EXPECT_EQ(roles.rules[0].name, "EASA SEP");
    // The number alone would not say what it counts; the flag checked next records that "24m"
    // means calendar months and not days.
    EXPECT_EQ(roles.rules[1].window, 24);
    EXPECT_TRUE(roles.rules[1].calendarMonths);
    EXPECT_EQ(roles.rules[1].categoryFilter, Category::Glider);
    EXPECT_EQ(roles.rules[2].listFilter, "tailwheel");
}

// A REMARKS word is found where it stands between characters that are not
// ASCII letters or digits (a CP437 letter such as 0x82 is no letter), in
// any case, at either end of the field; a word given with punctuation is
// looked for with it turned into a blank. Each event is told apart from
// the others on the same line, and lists from each other on the same model.
TEST(LedgerRoles, RemarksWordsAndModelListsOnOneLine) {
    const TitleSet titles = TitlesWith({{7, "LDG"}, {10, "SEL"}});
    const LogRoles roles = ParseRoles(
        "event holding HOLD\n"
        "event tracking \"#1\"\n"
        "event solo \"FIRST SOLO\"\n"
        "event proficiency-check ipc\n"
        "list complex M20* \"PA-28R\"\n"
        "list high-performance m20j\n",
        titles);
    using Events = std::bitset<EventCount>;
    const auto events = [](std::initializer_list<Event> list) {
        Events e;
        for (Event x : list) e.set(static_cast<std::size_t>(x));
        return e;
    };
    // clang-format off
    struct Case {
        // "#1" is looked for as a blank and a 1, with no letter or digit before the blank. "ARC
        // #1" has another blank ahead of the sign and matches; in "LEG 1" the G stands right
        // before the blank, so it does not. The two blanks of "FIRST  SOLO" likewise miss the
        // single blank of the word.
        std::string remarks;
        Events events;
    } const cases[] = {
        {"HOLD", events({Event::Holding})},
        {"hold,ipc", events({Event::Holding, Event::ProficiencyCheck})},
        {"\x82HOLD\x82", events({Event::Holding})},
        {"HOLDEN IPCS", events({})},
        {"FIRST  SOLO", events({})},
        {"my first solo", events({Event::Solo})},
        {"DME ARC #1", events({Event::Tracking})},
        {"LEG 1", events({})},
        {"__________________", events({})},
        {"IPC HOLD FIRST SOLO", events({Event::Holding, Event::ProficiencyCheck, Event::Solo})},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remarks);
        // The whole set is compared, so an event found by mistake fails the case just as a missed
        // one does.
        EXPECT_EQ(FlightOf(roles, Line({{4, c.remarks}}), 1989).events, c.events);
        EXPECT_EQ(roles.RemarksHold(c.remarks, Event::Holding),
                  c.events.test(static_cast<std::size_t>(Event::Holding)));
    }
    // A model can be on more than one list: M20J meets both M20* and m20j, "m-20k" only the first.
    // PA28 lacks the R of "PA-28R", which has no star, and so is on none.
    struct ModelCase {
        std::string model;
        std::vector<std::string_view> lists;
    } const models[] = {
        {"M20J", {"complex", "high-performance"}},
        {"m-20k", {"complex"}},
        {"PA28R", {"complex"}},
        {"PA28", {}},
        {"_______", {}},
    };
    for (const ModelCase& m : models) {
        SCOPED_TRACE(m.model);
        EXPECT_EQ(FlightOf(roles, Line({{5, m.model}}), 1989).lists, m.lists);
        // Only two lists are defined, so a size of 2 means that the model is on high-performance
        // as well. Adding a third list to the roles text would break this shortcut.
        EXPECT_EQ(roles.ModelOnList("high-performance", m.model), m.lists.size() == 2);
    }
}

TEST(LedgerRoles, LinesTheReaderDoesNotUnderstandAreNamed) {
    const TitleSet titles = TitlesWith({});
    // clang-format off
    struct Case {
        std::string text, message;
    } const cases[] = {
        {"column 31 pic", "LOGROLES.TXT line 1: \"31\" is no numeric column (7 to 30)"},
        {"\ncolumn 10 pilot", "LOGROLES.TXT line 2: \"pilot\" is no role (airledger roles --help lists them)"},
        {"column 10 landings", "LOGROLES.TXT line 1: landings are counts: columns 7 to 9 hold counts"},
        {"column 7 pic", "LOGROLES.TXT line 1: columns 7 to 9 hold counts: landings, night-landings, full-stop-landings, approaches, holds or none"},
        {"column 28 pic", "LOGROLES.TXT line 1: columns 28 to 30 hold money: fuel, cost or none"},
        {"column 10 pic since 1995", "LOGROLES.TXT line 1: write \"column NUMBER ROLE\" or \"column NUMBER ROLE from YEAR\""},
        {"column 10 pic from 95", "LOGROLES.TXT line 1: \"95\" is no year from 1900 to 2099"},
        {"born 1960-13-01", "LOGROLES.TXT line 1: \"1960-13-01\" is no date yyyy-mm-dd"},
        {"medical 4 2020-01-01", "LOGROLES.TXT line 1: write \"medical CLASS yyyy-mm-dd\" with the class 1, 2 or 3"},
        {"event landing LDG", "LOGROLES.TXT line 1: \"landing\" is no event (holding, tracking, flight-review, proficiency-check, solo)"},
        {"list tailwheel \"PA18", "LOGROLES.TXT line 1: a quote is not closed"},
        {"rule x landings 3 90 class airplane-sel", "LOGROLES.TXT line 1: \"90\" is no window: write 90d for 90 days or 6m for 6 calendar months"},
        {"rule x airplane-sel 3 90d", "LOGROLES.TXT line 1: \"airplane-sel\" is no role to count"},
        {"rule x landings 3 90d list taildraggers", "LOGROLES.TXT: rule x names the list \"taildraggers\", which no list line defines"},
        {"colum 10 pic", "LOGROLES.TXT line 1: \"colum\" is no keyword of the roles file"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ADD_FAILURE notes a text that was accepted and lets the loop go on, where FAIL would
        // leave the test at the first one.
        try {
            ParseRoles(c.text, titles);
            ADD_FAILURE() << "accepted";
        } catch (const LedgerError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(LedgerRoles, TheStartingFileIsWrittenOnceAndReadsBackTheSame) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", DefaultTitlesFile());
    // Taken while there is no roles file, this report is the yardstick for the one after writing.
    // Both runs must ask for the same year, or their headings and roles could not be compared.
    const test::LedgerOutcome before = test::RunLedgerOn(dir, {"roles", "--year", "1995"});
    ASSERT_EQ(before.status, ExitOk) << before.err;

    const test::LedgerOutcome wrote = test::RunLedgerOn(dir, {"roles", "--write"});
    ASSERT_EQ(wrote.status, ExitOk) << wrote.err;
    EXPECT_EQ(wrote.out, "Wrote " + dir.File("LOGROLES.TXT") + ": the roles now in force, to be edited.\n");
    const std::string file = dir.Read("LOGROLES.TXT").value_or("");
    EXPECT_NE(file.find("column 8 night-landings             # NTLDG\n"), std::string::npos) << file;

    // Read back, every role is the same and now comes from the file.
    const test::LedgerOutcome after = test::RunLedgerOn(dir, {"roles", "--year", "1995"});
    ASSERT_EQ(after.status, ExitOk) << after.err;
    // Turns the earlier report into the one expected now: the roles stay, only their source
    // changes. The phrase is 23 characters long, and the loop ends because "roles file" does not
    // contain it. The heading is altered too, since it says "inferred from the titles", but the
    // next step replaces that whole line.
    std::string expected = before.out;
    for (std::size_t at; (at = expected.find("inferred from the title")) != std::string::npos;)
        expected.replace(at, 23, "roles file");
    expected.replace(0, expected.find('\n'),
                     "Column roles in 1995 (from LOGROLES.TXT; a column it does not name has the role its title "
                     "suggests):");
    EXPECT_EQ(after.out, expected);

    // A second --write keeps the pilot's file.
    dir.Write("LOGROLES.TXT", "column 16 none\n");
    // The text put in place differs from what the first --write produced, so overwriting it would
    // show when the file is read back.
    const test::LedgerOutcome again = test::RunLedgerOn(dir, {"roles", "--write"});
    EXPECT_EQ(again.status, ExitFailed);
    EXPECT_EQ(again.err, "airledger: " + dir.File("LOGROLES.TXT") +
                             " already exists; it is kept as it is (airledger roles shows what it says)\n");
    EXPECT_EQ(dir.Read("LOGROLES.TXT"), "column 16 none\n");

    // A file in error stops the command with its line.
    dir.Write("LOGROLES.TXT", "column 16 none\ncolumn 16 jet\n");
    const test::LedgerOutcome bad = test::RunLedgerOn(dir, {"roles"});
    EXPECT_EQ(bad.status, ExitFailed);
    EXPECT_EQ(bad.err, "airledger: LOGROLES.TXT line 2: \"jet\" is no role (airledger roles --help lists them)\n");
}

// The descriptors this process has open.
std::ptrdiff_t OpenDescriptors() {
    // Linux lists the open descriptors of a process in this directory. Reading it takes a
    // descriptor as well, but that adds the same one to both counts, so they can still be
    // compared.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

// A step of writing the starting file that fails (the disk, a flush that
// reports an error) leaves no roles file, no temporary file and no open
// descriptor, and says which file could not be written.
TEST(LedgerRoles, AStartingFileThatCannotBeWrittenLeavesNothing) {
    struct FailStep : FileFaults {
        FileOp op;
        explicit FailStep(FileOp o) : op(o) {}
        int Check(FileOp o, const std::string& path) override {
            // The name is looked for anywhere in the path, so a temporary file whose name contains
            // it is hit as well, while steps on other files go through. A result of 0 lets the
            // step go ahead; EIO makes it fail with that error.
            return o == op && path.find(RolesFileName) != std::string::npos ? EIO : 0;
        }
    };
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Close, FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        test::TempDir dir;
        dir.Write("LOGTITLE.LGG", DefaultTitlesFile());
        const std::vector<std::string> before = dir.List();
        // Counted before the folder is opened, so a descriptor that LedgerFolder opens and does
        // not give back shows as a difference at the end.
        const std::ptrdiff_t descriptors = OpenDescriptors();
        {
            // The folder lives in an inner block so that its destructor has run before the
            // descriptors are counted again. The titles are read before the faults are set, so
            // only the writing is disturbed.
            LedgerFolder folder(dir.Path());
            const TitleSet titles = folder.Titles();
            FailStep fault(op);
            folder.Dir().SetFaults(&fault);
            try {
                WriteStartingRolesFile(folder, InferRoles(titles), titles);
                ADD_FAILURE() << "written";
            } catch (const LedgerError& e) {
                EXPECT_EQ(std::string(e.what()), "cannot write " + dir.File("LOGROLES.TXT") + ": Input/output error");
            }
            // fault is declared after folder and so destroyed before it; taking the pointer back
            // keeps the folder from holding the address of a dead object.
            folder.Dir().SetFaults(nullptr);
        }
        EXPECT_EQ(dir.List(), before);
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

}  // namespace
}  // namespace air::ledger

namespace air::ledger {
namespace {

// What the starting file writes reads back as the same roles, also names
// and models with blanks and a count with a fraction.
TEST(LedgerRoles, TheStartingFileKeepsQuotedWordsAndFractions) {
    const TitleSet titles = TitlesWith({{14, "SEL"}});
    // Gathers what a writer could lose: a list name and a pattern with blanks, a word with a #
    // that also starts comments, a count below one, and a column whose first role comes only from
    // its title, with the change of 1990 in the text.
    const LogRoles roles = ParseRoles(
        "list \"my taildraggers\" \"C 170\" PA18*\n"
        "event solo \"FIRST SOLO\" \"#1\"\n"
        "rule \"tw hours\" pic 0.5 30d list \"my taildraggers\"\n"
        "column 14 glider from 1990\n",
        titles);
    const std::string starting = StartingRolesFile(roles, titles);
    const LogRoles back = ParseRoles(starting, titles);
    // at() throws if the quoted list name did not survive. The patterns must come back as typed,
    // with the blank in "C 170" that comparing models ignores.
    EXPECT_EQ(back.Lists().at("my taildraggers"), (std::vector<std::string>{"C 170", "PA18*"})) << starting;
    EXPECT_EQ(back.EventWords(Event::Solo), (std::vector<std::string>{"FIRST SOLO", "#1"}));
    ASSERT_EQ(back.rules.size(), 1u);
    EXPECT_EQ(back.rules[0].name, "tw hours");
    EXPECT_EQ(back.rules[0].count, 0.5);
    EXPECT_EQ(back.rules[0].listFilter, "my taildraggers");
    // Checks both sides of the change: 1989 still has what the title SEL suggests, 1990 has the
    // role the text gave.
    EXPECT_EQ(back.RoleOf(14, 1989), Role::AirplaneSel);
    EXPECT_EQ(back.RoleOf(14, 1990), Role::Glider);
    // Writing what was read back must give the same text again, which also covers details the
    // single checks do not name.
    EXPECT_EQ(StartingRolesFile(back, titles), starting);
}

}  // namespace
}  // namespace air::ledger
