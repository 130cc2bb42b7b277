// The selection dialog, the summing pass, the sums box and the year's
// balance: the dialog and the box are checked against golden screens, the
// range rules and the filters against tables of cases, and whole program
// runs check that F3 shows the sums of exactly the lines it should.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "airbook/airbook.h"
#include "column_layout.h"
#include "number_text.h"
#include "support/scripted_machine.h"
#include "title_set.h"
#include "year_record.h"

namespace air {
namespace {

using test::ScriptedMachine;

// One test entry: the text columns typed over the blank line's fill, and
// the numeric cells as full column texts.
struct Entry {
    std::string date, makeModel, tail;
    // Pairs of column number and text. The text has to be padded to the column's width by hand, as
    // in " 1" for the two cells of column 7, because a shorter one would leave part of the blank
    // line's fill behind it.
    std::vector<std::pair<int, std::string>> cells;
};

std::string EntryText(const Entry& e) {
    const ColumnLayout& layout = BuildColumnLayout();
    std::string line = MakeBlankLine();
    // Overwrites as many characters as the text has, so the line keeps its length and the later
    // columns stay in place. Layout positions count from 1, hence the - 1. An empty text changes
    // nothing, which is how an entry gets an unfilled tail number or make and model; a short one
    // such as C172 keeps the fill after it and reads C172___.
    auto put = [&](int c, const std::string& text) {
        line.replace(static_cast<std::size_t>(layout[c].start - 1), text.size(), text);
    };
    put(1, e.date);
    put(5, e.makeModel);
    put(6, e.tail);
    for (const auto& [c, text] : e.cells) put(c, text);
    return line;
}

// A year in date order. Column 7 (A, "LDG") counts, 10 (D, "SEL") and 11
// (E, "MEL") hours, 27 total time, 28 ("FUEL") cost. Line 3 never had its
// tail number filled in, line 4 never its make and model. Lines 3 to 5 hold
// 0.7, 0.2 and 0.1 in column D: in binary they add up to just below 1.
// clang-format off
const std::vector<Entry> kYear = {
    {"06/30", "C172", "N123A", {{7, " 1"}, {10, "1.5"}, {27, " 1.5"}, {28, "   45"}}},
    {"07/01", "PA28", "N456B", {{7, " 1"}, {11, "2.0"}, {27, " 2.0"}, {28, "   60"}}},
    {"07/15", "C172", "", {{7, " 2"}, {10, "0.7"}, {27, "  .7"}, {28, "   20"}}},
    {"07/31", "", "N456B", {{7, " 1"}, {10, "0.2"}, {11, "0.1"}, {27, "  .3"}, {28, " 12.5"}}},
    {"08/02", "PA28", "N789C", {{7, " 1"}, {10, "0.1"}, {27, "  .1"}, {28, "    5"}}},
};
// clang-format on

std::vector<std::string> SplitLines(const std::string& dump) {
    std::vector<std::string> rows;
    std::istringstream in(dump);
    // The newline that ends the last row does not produce an extra empty row, so index r holds
    // screen row r + 1.
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// The glyphs of one dumped row, one per screen column.
std::vector<std::string> Glyphs(const std::string& row) {
    std::vector<std::string> glyphs;
    for (char c : row) {
        // A UTF-8 continuation byte has 10 as its top two bits and belongs to the glyph already
        // begun. The box character ║ is three bytes but one screen column, so the column
        // arithmetic in BoxSummary would go wrong if it counted bytes.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !glyphs.empty()) glyphs.back() += c;
        else glyphs.emplace_back(1, c);
    }
    return glyphs;
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    // A text of blanks has no first character to cut from, so it is answered here before the
    // substring is computed.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The sums box of a screen dump in short: "title=sum" for every column
// whose sum is not 0, with "*" before the title of a marked column.
std::string BoxSummary(const std::string& dump) {
    const auto rows = SplitLines(dump);
    std::string out;
    for (int c = 7; c <= 30; ++c) {
        // Six columns share a box row. The top border is screen row 17, index 16, so the first row
        // of sums is index 17. Column 10 is on that row, and column 28 is at index 17 + 21 / 6 =
        // 20.
        const auto glyphs = Glyphs(rows[static_cast<std::size_t>(17 + (c - 7) / 6)]);
        // Each cell takes 13 glyphs including its left border. Column 10 starts at 13 * 3 = 39:
        // the border is at 39, the mark at 40, the title at 41 to 44, the equals sign at 45 and
        // the sum at 46 to 51.
        const std::size_t base = static_cast<std::size_t>(13 * ((c - 7) % 6));
        auto cut = [&](std::size_t from, std::size_t n) {
            std::string s;
            // The checked access makes a row that is too short fail the test with an exception
            // instead of reading past its end.
            for (std::size_t i = from; i < from + n; ++i) s += glyphs.at(i);
            return s;
        };
        const bool marked = cut(base + 1, 1) == "*";
        const std::string sum = Trim(cut(base + 7, 6));
        // A marked column is kept even when its sum is 0, so that a mark on an empty column can be
        // seen in the summary.
        if (sum == "0" && !marked) continue;
        if (!out.empty()) out += ' ';
        out += (marked ? "*" : "") + Trim(cut(base + 2, 4)) + "=" + sum;
    }
    return out;
}

ColumnTitles DefaultTitles(ScriptedMachine& m) {
    // The titles have to be installed before ReadTitleSet reads them through the same machine. The
    // title of column 31 is not taken from the set but written in below.
    m.InstallDefaultTitles();
    const TitleSet set = ReadTitleSet(m.data);
    ColumnTitles titles;
    for (int c = FirstTitledColumn; c <= LastTitledColumn; ++c)
        titles[static_cast<std::size_t>(c)] = FitTitle(set.Title(c));
    titles[31] = "TOTAL$";
    return titles;
}

// The log-book state with kYear in lines 1 to 5, for calling the sums
// routines directly.
struct Bench {
    // The machine is declared before the log-book because members are built in order of
    // declaration and ab is constructed from m.machine. Swapping the two would hand ab a machine
    // that does not exist yet.
    ScriptedMachine m;
    Airbook ab{m.machine};

    Bench() {
        ab.log.yearText = "1988";
        ab.columnTitle = DefaultTitles(m);
        ab.headingLine = MakeHeadingLine(ab.columnTitle);
        ab.labelLine = MakeLabelLine(ab.log.yearText);
        ab.blankLine = MakeBlankLine();
        ab.endMarkerLine = MakeEndMarkerLine();
        ab.selectPrefix = MakeSelectPrefix();
        ab.log.lines.assign(EndMarkerLineNumber + 1, ab.blankLine);
        ab.log.lines[0].clear();
        for (std::size_t i = 0; i < kYear.size(); ++i) ab.Line(static_cast<int>(i) + 1) = EntryText(kYear[i]);
        ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
    }

    // Scripts the four answers and the keys of the sub-field step.
    void Answer(const std::vector<std::string>& answers, const std::string& subKeys = "\r") {
        // Each answer gets its own Enter here, while the sub-field keys are sent exactly as given.
        // A case that ends the step with Enter or Esc must therefore include that key, and a case
        // that aborts earlier passes an empty string so that no key is left over.
        for (const auto& a : answers) m.console.Type(a + "\r");
        m.console.Type(subKeys);
    }
};

// ---- The dialog ----------------------------------------------------------

struct RangeCase {
    const char* name;
    Selection::Mode mode;
    std::vector<std::string> answers;  // start, end, make & model, tail
    int lastDayLine;
    int firstLine, lastLine;
    const char* status;  // row 16 after the dialog, trailing blanks dropped
};

// clang-format off
const RangeCase kRanges[] = {
    {"month of July", Selection::Mode::Sum, {"07", "07", "", ""}, 1, 2, 4, "          07/01 to 07/31"},
    {"one day", Selection::Mode::Sum, {"07/15", "07/15", "", ""}, 1, 3, 3, "          07/15 to 07/15"},
    {"start matches nothing", Selection::Mode::Sum, {"09", "07", "", ""}, 1, 1, 4, "          06/30 to 07/31"},
    {"sum all", Selection::Mode::Sum, {"", "", "", ""}, 1, 1, 301,
     "                         Sum all.     06/30 to xxxxx"},
    {"end matches nothing, sum", Selection::Mode::Sum, {"07", "12", "", ""}, 1, 2, 301,
     "                         Sum all.     07/01 to xxxxx"},
    {"print to last day", Selection::Mode::Print, {"", "", "", ""}, 3, 1, 3,
     "               Print to last day processed only.     06/30 to 07/15"},
    {"end matches nothing, print", Selection::Mode::Print, {"07/31", "12", "", ""}, 5, 4, 5,
     "               Print to last day processed only.     07/31 to 08/02"},
    {"end before start", Selection::Mode::Sum, {"08", "06", "", ""}, 1, 5, 5, "          08/02 to 08/02"},
    {"small x is an answer", Selection::Mode::Sum, {"x", "x", "x", "x"}, 1, 1, 301,
     "                         Sum all.     06/30 to xxxxx"},
};
// clang-format on

TEST(SelectionDialog, RangeAndStatusRow) {
    for (const RangeCase& rc : kRanges) {
        SCOPED_TRACE(rc.name);
        // A fresh bench for each case keeps the marks, the colors and any unread keys of one case
        // out of the next.
        Bench b;
        b.ab.log.lastDayLine = rc.lastDayLine;
        b.Answer(rc.answers);
        const Selection sel = SelectionDialog(b.ab, rc.mode);
        EXPECT_FALSE(sel.aborted);
        EXPECT_EQ(sel.mode, rc.mode);
        EXPECT_EQ(sel.firstLine, rc.firstLine);
        EXPECT_EQ(sel.lastLine, rc.lastLine);
        std::string status = rc.status;
        // Padding to 79 cells also checks that the dialog blanks the rest of the row, so no
        // remains of an earlier text can stay behind the status. The blank added in the comparison
        // is the cell in column 80, which the status does not color.
        status.resize(79, ' ');
        EXPECT_EQ(b.ab.screen.RowText(StatusRow), status + " ");
        // A color dump has 80 letters and a newline for each row, so row 16 starts at 15 * 81.
        std::string colors = b.ab.screen.DumpColors().substr(15 * 81, 80);
        EXPECT_EQ(colors, std::string(79, 'B') + ".");
        // The dialog has to leave the plain colors set, whatever it used for its frames and its
        // status row.
        EXPECT_EQ(b.ab.screen.Foreground(), 7);
        EXPECT_EQ(b.ab.screen.Background(), 0);
    }
}

// Follows the last two answers and the sub-field keys into the returned selection and the marks.
// An empty filter comes back as five underscores, the fill of an unfilled column, and a typed one
// comes back unchanged. A letter from A to T toggles its column, with A for column 7 and T for
// column 26, so DD ends with no mark. Small letters, U and digits are ignored. Z toggles totals
// only: in ZzZZ three capitals count, which leaves it on.
TEST(SelectionDialog, FiltersMarksAndTotalsOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::string subKeys;
        const char* makeModel;
        const char* tail;
        std::string marked;  // letters
        bool totalsOnly;
    };
    // clang-format off
    const Case cases[] = {
        {"empty filters", {"", "", "", ""}, "\r", "_____", "_____", "", false},
        {"filters as typed", {"", "", "C1", "N789CX"}, "\r", "C1", "N789CX", "", false},
        {"marks, small letters do nothing", {"", "", "", ""}, "DAdxUU7\r", "_____", "_____", "AD", false},
        {"mark and unmark", {"", "", "", ""}, "DD\r", "_____", "_____", "", false},
        {"letters up to T", {"", "", "", ""}, "TS\r", "_____", "_____", "ST", false},
        {"Z switches totals only", {"", "", "", ""}, "ZzZZ\r", "_____", "_____", "", true},
    };
    // clang-format on
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bench b;
        // Column 12 is the letter F, which no case expects, so this mark makes each case fail if
        // the dialog does not clear old marks before it takes new ones.
        b.ab.sums.marks[12] = "*";  // left over from an earlier dialog
        b.Answer(tc.answers, tc.subKeys);
        const Selection sel = SelectionDialog(b.ab, Selection::Mode::Print);
        EXPECT_FALSE(sel.aborted);
        EXPECT_EQ(sel.makeModelFilter, tc.makeModel);
        EXPECT_EQ(sel.tailFilter, tc.tail);
        EXPECT_EQ(sel.totalsOnly, tc.totalsOnly);
        std::string marked;
        // The loop runs over the whole array, not just the columns that have a letter, so a mark
        // set outside 7 to 26 adds an unexpected character and fails the comparison. Letters come
        // out in column order, which is why the keys D and then A are expected as AD.
        for (int c = 0; c < 32; ++c)
            if (!b.ab.sums.marks[static_cast<std::size_t>(c)].empty()) {
                EXPECT_EQ(b.ab.sums.marks[static_cast<std::size_t>(c)], "*");
                marked += static_cast<char>('A' + c - 7);
            }
        EXPECT_EQ(marked, tc.marked);
    }
}

TEST(SelectionDialog, MarksLineStandsUnderTheSeparators) {
    Bench b;
    // Marks columns 7, 10 and 26: one two-cell column, one three-cell column and the last column
    // that has a letter.
    b.Answer({"", "", "", ""}, "ADT\r");
    const Selection sel = SelectionDialog(b.ab, Selection::Mode::Print);
    // Built by hand from the column widths: 58 characters up to and including the first separator,
    // 13 for columns 7 to 10, fifteen unmarked columns of 4 and a marked one of 4, which makes 58
    // + 13 + 60 + 4 = 135.
    std::string expected = std::string(25, ' ') + "Select on sub-fields(*)------>>>|" + "* |  |  |*  |";
    for (int c = 11; c <= 25; ++c) expected += "   |";
    expected += "*  |";
    EXPECT_EQ(sel.selectionMarksLine, expected);
    ASSERT_EQ(sel.selectionMarksLine.size(), 135u);
    // Each "|" stands where the grid line has the separator after its column.
    for (int c = 7; c <= 26; ++c) {
        // The start counts from 1 and the string index from 0, so the cell after the column is at
        // start + width - 1. Column 7 starts at 59 and is 2 wide, which gives index 60.
        const auto sep = static_cast<std::size_t>(b.ab.layout[c].start + b.ab.layout[c].width - 1);
        EXPECT_EQ(sel.selectionMarksLine[sep], '|') << c;
        EXPECT_EQ(b.ab.Line(1).substr(sep, 1), Cp437("│")) << c;
    }
}

// Where the dialog is abandoned decides what happens to the marks. An X in one of the four answers
// leaves the old mark on D, but by the sub-field step the old marks are gone, so Esc there leaves
// the newly typed A and B. The sums survive in each case, because no summing pass has run.
TEST(SelectionDialog, AbortingKeepsOrSwitchesMarks) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::string subKeys;
        std::string marked;  // the marks after the dialog
    };
    // clang-format off
    const Case cases[] = {
        {"X at the start date", {"X"}, "", "D"},
        {"X at the end date", {"07", "X"}, "", "D"},
        {"X at make and model", {"07", "07", "X"}, "", "D"},
        {"X at the tail number", {"07", "07", "", "X"}, "", "D"},
        {"Esc in the sub-field step", {"", "", "", ""}, "AB\x1b", "AB"},
    };
    // clang-format on
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bench b;
        // Column 10 is the letter D, the mark the first four cases expect to find again.
        b.ab.sums.marks[10] = "*";
        b.ab.sums.selectiveSums[10] = 2.5;
        b.Answer(tc.answers, tc.subKeys);
        const Selection sel = SelectionDialog(b.ab, Selection::Mode::Sum);
        EXPECT_TRUE(sel.aborted);
        // Both ways out report the same handled key, a capital X, even when the user pressed Esc.
        EXPECT_EQ(b.ab.handledKey, Key::Char('X'));
        // An abort must stop the questions at once. A dialog that asked on would run out of script
        // and throw, and one that stopped too early would leave keys unread.
        EXPECT_TRUE(b.m.console.ScriptDone());
        std::string marked;
        for (int c = 7; c <= 26; ++c)
            if (!b.ab.sums.marks[static_cast<std::size_t>(c)].empty()) marked += static_cast<char>('A' + c - 7);
        EXPECT_EQ(marked, tc.marked);
        EXPECT_EQ(b.ab.sums.selectiveSums[10], 2.5);
        // The status row is written only by a dialog that runs to its end.
        EXPECT_EQ(b.ab.screen.DumpColors().substr(15 * 81, 9).find('B'), std::string::npos);
    }
}

