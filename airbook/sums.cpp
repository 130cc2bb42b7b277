// Selective sums and the year's balance. F3 and F2 open the same framed
// dialog (date range, make-and-model and tail filters, sub-field marks);
// the summing pass then adds CellValue of each counted line's columns, so
// the sums always agree with what the grid shows. BalanceYear adds the
// whole year the same way, without filters, for the century file and the
// printed totals.
#include <string>
#include <string_view>

#include "airbook/airbook.h"
#include "framer.h"
#include "number_text.h"
#include "text.h"

namespace air {

namespace {

// The four questions sit on rows 5 to 8, directly under DialogTop, and Ask prints them at
// QuestionCol. Those rows are passed as literals in SelectionDialog, so moving DialogTop means
// changing them too.
constexpr int DialogLeft = 10;
constexpr int DialogWidth = 61;
constexpr int DialogRows = 5;
constexpr int DialogTop = 4;
constexpr int DialogTone = 2000;
constexpr int QuestionCol = 13;

constexpr int SubFieldLeft = 13;
constexpr int SubFieldWidth = 55;
constexpr int SubFieldRows = 6;
constexpr int SubFieldTop = 9;  // the row after the last question
constexpr int SubFieldTone = 1000;
constexpr int ItemsCol = 15;
constexpr int ItemsPerRow = 5;
// This is the row below the last line of items: ItemRow puts A to T on rows 11 to 14, and the
// totals-only item follows on 15.
constexpr int TotalsOnlyRow = SubFieldTop + 6;

constexpr int KeyTone = 1000;
// It stands in for a filter left blank. SumSelected compares both filters with it to learn that no
// filter was given.
constexpr std::string_view NoFilter = "_____";
constexpr std::string_view TotalsOnlyItem = " <Z> = Print  totals  only.";

std::size_t Index(int c) { return static_cast<std::size_t>(c); }

// Colours are restored after a status text so the caller's colours stay in
// force for whatever it draws next.
class StatusColors {
public:
    // The current colours are read before the status colours are set. The destructor puts them
    // back at the end of the block, so each user opens a small scope around its status text.
    // Copying is deleted because a copy would restore the colours a second time.
    explicit StatusColors(TextScreen& s) : s_(s), fg_(s.Foreground()), bg_(s.Background()) {
        s_.SetColor(ColorRole::Status);
    }
    ~StatusColors() { s_.SetColor(fg_, bg_); }
    StatusColors(const StatusColors&) = delete;
    StatusColors& operator=(const StatusColors&) = delete;

private:
    TextScreen& s_;
    int fg_, bg_;
};

// The mark item of column c: "<letter>title" in the title's six characters.
std::string MarkItem(const Airbook& ab, int c) {
    // With the three characters of "<A>" in front, an item is nine characters wide.
    // DrawSubFieldStep adds one blank before each, which gives the step of ten that ItemCol counts
    // on.
    return std::string("<") + ab.layout[c].letter + ">" + Padded(ab.columnTitle[Index(c)], 6);
}

// Five items go on a row, starting two rows below SubFieldTop. For key G the offset is 6, so the
// row is 9 + 2 + 1 = 12 and the column 16 + 10 * 1 = 26. These must agree with the rows
// DrawSubFieldStep prints, or a toggled item would be redrawn in the wrong place.
int ItemRow(int c) { return SubFieldTop + 2 + (c - FirstNumericColumn) / ItemsPerRow; }
int ItemCol(int c) { return 16 + 10 * ((c - FirstNumericColumn) % ItemsPerRow); }

// Asks one question at column 13 of `row` and returns the line typed over
// its shaded field.
std::string Ask(Airbook& ab, int row, std::string_view prompt) {
    ab.screen.Locate(row, QuestionCol);
    ab.screen.Print(Cp437(prompt));
    return LineInput(ab.console);
}

void DrawSubFieldStep(Airbook& ab) {
    TextScreen& s = ab.screen;
    s.SetColor(ColorRole::Normal);
    int width = SubFieldWidth;
    Framer(ab.console, SubFieldLeft, width, SubFieldRows, SubFieldTop, SubFieldTone);
    s.Locate(SubFieldTop + 1, ItemsCol);
    s.Print(
        Cp437(" Sel non-zero sub-field(s)..[None]\x10"
              "All [Enter]\x10Sum "));

    s.SetColor(ColorRole::Bar);
    // Each pass prints a full row of five without checking the last column again, so the number of
    // tenths columns has to stay a multiple of ItemsPerRow.
    for (int first = FirstNumericColumn; first <= LastTenthsColumn; first += ItemsPerRow) {
        s.Locate(ItemRow(first), ItemsCol);
        std::string row;
        for (int c = first; c < first + ItemsPerRow; ++c) row += " " + MarkItem(ab, c);
        s.PrintGlyphs(row + " ");
    }

    s.SetColor(ColorRole::Normal);
    s.Locate(TotalsOnlyRow, ItemsCol);
    s.Print(std::string(TotalsOnlyItem) + "    ");
    s.SetColor(ColorRole::Hint);
    s.Print("<?> = toggle on/off");
}

// The sub-field key loop; false when the pilot left it with Esc.
bool RunSubFieldKeys(Airbook& ab, Selection& sel) {
    TextScreen& s = ab.screen;
    for (;;) {
        const Key key = ab.console.WaitKey();
        // The tone comes before the key is looked at, so ignored keys sound too.
        ab.console.Tone(KeyTone, 1);
        if (key.IsExtended()) continue;
        const std::uint8_t c = key.ch;
        if (c == ch::Esc) return false;
        if (c == ch::Enter) return true;
        if (c == 'Z') {
            sel.totalsOnly = !sel.totalsOnly;
            if (sel.totalsOnly) s.SetColor(ColorRole::Prompt);
            else s.SetColor(ColorRole::Normal);
            s.Locate(TotalsOnlyRow, ItemsCol);
            s.Print(TotalsOnlyItem);
        } else if (c >= 'A' && c <= 'T') {
            // The column comes from the letter's distance from A, whereas the item shows the
            // letter held in the layout. The two agree only while the layout letters run from A in
            // column order.
            const int column = FirstNumericColumn + (c - 'A');
            std::string& mark = ab.sums.marks[Index(column)];
            mark = mark.empty() ? "*" : "";
            if (mark.empty()) s.SetColor(ColorRole::Bar);
            else s.SetColor(ColorRole::Prompt);
            s.Locate(ItemRow(column), ItemCol(column));
            s.PrintGlyphs(MarkItem(ab, column));
        }
    }
}

std::string BuildMarksLine(const Airbook& ab) {
    std::string line = ab.selectPrefix;
    for (int c = FirstNumericColumn; c <= LastTenthsColumn; ++c) {
        // Each column takes its full width plus the bar: a marked column of width 4 becomes "*
        // |". A width below 1 would turn the count of blanks into a huge unsigned number.
        line += ab.sums.marks[Index(c)].empty() ? " " : "*";
        line += std::string(static_cast<std::size_t>(ab.layout[c].width - 1), ' ');
        line += "|";
    }
    return line;
}

// The range of lines and its status row.
void FindRange(Airbook& ab, Selection& sel, std::string_view startText, std::string_view endText) {
    sel.firstLine = 1;
    if (!startText.empty()) {
        for (int n = 1; n <= EntryCapacity; ++n) {
            if (ab.Line(n).starts_with(startText)) {
                sel.firstLine = n;
                break;
            }
        }
    }

    TextScreen& s = ab.screen;
    s.Locate(StatusRow, 1);
    s.SetColor(ColorRole::Status);
    std::string status = "     ";

    // Zero means not found, as line numbers start at 1. The search runs backwards so that "07"
    // ends the range at the last July line. A blank or unmatched end text takes the default for
    // the mode, and the status row says which.
    int last = 0;
    if (!endText.empty()) {
        for (int n = EntryCapacity; n >= 1; --n) {
            if (ab.Line(n).starts_with(endText)) {
                last = n;
                break;
            }
        }
    }
    if (last == 0) {
        if (sel.mode == Selection::Mode::Print) {
            last = ab.log.lastDayLine;
            status += std::string(10, ' ') + "Print to last day processed only.";
        } else {
            last = EndMarkerLineNumber;
            status += std::string(20, ' ') + "Sum all.";
        }
    }
    // An end before the start is pulled up to it, so the range holds at least one line.
    sel.lastLine = last < sel.firstLine ? sel.firstLine : last;

    status += std::string(5, ' ') + ab.Line(sel.firstLine).substr(0, 5) + " to " + ab.Line(sel.lastLine).substr(0, 5);
    // Padding to 79 characters wipes what an earlier, longer status left on the row.
    if (status.size() < 79) status.resize(79, ' ');
    s.Print(status);
    s.SetColor(ColorRole::Normal);
}

// A sum as the box shows it: six characters after the sign position. The
// sum is first rounded to single precision, so that a binary total just
// short of a round figure (0.7 + 0.2 + 0.1) shows as that figure. A
// negative sum keeps its minus sign.
std::string SumText(double sum) {
    const std::string text = NumberText(static_cast<double>(static_cast<float>(sum)), Precision::Single);
    // For a sum that is not negative the first character is the empty sign position and is
    // dropped; a minus sign is kept and uses one of the six characters.
    const std::string_view shown = text[0] == '-' ? std::string_view(text) : std::string_view(text).substr(1);
    return Padded(shown, 6);
}

// An edge is 79 characters wide: six runs of 12, five joins and two corners. That matches the rows
// of SumsBox, where each of six cells is a bar plus 12 characters and a closing bar ends the row.
std::string BoxEdge(std::string_view left, std::string_view join, std::string_view right) {
    std::string edge = Cp437(left);
    const std::string run = [] {
        std::string r;
        for (int i = 0; i < 12; ++i) r += Cp437("═");
        return r;
    }();
    for (int k = 0; k < 6; ++k) {
        if (k > 0) edge += Cp437(join);
        edge += run;
    }
    return edge + Cp437(right);
}

}  // namespace

// Asks for dates, then filters, then marks, and works out the line range last. A caller must check
// aborted first: after an abort the marks line and the range have not been filled in.
Selection SelectionDialog(Airbook& ab, Selection::Mode mode) {
    TextScreen& s = ab.screen;
    Selection sel;
    sel.mode = mode;
    ab.handledKey = Key{};
    // Besides setting the flag, leaving early reports X as the handled key, also when the pilot
    // left the sub-field step with Esc.
    const auto abort = [&] {
        sel.aborted = true;
        ab.handledKey = Key::Char('X');
        return sel;
    };

    s.SetColor(ColorRole::Bar);
    int width = DialogWidth;
    Framer(ab.console, DialogLeft, width, DialogRows, DialogTop, DialogTone);
    s.Locate(DialogTop, 12);
    s.Print(" X = ABORT    DATE=mm/dd  e.g., 07/22 or 07=month of July");

    // The five \x1d characters move the cursor back over the five shaded ones, so their number
    // must equal the field width. Only a lone X aborts; a longer text that begins with X is taken
    // as an answer.
    const std::string startText = Ask(ab, 5, " START DATE (Blank=Beginning)      :  ▒▒▓▒▒\x1d\x1d\x1d\x1d\x1d");
    if (startText == "X") return abort();
    const std::string endText = Ask(ab, 6, " END   DATE (Blank=End/Print last) :  ▒▒▓▒▒\x1d\x1d\x1d\x1d\x1d");
    if (endText == "X") return abort();
    sel.makeModelFilter = Ask(ab, 7, " MAKE & MODEL (Blank = any/all)    :  ▒▒▒▒▓\x1d\x1d\x1d\x1d\x1d");
    if (sel.makeModelFilter == "X") return abort();
    sel.tailFilter = Ask(ab, 8, " TAIL Number (Blank = any/all)     :  ▓▓▒▒▒\x1d\x1d\x1d\x1d\x1d");
    if (sel.tailFilter == "X") return abort();
    if (sel.makeModelFilter.empty()) sel.makeModelFilter = NoFilter;
    if (sel.tailFilter.empty()) sel.tailFilter = NoFilter;

    // Old marks are cleared only after all four questions are answered, so an X at a question
    // leaves them as they were. Esc in the sub-field step comes too late for that.
    for (auto& mark : ab.sums.marks) mark.clear();
    DrawSubFieldStep(ab);
    // Keys typed ahead are dropped here; a spare Enter would otherwise close the step before any
    // mark could be set.
    FlushKeyboard(ab);
    sel.totalsOnly = false;
    AlertSweep(ab);
    if (!RunSubFieldKeys(ab, sel)) return abort();

    s.SetColor(ColorRole::Normal);
    sel.selectionMarksLine = BuildMarksLine(ab);
    FindRange(ab, sel, startText, endText);
    return sel;
}

// Sums start from zero on each call, so a new selection replaces the previous result. The cursor
// is hidden here and stays hidden on return; SumsBox shows it again.
void SumSelected(Airbook& ab, const Selection& selection, const std::function<void(int line)>& counted) {
    for (int c = FirstNumericColumn; c <= CostTotalColumn; ++c) ab.sums.selectiveSums[Index(c)] = 0;
    TextScreen& s = ab.screen;
    {
        StatusColors status(s);
        s.Locate(StatusRow, 2);
        s.ShowCursor(false);
        s.Print(" SUMMING ");
    }

    const bool bothOpen = selection.makeModelFilter == NoFilter && selection.tailFilter == NoFilter;
    bool anyMark = false;
    for (int c = FirstNumericColumn; c <= LastTenthsColumn; ++c) anyMark = anyMark || !ab.sums.marks[Index(c)].empty();

    for (int n = selection.firstLine; n <= selection.lastLine; ++n) {
        const std::string& line = ab.Line(n);
        // A line passes if either filter matches the beginning of its column, so giving both
        // widens the selection. When only one is given, the other is still compared as the literal
        // NoFilter text.
        const bool filterPasses = bothOpen || ColumnText(line, 5).starts_with(selection.makeModelFilter) ||
                                  ColumnText(line, 6).starts_with(selection.tailFilter);
        if (!filterPasses) continue;
        // With marks set, one marked column with a value other than zero is enough, and the loop
        // stops at the first. The marks choose lines, not columns: a line that passes is added in
        // all its columns.
        bool subFieldPasses = !anyMark;
        for (int c = FirstNumericColumn; c <= LastTenthsColumn && !subFieldPasses; ++c)
            subFieldPasses = !ab.sums.marks[Index(c)].empty() && CellValue(ColumnText(line, c)) != 0;
        if (!subFieldPasses) continue;
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            ab.sums.selectiveSums[Index(c)] += CellValue(ColumnText(line, c));
        // The callback is optional and runs after the line has been added, in ascending line
        // order, so it sees sums that already include line n.
        if (counted) counted(n);
    }
}

void SumsBox(Airbook& ab) {
    TextScreen& s = ab.screen;
    s.Locate(17, 1);
    s.Print(BoxEdge("╔", "╦", "╗"));
    for (int group = 0; group < 4; ++group) {
        std::string row;
        // Four rows of six show 24 columns from FirstNumericColumn on, so titles, marks and sums
        // need an entry for each. A cell is the mark, four characters of title, "=" and six of
        // sum.
        for (int c = FirstNumericColumn + 6 * group; c < FirstNumericColumn + 6 * (group + 1); ++c) {
            const std::string& mark = ab.sums.marks[Index(c)];
            row += Cp437("║");
            row += mark.empty() ? " " : mark;
            row += Padded(ab.columnTitle[Index(c)], 4) + "=" + SumText(ab.sums.selectiveSums[Index(c)]);
        }
        row += Cp437("║");
        s.Locate(18 + group, 1);
        s.PrintGlyphs(row);
    }
    s.Locate(22, 1);
    s.Print(BoxEdge("╚", "╩", "╝"));

    // Drawing has moved the cursor, so it goes back to the grid cell being edited before it is
    // shown.
    s.Locate(ab.view.cursorRow, ab.view.cursorColumn);
    s.ShowCursor(true);
    s.SetCursorShape(1, 11);
    AlertSweep(ab);
}

// Only yearTotals is replaced; the selective sums keep their values. The status text and the
// hidden cursor are left for the caller to deal with.
void BalanceYear(Airbook& ab) {
    TextScreen& s = ab.screen;
    {
        StatusColors status(s);
        s.Locate(StatusRow, 1);
        s.ShowCursor(false);
        s.Print(" BALANCING ");
    }
    ab.sums.yearTotals = YearTotalsOfLines(ab.log.lines);
}

}  // namespace air
