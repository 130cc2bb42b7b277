// End-to-end runs of the titles program on the scripted machine: the first
// run of a new pilot, leaving at once, typed totals and titles, the printed
// page as one byte stream, a printer that is not ready, file failures and a
// terminal that goes away while the screen is being edited.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "airtitle/airtitle.h"
#include "mbf.h"
#include "support/airtitle_support.h"

namespace air::test {
namespace {

std::string B(unsigned byte) { return std::string(1, static_cast<char>(byte)); }

std::string Fitted(const std::string& title) {
    std::string t = title.substr(0, 6);
    t.resize(6, ' ');
    return t;
}

std::vector<std::string> FittedDefaults() {
    std::vector<std::string> out;
    for (const auto& t : DefaultTitles()) out.push_back(Fitted(t));
    return out;
}

// The page as the printer must receive it, written out from its layout.
// `rows` are the 24 column lines after the column number: title, two
// blanks, the value field.
std::string ExpectedPage(const std::string& date, const std::string& name20, const std::string& id20,
                         const std::vector<std::string>& rows) {
    std::string p = B(0x9B) + "@";
    p += B(0x8E) + "PREVIOUS YEARS ACCUMULATED TOTALS \r\n";
    p += "\r\n";
    p += std::string(25, ' ') + B(0x8E) + date + "\r\n";
    p += "\r\n";
    p += " TALLYWINGS AIRLEDGER " + B(0x94) + B(0x0F) + "Copyright (C) AirLedger developers" + B(0x92) + "\r\n";
    p += "\r\n";
    p += B(0x8E) + name20 + B(0x94) + "   " + id20 + "\r\n";
    p += "\r\n";
    const char* numbers[] = {" 7", " 8", " 9", "10", "11", "12", "13", "14", "15", "16", "17", "18",
                             "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30"};
    for (std::size_t i = 0; i < 24; ++i) p += std::string(numbers[i]) + ".- " + rows[i] + "\r\n";
    p += B(0x8C);
    return p;
}

// The column lines of an untouched first-use screen.
std::vector<std::string> ZeroRows() {
    std::vector<std::string> rows;
    const auto titles = FittedDefaults();
    for (std::size_t i = 0; i < 24; ++i) {
        const bool hours = i >= 3 && i <= 20;
        rows.push_back(titles[i] + "  " + (hours ? "    0.0" : "      0"));
    }
    return rows;
}

constexpr const char* FirstUseScreen = R"( 7.- LDG   │      0 number of
 8.- NTLDG │      0
 9.- APPR  │      0
10.- SEL   │    0.0 hrs
11.- MEL   │    0.0
12.- SES   │    0.0   ╔═════════════════════════NOTES════════════════════════╗
13.- MES   │    0.0   ║ *Name: Jane Q. Pilot                                 ║
14.- HELO  │    0.0   ║ *ID #: CFI 123456, Tel 555                           ║
15.- GLIDER│    0.0   ║ *MOVE CURSOR ◄↨►...change Titles & Hours as desired! ║
16.- TURBIN│    0.0   ║ *[End] / [Esc] = Process.                            ║
17.- SIM   │    0.0   ║ *Titles will apply to all years.                     ║
18.- DAY   │    0.0   ║ *TT's will be added to recorded times.               ║
19.- NIGHT │    0.0   ║ *All entries must be plus (+)                        ║
20.- IFR   │    0.0   ║ *Titles & TT's may be changed at your option.        ║
21.- HOOD  │    0.0   ║    Insert diskette in A: or B:                       ║
22.- XC    │    0.0   ║    d:/>TITLE[Enter]....to return to this procedure.  ║
23.- PIC   │    0.0   ║    The Hard disc is automatically up-dated.          ║
24.- SIC   │    0.0   ║ *Insert Previous Yrs Accumulated Total Hours (TT's)  ║
25.- DUAL  │    0.0   ║    which will  not  be itemized (recorded) in log.   ║
26.- CFI   │    0.0   ║ *FUEL, MISC & MAINT/RENTAL dedicated to Expense $    ║
27.- TT    │    0.0   ╚══════════════════════════════════════════════════════╝
28.- FUEL  │      0 dollars
29.- MISC  │      0
30.- RENTAL│      0)";

// Colours: '.' 7 on 0, 'H' 0 on 7, 'P' 15 on 1, 'R' 7 on 4.
std::string FirstUseColors() {
    const std::string row = ".....HHHHHHHHHHHHHH.";
    const std::string blank(80, '.');
    const std::string inside = row + "..R" + std::string(53, 'P') + "RR..";
    const std::string edge = row + "..R" + std::string(55, 'R') + "..";
    std::string out;
    auto add = [&](const std::string& s) { out += s + std::string(80 - s.size(), '.') + "\n"; };
    add(row + "PPPPPPPPP");
    add(row);
    add(row);
    add(row + "PPP");
    add(row);
    add(row + "..RRRRRRRRRRRRRRRRRRRRRRRRRRPPPPPRRRRRRRRRRRRRRRRRRRRRRRRR..");
    for (int i = 0; i < 14; ++i) add(inside);
    add(edge);
    add(row + "PPPPPPP");
    add(row);
    add(row);
    out += blank + "\n";
    return out;
}

std::string Trimmed(const std::string& dump) {
    std::string out, line;
    for (char c : dump) {
        if (c != '\n') {
            line += c;
            continue;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
        line.clear();
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The first run of a new pilot: the two questions, the screen, and leaving
// at once writes the titles, a zero record 1 and the page.
TEST(AirtitleRun, FirstUseAsksNameAndWritesZeroRecord) {
    CaptureMachine cm;
    auto& m = cm.m;
    m.InstallDefaultTitles();
    m.system.today = "03-15-1992";
    m.console.Snapshot("name").Type("Jane Q. Pilot\r").Snapshot("id").Type("CFI 123456, Tel 555\r");
    m.console.Snapshot("screen").Extended(scan::End);
    const RunResult r = m.Run(RunAirtitle);

    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.startProgram, "");
    EXPECT_TRUE(m.console.ScriptDone());
    auto padded = [](std::string s) { return s + std::string(80 - s.size(), ' ') + "\n"; };
    EXPECT_EQ(m.console.ShotNamed("name").text.substr(0, 81), padded("Your name:? "));
    EXPECT_EQ(m.console.ShotNamed("id").text.substr(0, 2 * 81),
              padded("Your name:? Jane Q. Pilot") + padded("Cert / SS# / tel# / etc.? "));
    EXPECT_EQ(Trimmed(m.console.ShotNamed("screen").text), FirstUseScreen);
    EXPECT_EQ(m.console.ShotNamed("screen").colors, FirstUseColors());
    // The last screen stays readable on the terminal after the program.
    EXPECT_EQ(m.console.Farewell(), FirstUseScreen);

    EXPECT_EQ(m.dir.Read("LOGTITLE.LGG"), TitleFile("Jane Q. Pilot", "CFI 123456, Tel 555", FittedDefaults()));
    EXPECT_EQ(m.dir.Read("CENTURY.LGG"), std::string(116, '\0'));
    EXPECT_EQ(cm.printed->bytes, ExpectedPage("03-15-1992", "Jane Q. Pilot", "CFI 123456, Tel 555", ZeroRows()));

    // The frame opens with 14 tones, the editor clicks once on entry, and
    // the process sweep runs from 4100 Hz down to 100 Hz.
    std::vector<ToneEvent> tones(14, ToneEvent{2000, 1});
    tones.push_back({1000, 0.051});
    for (int hz = 4100; hz >= 100; hz -= 200) tones.push_back({static_cast<double>(hz), 0.1});
    EXPECT_EQ(m.console.Tones(), tones);
    EXPECT_FALSE(m.dir.Exists("LPT1"));
    EXPECT_EQ(m.dir.List(), (std::vector<std::string>{"CENTURY.LGG", "LOGTITLE.LGG"}));
}

// Leaving at once stores what the screen shows: titles of six characters
// without leading blanks, whole counts and dollars, hours to one tenth; the
// records of the logged years are not touched.
TEST(AirtitleRun, EndAtOnceRewritesWhatIsShown) {
    CaptureMachine cm;
    auto& m = cm.m;
    auto titles = DefaultTitles();
    titles[8] = "GLIDERS";  // column 15: seven letters
    titles[20] = "  TT  ";  // column 27: leading blanks
    titles[21] = "FUEL";    // no padding in the file
    m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", titles) + "\x1a");

    ColumnTotals old{};
    old[7] = 12.7;
    old[10] = 1234.5;
    old[11] = 0.1;
    old[27] = 99999.9;
    old[28] = 99.99;
    old[29] = 1200.5;
    old[31] = 5;
    ColumnTotals year1901{};
    year1901[12] = 3.5;
    const std::string record2 = BuildCenturyRecord(year1901, 0);
    m.dir.Write("CENTURY.LGG", BuildCenturyRecord(old, old[31]) + record2);
    m.console.Press(ch::Esc);
    const RunResult r = m.Run(RunAirtitle);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);

    // Row r as CP437 bytes: number, title, separator, value field.
    auto shown = [&](int row) { return m.console.Screen().RowBytes(row).substr(0, 19); };
    const std::string bar = "\xB3";
    EXPECT_EQ(shown(1), " 7.- LDG   " + bar + "     12");
    EXPECT_EQ(shown(4), "10.- SEL   " + bar + " 1234.5");
    EXPECT_EQ(shown(5), "11.- MEL   " + bar + "    0.1");
    EXPECT_EQ(shown(9), "15.- GLIDER" + bar + "    0.0");
    EXPECT_EQ(shown(21), "27.- TT    " + bar + "99999.9");
    EXPECT_EQ(shown(22), "28.- FUEL  " + bar + "     99");
    EXPECT_EQ(shown(23), "29.- MISC  " + bar + "   1200");

    auto expectedTitles = FittedDefaults();
    expectedTitles[8] = "GLIDER";
    expectedTitles[20] = "TT    ";
    EXPECT_EQ(m.dir.Read("LOGTITLE.LGG"), TitleFile("Pat Flyer", "ATP 42", expectedTitles));

    ColumnTotals stored{};
    stored[7] = 12;
    stored[10] = 1234.5;
    stored[11] = 0.1;
    stored[27] = 99999.9;
    stored[28] = 99;
    stored[29] = 1200;
    const std::string content = m.dir.Read("CENTURY.LGG").value_or("");
    ASSERT_EQ(content.size(), 232u);
    EXPECT_EQ(content.substr(0, 116), BuildCenturyRecord(stored, 1299));
    EXPECT_EQ(content.substr(116), record2);
    // Reading the record back gives the values the screen showed.
    const ColumnTotals back = ReadRecord1(m.dir);
    EXPECT_EQ(back[10], 1234.5);
    EXPECT_EQ(back[31], 1299);
}

// Values of a converted or hand-made CENTURY.LGG that the fields cannot
// show whole: tenths that round to ten are carried (2.96 shows and stores
// 3.0, not 2.1), and a value wider than its field is kept as stored unless
// the pilot types over that field.
TEST(AirtitleRun, ValuesWiderThanTheirFieldAreKeptUnlessEdited) {
    CaptureMachine cm;
    auto& m = cm.m;
    m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", DefaultTitles()));
    ColumnTotals old{};
    old[10] = 123456.5;  // edited below
    old[11] = 2.96;
    old[12] = 123456.5;
    old[30] = 12345678;
    m.dir.Write("CENTURY.LGG", BuildCenturyRecord(old, old[30]));
    m.console.Extended(scan::Down).Extended(scan::Down).Extended(scan::Down).Press(ch::Tab).Type("   77.7");
    m.console.Extended(scan::End);
    ASSERT_TRUE(m.Run(RunAirtitle).ended);

    auto shown = [&](int row) { return m.console.Screen().RowBytes(row).substr(12, 7); };
    EXPECT_EQ(shown(4), "   77.7");
    EXPECT_EQ(shown(5), "    3.0");
    EXPECT_EQ(shown(6), "23456.5");
    EXPECT_EQ(shown(24), "2345678");
    const ColumnTotals stored = ReadRecord1(m.dir);
    EXPECT_EQ(stored[10], static_cast<double>(77.7f));
    EXPECT_EQ(stored[11], 3);
    EXPECT_EQ(stored[12], 123456.5);
    EXPECT_EQ(stored[30], 12345678);
    EXPECT_EQ(stored[31], 12345678);
}

// The three dollar fields typed as 1200, 300 and 4500 store the cost total
// 6000; typing the last value cell of row 24 wraps to the top with the wrap
// tone.
TEST(AirtitleRun, DollarFieldsStoreTheirCostTotal) {
    CaptureMachine cm;
    auto& m = cm.m;
    m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", DefaultTitles()));
    Repeat(m.console, scan::Down, 21);
    m.console.Press(ch::Tab).Type("   1200");  // row 22, ends on row 23's first title cell
    m.console.Press(ch::Tab).Type("    300");
    m.console.Press(ch::Tab).Type("   4500");  // the last cell of row 24 wraps
    m.console.Extended(scan::End);
    const RunResult r = m.Run(RunAirtitle);
    ASSERT_TRUE(r.ended);

    EXPECT_EQ(m.console.Screen().Row(), 1);
    EXPECT_EQ(m.console.Screen().Col(), 6);
    const auto& tones = m.console.Tones();
    ASSERT_GE(tones.size(), 22u);
    EXPECT_EQ(tones[tones.size() - 22], (ToneEvent{150, 0.5}));  // just before the sweep
    EXPECT_EQ(m.console.CountTones(150), 1);

    const std::string content = m.dir.Read("CENTURY.LGG").value_or("");
    ASSERT_EQ(content.size(), 116u);
    const std::string costs = content.substr(84);
    EXPECT_EQ(costs, std::string("\0\0\0\0\0\0\x16\x8b", 8)            // 1200
                         + std::string("\0\0\0\0\0\0\x16\x89", 8)      // 300
                         + std::string("\0\0\0\0\0\xa0\x0c\x8d", 8)    // 4500
                         + std::string("\0\0\0\0\0\x80\x3b\x8d", 8));  // 6000
    EXPECT_EQ(ReadRecord1(m.dir)[31], 6000);
}

// A run that changes titles and values: the page prints the fields as they
// stood on the screen, while the record keeps their leading numbers (or 0);
// a name and identification longer than 20 characters are cut on the page.
TEST(AirtitleRun, EditedFieldsPrintAsTypedAndStoreTheirNumbers) {
    CaptureMachine cm;
    auto& m = cm.m;
    m.system.today = "12-31-1999";
    const std::string name = "Bartholomew Q. Longname-Smythe";
    const std::string id = "Cert 1234567890 / tel 555-0100";
    m.dir.Write("LOGTITLE.LGG", TitleFile(name, id, DefaultTitles()));
    m.console.Type("WINGS").Extended(scan::Right).Type("   12AB");  // row 1: a title, a count with letters
    m.console.Press(ch::Tab).Type("       ");                       // row 2: the count blanked
    m.console.Extended(scan::Down).Press(ch::Tab).Type("ABCDEF");   // row 4: letters around the "."
    m.console.Press(ch::Tab).Type("  123.4");                       // row 5: "." refused, 4 lands on the tenths
    m.console.Snapshot("edited").Extended(scan::End);
    const RunResult r = m.Run(RunAirtitle);
    ASSERT_TRUE(r.ended);

    auto rows = ZeroRows();
    // clang-format off
    rows[0] = "WINGS   " "   12AB";
    rows[1] = "NTLDG   " "       ";
    rows[3] = "SEL     " "ABCDE.F";
    rows[4] = "MEL     " "  123.4";
    // clang-format on
    EXPECT_EQ(cm.printed->bytes, ExpectedPage("12-31-1999", name.substr(0, 20), id.substr(0, 20), rows));

    const ColumnTotals stored = ReadRecord1(m.dir);
    EXPECT_EQ(stored[7], 12);
    EXPECT_EQ(stored[8], 0);
    EXPECT_EQ(stored[10], 0);
    EXPECT_EQ(stored[11], static_cast<double>(123.4f));
    auto titles = FittedDefaults();
    titles[0] = "WINGS ";
    EXPECT_EQ(m.dir.Read("LOGTITLE.LGG"), TitleFile(name, id, titles));

    // What the pilot typed stands out in 15 on 1; the fixed "." kept its colours.
    const std::string colors = m.console.ShotNamed("edited").colors;
    EXPECT_EQ(colors.substr(0, 20), ".....PPPPPHHPPPPPPP.");
    EXPECT_EQ(colors.substr(3 * 81, 20), ".....HHHHHHHPPPPPHP.");
}

// A printer that is not ready is asked for until it takes the page; the page
// is the same byte stream as with a ready printer, whether the failure
// struck before the first byte or in the middle of a line.
TEST(AirtitleRun, PrinterNotReadyIsRetriedWithoutLosingOrDoublingBytes) {
    struct Case {
        const char* what;
        int failErrno;
        int failFromWrite;
        std::size_t takeFirst;
    };
    // clang-format off
    const Case cases[] = {
        {"timeout on the first bytes", EAGAIN, 1, 0},
        {"timeout in the middle of a column line", EAGAIN, 14, 5},
        {"device fault in the heading", EPIPE, 2, 9},
    };
    // clang-format on
    auto run = [](CaptureMachine& cm, int retries) {
        cm.m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", DefaultTitles()));
        cm.m.console.Type("TITLE").Extended(scan::End);
        for (int i = 0; i < retries; ++i) cm.m.console.Snapshot("asked").Type(" ");
        return cm.m.Run(RunAirtitle);
    };
    CaptureMachine ready;
    ASSERT_TRUE(run(ready, 0).ended);
    ASSERT_FALSE(ready.printed->bytes.empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureMachine cm;
        cm.printed->failErrno = c.failErrno;
        cm.printed->failFromWrite = c.failFromWrite;
        cm.printed->failures = 2;
        cm.printed->takeFirst = c.takeFirst;
        const RunResult r = run(cm, 2);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(cm.m.console.ScriptDone());  // one key for each refusal
        EXPECT_EQ(cm.printed->bytes, ready.printed->bytes);
        const std::string message = " Turn Printer ON! Press <Any Key>.";
        EXPECT_EQ(cm.m.console.Screen().RowBytes(1).substr(39, message.size()), message);
        EXPECT_NE(cm.m.console.ShotNamed("asked").text.find(message), std::string::npos);
        EXPECT_EQ(cm.m.console.Screen().At(1, 40).fg, PairOf(ColorRole::Status).fg);
        EXPECT_EQ(cm.m.console.Screen().At(1, 40).bg, PairOf(ColorRole::Status).bg);
        // Both files were saved before the page was started.
        EXPECT_EQ(cm.m.dir.Read("LOGTITLE.LGG"), ready.m.dir.Read("LOGTITLE.LGG"));
        EXPECT_EQ(cm.m.dir.Read("CENTURY.LGG"), ready.m.dir.Read("CENTURY.LGG"));
    }
}

// A file operation that fails with a given error.
class FailOne : public FileFaults {
public:
    FailOne(FileOp op, std::string name, int err) : op_(op), name_(std::move(name)), err_(err) {}
    int Check(FileOp op, const std::string& path) override {
        const bool match = op == op_ && path.size() >= name_.size() &&
                           path.compare(path.size() - name_.size(), name_.size(), name_) == 0;
        return match ? err_ : 0;
    }

private:
    FileOp op_;
    std::string name_;
    int err_;
};

// Failures other than a printer that is not ready show their DOS error
// number at row 1, column 40, wait for a key and end the program; what was
// saved before stays, nothing after is done, and no file is left half-way.
TEST(AirtitleRun, FailuresShowTheirNumberAndEnd) {
    const std::string oldTitles = TitleFile("Pat Flyer", "ATP 42", DefaultTitles());
    std::string oldCentury(116, '\0');
    oldCentury[3] = '\x81';  // column 7 holds 1
    struct Case {
        const char* what;
        bool titlesFile;
        bool edits;  // the screen is reached and left with End
        std::string titles;
        FileOp op;
        const char* failing;
        int err;
        int number;
        bool titlesSaved;
    };
    // clang-format off
    const Case cases[] = {
        {"titles file missing", false, false, "", FileOp::Open, "", 0, 53, false},
        {"titles file of 25 lines", true, false, oldTitles.substr(0, oldTitles.rfind("RENTAL")), FileOp::Open, "", 0, 62,
         false},
        {"titles file cannot be replaced", true, true, oldTitles, FileOp::Write, "LOGTITLE.LGG", EACCES, 70, false},
        {"century file cannot be replaced", true, true, oldTitles, FileOp::Rename, "CENTURY.LGG", ENOSPC, 61, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureMachine cm;
        auto& m = cm.m;
        if (c.titlesFile) m.dir.Write("LOGTITLE.LGG", c.titles);
        m.dir.Write("CENTURY.LGG", oldCentury);
        FailOne faults(c.op, c.failing, c.err);
        if (c.err != 0) m.data.SetFaults(&faults);
        if (c.edits) m.console.Type("NEW").Extended(scan::End);
        m.console.Snapshot("error").Type("x");
        const RunResult r = m.Run(RunAirtitle);

        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(m.console.ScriptDone());
        const std::string message = " DOS ERROR # " + std::to_string(c.number) + " Press <Any Key>.";
        EXPECT_EQ(m.console.Screen().RowBytes(1).substr(39, message.size()), message);
        EXPECT_EQ(m.console.Screen().At(1, 40).fg, PairOf(ColorRole::Status).fg);
        EXPECT_NE(m.console.ShotNamed("error").text.find(message), std::string::npos);
        EXPECT_NE(m.console.Farewell().find(message), std::string::npos);
        EXPECT_EQ(cm.printed->bytes, "");
        EXPECT_EQ(m.dir.Read("CENTURY.LGG"), oldCentury);
        if (c.titlesSaved) {
            auto titles = FittedDefaults();
            titles[0] = "NEW   ";
            EXPECT_EQ(m.dir.Read("LOGTITLE.LGG"), TitleFile("Pat Flyer", "ATP 42", titles));
        } else if (c.titlesFile) {
            EXPECT_EQ(m.dir.Read("LOGTITLE.LGG"), c.titles);
        }
        std::vector<std::string> names = {"CENTURY.LGG"};
        if (c.titlesFile) names.push_back("LOGTITLE.LGG");
        EXPECT_EQ(m.dir.List(), names);  // no temporary file left behind
    }
}

// The terminal goes away (or the program is told to stop) before End or Esc:
// the files stay as they were and nothing is printed.
TEST(AirtitleRun, HangUpBeforeEndLeavesTheFilesAlone) {
    struct Case {
        const char* what;
        bool newPilot;
        int signal;
    };
    // clang-format off
    const Case cases[] = {
        {"hang-up while the name is asked", true, 1},
        {"hang-up while editing", false, 1},
        {"terminate while editing", false, 15},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureMachine cm;
        auto& m = cm.m;
        const std::string titles = TitleFile(c.newPilot ? "" : "Pat Flyer", "ATP 42", DefaultTitles());
        m.dir.Write("LOGTITLE.LGG", titles);
        std::string century(116, '\0');
        century[3] = '\x81';
        m.dir.Write("CENTURY.LGG", century);
        m.console.Type(c.newPilot ? "Jo" : "NEWT").Press(ch::Tab).Type(c.newPilot ? "" : "   1");
        m.console.HangUp(c.signal);
        const RunResult r = m.Run(RunAirtitle);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 128 + c.signal);
        EXPECT_EQ(m.dir.Read("LOGTITLE.LGG"), titles);
        EXPECT_EQ(m.dir.Read("CENTURY.LGG"), century);
        EXPECT_EQ(cm.printed->bytes, "");
        EXPECT_EQ(m.dir.List(), (std::vector<std::string>{"CENTURY.LGG", "LOGTITLE.LGG"}));
    }
}

// Printing goes to LPT1 in the data folder when no other device is given.
TEST(AirtitleRun, PageGoesToLpt1InTheDataFolder) {
    ScriptedMachine m;
    m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", DefaultTitles()));
    m.console.Extended(scan::End);
    ASSERT_TRUE(m.Run(RunAirtitle).ended);
    auto rows = ZeroRows();
    EXPECT_EQ(m.Printed(), ExpectedPage("07-22-1988", "Pat Flyer", "ATP 42", rows));
}

}  // namespace
}  // namespace air::test