// Compares the complete list of tones, so their order, pitch and length all count, and an
// additional tone anywhere fails the test. The key tones at the end number four, one for each key
// of the sub-field step: x sounds although it selects nothing, and so does the closing Enter.
TEST(SelectionDialog, TonesFramesAndSweep) {
    Bench b;
    b.Answer({"", "", "", ""}, "DxZ\r");
    SelectionDialog(b.ab, Selection::Mode::Sum);
    std::vector<ToneEvent> expected;
    for (int i = 0; i < 5; ++i) expected.push_back({2000, 1});
    for (int i = 0; i < 6; ++i) expected.push_back({1000, 1});
    for (double hz : {101, 601, 1101, 1601, 2101, 2601, 3101, 3601}) expected.push_back({hz, 0.1});
    for (int i = 0; i < 4; ++i) expected.push_back({1000, 1});  // D, x, Z, Enter
    EXPECT_EQ(b.m.console.Tones(), expected);
    EXPECT_EQ(b.m.console.Bells(), 1);
    EXPECT_GE(b.m.console.Flushed(), 1);
}

// Keys typed ahead of the sub-field step are discarded before it listens.
TEST(SelectionDialog, DiscardsKeysTypedAheadOfTheSubFieldStep) {
    Bench b;
    b.Answer({"", "", "", ""}, "");
    // Both keys enter the buffer the moment the Enter of the fourth answer is read, before the
    // sub-field step begins. Without a flush there, A would mark column 7 and the buffered Enter
    // would end the dialog before B was read; the two checks below would then both fail.
    b.m.console.TypeAhead(Key::Char('A')).TypeAhead(Key::Char('\r'));
    b.m.console.Type("B\r");
    SelectionDialog(b.ab, Selection::Mode::Sum);
    EXPECT_TRUE(b.ab.sums.marks[7].empty());
    EXPECT_EQ(b.ab.sums.marks[8], "*");
}

// ---- The summing pass and the balance -------------------------------------

TEST(SumSelected, CountsTheLinesThatPassTheFiltersAndMarks) {
    struct Case {
        const char* name;
        int first, last;
        const char* makeModel;
        const char* tail;
        std::vector<int> marks;
        std::vector<int> counted;
    };
    // clang-format off
    const Case cases[] = {
        {"everything", 1, 301, "_____", "_____", {}, {}},
        {"range only", 2, 4, "_____", "_____", {}, {2, 3, 4}},
        {"make and model, unfilled tails count too", 1, 5, "PA28", "_____", {}, {2, 3, 5}},
        {"tail number, unfilled makes count too", 1, 5, "_____", "N456B", {}, {2, 4}},
        {"either filter", 1, 5, "C172", "N789C", {}, {1, 3, 5}},
        {"case matters", 1, 5, "c172", "n789c", {}, {}},
        {"longer than the column never matches", 1, 5, "PA28___X", "N456B_", {}, {}},
        {"a mark counts non-zero lines", 1, 5, "_____", "_____", {10}, {1, 3, 4, 5}},
        {"either mark", 1, 5, "_____", "_____", {11, 9}, {2, 4}},
        {"a mark with no value anywhere", 1, 301, "_____", "_____", {26}, {}},
    };
    // clang-format on
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bench b;
        Selection sel;
        sel.firstLine = tc.first;
        sel.lastLine = tc.last;
        sel.makeModelFilter = tc.makeModel;
        sel.tailFilter = tc.tail;
        for (int c : tc.marks) b.ab.sums.marks[static_cast<std::size_t>(c)] = "*";
        std::vector<int> counted;
        // The callback receives the number of each counted line, so the test can check the order
        // of the lines and that none is reported twice, not just the sums.
        SumSelected(b.ab, sel, [&](int n) { counted.push_back(n); });
        std::vector<int> expected = tc.counted;
        if (std::string(tc.name) == "everything")
            for (int n = 1; n <= 301; ++n) expected.push_back(n);
        EXPECT_EQ(counted, expected);
        // The sums are those of the counted lines, all columns 7 to 30.
        ColumnTotals sums{};
        // Adds the cells in the same line order as the pass. The comparison below is exact, and
        // binary fractions such as 0.7, 0.2 and 0.1 can give a different last bit when added in
        // another order.
        for (int n : expected)
            for (int c = 7; c <= 30; ++c) sums[static_cast<std::size_t>(c)] += CellValue(ColumnText(b.ab.Line(n), c));
        EXPECT_EQ(b.ab.sums.selectiveSums, sums);
    }
}

TEST(SumSelected, ClearsEveryColumnAndShowsSumming) {
    Bench b;
    // Old values in every column show whether the pass starts from zero. Columns 0 to 6 are then
    // set back to 0, so the test says nothing about them; column 31 keeps its 99 and must come out
    // as 0 although no cell is added to it.
    for (auto& s : b.ab.sums.selectiveSums) s = 99;
    b.ab.sums.selectiveSums[0] = 0;
    for (int c = 1; c <= 6; ++c) b.ab.sums.selectiveSums[static_cast<std::size_t>(c)] = 0;
    // Starts from another color, so that the foreground checked at the end must have been set by
    // the pass itself.
    b.ab.screen.SetColor(ColorRole::Prompt);
    Selection sel;
    sel.firstLine = 2;
    sel.lastLine = 2;
    SumSelected(b.ab, sel);
    ColumnTotals expected{};
    expected[7] = 1;
    expected[11] = 2;
    expected[27] = 2;
    expected[28] = 60;
    EXPECT_EQ(b.ab.sums.selectiveSums, expected);
    EXPECT_EQ(b.ab.screen.RowText(StatusRow).substr(0, 11), "  SUMMING  ");
    // The blank in column 1 and the last one keep the normal color; the word and one blank on
    // either side of it are highlighted.
    EXPECT_EQ(b.ab.screen.DumpColors().substr(15 * 81, 11), ".BBBBBBBBB.");
    EXPECT_FALSE(b.ab.screen.CursorVisible());
    EXPECT_EQ(b.ab.screen.Foreground(), 15);
}

TEST(BalanceYear, AddsEveryLineWithoutFilters) {
    Bench b;
    b.ab.sums.marks[26] = "*";
    b.ab.Line(300) = EntryText({"12/31", "", "", {{29, "  100"}, {30, "  2.5"}, {26, "9.9"}}});
    // Nines across the whole row give every column a large value, so adding this line by mistake
    // would spoil the totals.
    b.ab.Line(301) = std::string(157, '9');  // the end marker row is not part of the year
    BalanceYear(b.ab);
    ColumnTotals expected{};
    expected[7] = 6;
    expected[10] = 1.5 + 0.7 + 0.2 + 0.1;
    expected[11] = 2.1;
    expected[26] = 9.9;
    expected[27] = 1.5 + 2.0 + 0.7 + 0.3 + 0.1;
    expected[28] = 142.5;
    expected[29] = 100;
    expected[30] = 2.5;
    expected[31] = 245;
    // Compared with a small tolerance, because the expected values are written as literals or
    // added in a different grouping and may differ from the running totals in the last bit.
    for (int c = 7; c <= 31; ++c)
        EXPECT_DOUBLE_EQ(b.ab.sums.yearTotals[static_cast<std::size_t>(c)], expected[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(b.ab.screen.RowText(StatusRow).substr(0, 12), " BALANCING  ");
    EXPECT_EQ(b.ab.screen.DumpColors().substr(15 * 81, 12), "BBBBBBBBBBB.");
    EXPECT_FALSE(b.ab.screen.CursorVisible());
}

// ---- The sums box -----------------------------------------------------------

TEST(SumsBox, GoldenWithMarksAndNumberTexts) {
    Bench b;
    // The values try out the six cells a number has in the box: 0.5 loses its leading zero, a sum
    // just below 1 appears as 1, 1234.56 is cut to 1234.5 rather than rounded, and 100000 fills
    // the space exactly. Columns that are not set show 0.
    auto& s = b.ab.sums.selectiveSums;
    s[7] = 4;
    s[8] = 0.5;
    s[10] = 0.7 + 0.2 + 0.1;  // just below 1 in binary
    s[11] = 1234.56;
    s[12] = 99.95;
    s[13] = -2.5;
    s[16] = 100000;
    s[27] = 12345678;
    s[28] = 142.5;
    s[30] = 0.00000015;
    b.ab.sums.marks[10] = "*";
    // Column 26 has no sum, which checks that the star does not depend on a value being there.
    b.ab.sums.marks[26] = "*";
    // The box must put the cursor back at this grid position after drawing; the row and column are
    // checked at the end together with the cursor's visibility and shape.
    b.ab.view.cursorRow = 7;
    b.ab.view.cursorColumn = 33;
    b.ab.screen.SetColor(ColorRole::Prompt);
    SumsBox(b.ab);
    std::string box;
    for (int r = 17; r <= 22; ++r) box += b.ab.screen.RowText(r) + "\n";
    EXPECT_EQ(box,
              "╔════════════╦════════════╦════════════╦════════════╦════════════╦════════════╗ \n"
              "║ LDG =4     ║ NTLD=.5    ║ APPR=0     ║*SEL =1     ║ MEL =1234.5║ SES =99.95 ║ \n"
              "║ MES =-2.5  ║ HELO=0     ║ GLID=0     ║ TURB=100000║ SIM =0     ║ DAY =0     ║ \n"
              "║ NIGH=0     ║ IFR =0     ║ HOOD=0     ║ XC  =0     ║ PIC =0     ║ SIC =0     ║ \n"
              "║ DUAL=0     ║*CFI =0     ║ TT  =1.2345║ FUEL=142.5 ║ MISC=0     ║ RENT=1.5E-0║ \n"
              "╚════════════╩════════════╩════════════╩════════════╩════════════╩════════════╝ \n");
    // Row 17 begins at 16 * 81 in the color dump, and the slice covers the six rows of the box.
    // Column 80 is outside the box and keeps its normal color.
    const std::string colors = b.ab.screen.DumpColors().substr(16 * 81, 6 * 81);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(colors.substr(static_cast<std::size_t>(r) * 81, 80), std::string(79, 'P') + ".");
    EXPECT_EQ(b.ab.screen.Row(), 7);
    EXPECT_EQ(b.ab.screen.Col(), 33);
    EXPECT_TRUE(b.ab.screen.CursorVisible());
    EXPECT_EQ(b.ab.screen.CursorFirstScan(), 1);
    EXPECT_EQ(b.ab.screen.CursorLastScan(), 11);
    EXPECT_EQ(b.m.console.CountSweeps(), 1);
}

// ---- Whole program runs -------------------------------------------------------

// A machine with the titles, LOG1988.LGG holding kYear (and `extra` lines
// after it), and a menu program to start at the end.
struct LogRun {
    // The script grows in the order of the calls: the constructor types the year, F3 adds one
    // dialog at a time, and Finish adds the closing keys and plays everything. Nothing runs before
    // Finish, so every key and snapshot has to be queued before it is called.
    ScriptedMachine m;

    explicit LogRun(const std::vector<Entry>& extra = {}) {
        m.InstallDefaultTitles();
        m.system.programs["LOAFER"] = "/usr/local/bin/loafer";
        std::string file = NewLogHeader("A. PILOT", "ID12345");
        std::vector<Entry> entries = kYear;
        entries.insert(entries.end(), extra.begin(), extra.end());
        // The file gets a record for every entry the log can hold. Numbers beyond the given
        // entries become blank lines, so with kYear alone the first free line is 6.
        for (int n = 1; n <= EntryCapacity; ++n) {
            const std::size_t i = static_cast<std::size_t>(n - 1);
            file += RecordFromEntryLine(i < entries.size() ? EntryText(entries[i]) : MakeBlankLine());
        }
        m.dir.Write("LOG1988.LGG", file);
        m.console.Type("1988\r");
    }

    void F3(const std::vector<std::string>& answers, const std::string& subKeys = "\r") {
        m.console.Extended(scan::F3);
        for (const auto& a : answers) m.console.Type(a + "\r");
        m.console.Type(subKeys);
    }

    test::RunResult Finish() {
        // The snapshot is taken when the program waits for the key behind it, so it holds the
        // screen as it was just before Esc.
        m.console.Snapshot("end").Press(ch::Esc);
        return m.Run(RunAirbook);
    }
};

TEST(SumsRun, F3ShowsTheSumsOfTheChosenLines) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::string subKeys;
        const char* box;
        // Lines that follow kYear in the file. Their dates should come after 08/02 to keep the
        // year in date order.
        std::vector<Entry> extra = {};
    };
    // clang-format off
    const Case cases[] = {
        {"start and end 07", {"07", "07", "", ""}, "\r", "LDG=4 SEL=.9 MEL=2.1 TT=3 FUEL=92.5"},
        {"start matching nothing", {"09", "07", "", ""}, "\r", "LDG=5 SEL=2.4 MEL=2.1 TT=4.5 FUEL=137.5"},
        {"sum all", {"", "", "", ""}, "\r", "LDG=6 SEL=2.5 MEL=2.1 TT=4.6 FUEL=142.5"},
        {"both filters, either matches", {"", "", "C172", "N789C"}, "\r", "LDG=4 SEL=2.3 TT=2.3 FUEL=70"},
        {"an empty filter lets unfilled columns through", {"", "", "PA28", ""}, "\r", "LDG=4 SEL=.8 MEL=2 TT=2.8 FUEL=85"},
        {"mark D", {"", "", "", ""}, "D\r", "LDG=5 *SEL=2.5 MEL=.1 TT=2.6 FUEL=82.5"},
        {"mark and unmark D", {"", "", "", ""}, "DD\r", "LDG=6 SEL=2.5 MEL=2.1 TT=4.6 FUEL=142.5"},
        {"a total just below 1 shows as 1", {"07/15", "08", "", ""}, "\r", "LDG=4 SEL=1 MEL=.1 TT=1.1 FUEL=37.5"},
        {"a negative value passes its mark", {"", "", "", ""}, "F\r", "LDG=1 *SES=-.5 TT=-.5 FUEL=10",
         {{"08/03", "C172", "N123A", {{7, " 1"}, {12, "-.5"}, {27, " -.5"}, {28, "   10"}}}}},
    };
    // clang-format on
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        LogRun run(tc.extra);
        run.F3(tc.answers, tc.subKeys);
        const auto result = run.Finish();
        EXPECT_TRUE(result.ended);
        // Leaving the log-book must hand over to the menu program registered under LOAFER in the
        // constructor.
        EXPECT_EQ(result.startProgram, "/usr/local/bin/loafer");
        EXPECT_EQ(BoxSummary(run.m.console.ShotNamed("end").text), tc.box);
    }
}

TEST(SumsRun, AbandonedDialogKeepsTheMarksAndSums) {
    LogRun run;
    run.F3({"", "", "", ""}, "D\r");
    // Taken when the program waits for the second F3, after the first sums are on the screen.
    run.m.console.Snapshot("marked");
    // The X answers the end date, so no sub-field keys are scripted; any left over would be read
    // by the grid.
    run.F3({"07", "X"}, "");
    const auto result = run.Finish();
    EXPECT_TRUE(result.ended);
    const auto& marked = run.m.console.ShotNamed("marked");
    const auto& end = run.m.console.ShotNamed("end");
    EXPECT_EQ(BoxSummary(end.text), "LDG=5 *SEL=2.5 MEL=.1 TT=2.6 FUEL=82.5");
    // Comparing the complete text and colors also shows that the grid is fully restored where the
    // dialog covered it.
    EXPECT_EQ(end.text, marked.text);
    EXPECT_EQ(end.colors, marked.colors);
}

// Typing into the grid and summing in the same run: the sums read the
// lines as they stand in memory.
TEST(SumsRun, SumsLinesTypedInTheSameRun) {
    LogRun run;
    for (int i = 0; i < 5; ++i) run.m.console.Extended(scan::Down);
    run.m.console.Type("08/05");
    for (int i = 0; i < 8; ++i) run.m.console.Press(ch::Tab);
    run.m.console.Type("35");
    run.F3({"08", "08", "", ""});
    run.Finish();
    EXPECT_EQ(BoxSummary(run.m.console.ShotNamed("end").text), "LDG=1 SEL=3.6 TT=.1 FUEL=5");
}

// The dialog over the grid, and the screen after F3: the grid redrawn over
// the dialog, the new sums in bright white on blue below it.
TEST(SumsRun, GoldenScreens) {
    LogRun run;
    // Moves the cursor away from its starting cell, so that its return to the same place after the
    // dialog can be checked.
    run.m.console.Extended(scan::Down).Extended(scan::Down).Type("\t");
    run.F3({"07", "07", "", "N4"}, "DZ");
    run.m.console.Snapshot("dialog").Press(ch::Enter);
    const auto result = run.Finish();
    EXPECT_TRUE(result.ended);
    const auto& dialog = run.m.console.ShotNamed("dialog");
    // The sums box still shows zeros here, because the summing pass starts after the dialog has
    // ended.
    EXPECT_EQ(dialog.text, R"( DATE │ FROM   │   TO   │REMARKS            │        TAIL#│LD│NT│AP│SEL│MEL│SES 
█06/30│________│________│___________________│C172___│N123A│ 1│ 0│ 0│1.5│ . │ . █
█07/01│________│________│___________________│PA28___│N456B│ 1│ 0│ 0│ . │2.0│ . █
█07/15│__╔═ X = ABORT    DATE=mm/dd  e.g., 07/22 or 07=month of July═╗7│ . │ . █
█07/31│__║   START DATE (Blank=Beginning)      :  07▓▒▒              ║2│0.1│ . █
█08/02│__║   END   DATE (Blank=End/Print last) :  07▓▒▒              ║1│ . │ . █
█     │__║   MAKE & MODEL (Blank = any/all)    :  ▒▒▒▒▓              ║ │ . │ . █
█     │__║   TAIL Number (Blank = any/all)     :  N4▒▒▒              ║ │ . │ . █
█     │__║  ╔═════════════════════════════════════════════════════╗  ║ │ . │ . █
█     │__╚══║  Sel non-zero sub-field(s)..[None]►All [Enter]►Sum  ║══╝ │ . │ . █
█     │_____║  <A>LDG    <B>NTLDG  <C>APPR   <D>SEL    <E>MEL     ║│ . │ . │ . █
█     │_____║  <F>SES    <G>MES    <H>HELO   <I>GLIDER <J>TURBIN  ║│ . │ . │ . █
█     │_____║  <K>SIM    <L>DAY    <M>NIGHT  <N>IFR    <O>HOOD    ║│ . │ . │ . █
█     │_____║  <P>XC     <Q>PIC    <R>SIC    <S>DUAL   <T>CFI     ║│ . │ . │ . █
█     │_____║  <Z> = Print  totals  only.    <?> = toggle on/off  ║│ . │ . │ . █
 1988 ╘═════╚═════════════════════════════════════════════════════╝┘◄────────«  
╔════════════╦════════════╦════════════╦════════════╦════════════╦════════════╗ 
║ LDG =0     ║ NTLD=0     ║ APPR=0     ║ SEL =0     ║ MEL =0     ║ SES =0     ║ 
║ MES =0     ║ HELO=0     ║ GLID=0     ║ TURB=0     ║ SIM =0     ║ DAY =0     ║ 
║ NIGH=0     ║ IFR =0     ║ HOOD=0     ║ XC  =0     ║ PIC =0     ║ SIC =0     ║ 
║ DUAL=0     ║ CFI =0     ║ TT  =0     ║ FUEL=0     ║ MISC=0     ║ RENT=0     ║ 
╚════════════╩════════════╩════════════╩════════════╩════════════╩════════════╝ 
  [Home]=Pg lft   [End]=Pg rgt   [Pg Dn]=Page Dwn  [Pg Up]=Page Up  [Esc]=Abort 
  [F2]=PRINT  [F3]=SUM   [Ctrl-Crsr lft]=Lft Just   [Ctrl-Crsr rgt]=Shift lft   
  [Ins] =Ins line  [Alt-F1]=Del line  [Ctrl-Home]=Last Day  [Shift-Tab]=Bck Tab 
)");
    // The two stretches of P inside the dialog are the choices in force: the cell of the marked
    // letter D, and the line for Z.
    EXPECT_EQ(dialog.colors, R"(HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
................................................................................
................................................................................
.........HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH..........
.........HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH..........
.........HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH..........
.........HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH..........
.........HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH..........
.........HHH.......................................................HHH..........
.........HHH.......................................................HHH..........
..............HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPPPPPPPPPHHHHHHHHHHH...............
..............HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH...............
..............HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH...............
..............HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH...............
..............PPPPPPPPPPPPPPPPPPPPPPPPPPP....bbbbbbbbbbbbbbbbbbb................
HHHHHHHHHHHH.......................................................HHHHHHHHHHHHH
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
)");
    const auto& end = run.m.console.ShotNamed("end");
    EXPECT_EQ(end.text, R"( DATE │ FROM   │   TO   │REMARKS            │        TAIL#│LD│NT│AP│SEL│MEL│SES 
█06/30│________│________│___________________│C172___│N123A│ 1│ 0│ 0│1.5│ . │ . █
█07/01│________│________│___________________│PA28___│N456B│ 1│ 0│ 0│ . │2.0│ . █
█07/15│________│________│___________________│C172___│_____│ 2│ 0│ 0│0.7│ . │ . █
█07/31│________│________│___________________│_______│N456B│ 1│ 0│ 0│0.2│0.1│ . █
█08/02│________│________│___________________│PA28___│N789C│ 1│ 0│ 0│0.1│ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
█     │________│________│___________________│_______│_____│ 0│ 0│ 0│ . │ . │ . █
 1988 ╘═════════════════╛              Make&Model───┘     └──appr──┘◄────────«  
╔════════════╦════════════╦════════════╦════════════╦════════════╦════════════╗ 
║ LDG =1     ║ NTLD=0     ║ APPR=0     ║*SEL =.2    ║ MEL =.1    ║ SES =0     ║ 
║ MES =0     ║ HELO=0     ║ GLID=0     ║ TURB=0     ║ SIM =0     ║ DAY =0     ║ 
║ NIGH=0     ║ IFR =0     ║ HOOD=0     ║ XC  =0     ║ PIC =0     ║ SIC =0     ║ 
║ DUAL=0     ║ CFI =0     ║ TT  =.3    ║ FUEL=12.5  ║ MISC=0     ║ RENT=0     ║ 
╚════════════╩════════════╩════════════╩════════════╩════════════╩════════════╝ 
  [Home]=Pg lft   [End]=Pg rgt   [Pg Dn]=Page Dwn  [Pg Up]=Page Up  [Esc]=Abort 
  [F2]=PRINT  [F3]=SUM   [Ctrl-Crsr lft]=Lft Just   [Ctrl-Crsr rgt]=Shift lft   
  [Ins] =Ins line  [Alt-F1]=Del line  [Ctrl-Home]=Last Day  [Shift-Tab]=Bck Tab 
)");
    EXPECT_EQ(run.m.console.Screen().Row(), 4);
    EXPECT_EQ(run.m.console.Screen().Col(), 8);
    // The box is colored in columns 1 to 79 of rows 17 to 22. The grid rows are back to the normal
    // color, with none of the dialog's highlighting left.
    EXPECT_EQ(end.colors, R"(HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.
PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.
PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.
PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.
PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.
PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP.
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH
)");
}

}  // namespace
}  // namespace air
