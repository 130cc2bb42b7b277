// The titles program from start to the hand-over to saving: the pilot's
// name and identification when none is stored, the 24 rows of titles and
// totals, the NOTES box, the editing, and the read-back of the screen. The
// screen itself is the working copy: what the editor leaves in the cells is
// what is saved and printed.
#include <cmath>
#include <string>

#include "airtitle/airtitle.h"
#include "framer.h"
#include "number_text.h"
#include "text.h"

namespace air {

namespace {

constexpr int NotesLeft = 23;
constexpr int NotesWidth = 56;
constexpr int NotesTop = 6;
constexpr int NotesTone = 2000;

const ScreenArea EditArea{EditTop, EditBottom, EditLeft, EditRight};
const ScreenArea TitleCells{EditTop, EditBottom, EditLeft, EditRight - ValueWidth - 1};
const ScreenArea ValueCells{EditTop, EditBottom, TitleWidth + EditLeft + 1, EditRight};

bool IsHoursColumn(int column) { return column >= FirstHoursColumn && column <= TotalTimeColumn; }

// Everything up to the hand-over: every key the pilot gives is read here.
void EditScreen(Airtitle& at) {
    FillNoteLines(at);
    // The titles and record 1 are this program's until it ends: a second
    // titles program is told who has them before it reads anything. A
    // folder without a titles file is no log-book, and gets nothing written
    // into it, not even the lock.
    if (at.dir.Exists(TitlesFileName)) at.dir.HoldForRun(storage::slot::Titles, TitlesFileName);
    at.titleSet = ReadTitleSet(at.dir);
    PrepareSaves(at);
    if (at.titleSet.pilotName.empty()) {
        at.screen.Print("Your name:? ");
        at.titleSet.pilotName = LineInput(at.console);
        at.screen.Print("Cert / SS# / tel# / etc.? ");
        at.titleSet.pilotId = LineInput(at.console);
    }
    at.noteLines[1] = "*Name: " + at.titleSet.pilotName;
    at.noteLines[2] = "*ID #: " + at.titleSet.pilotId;
    LoadPreviousTotals(at);

    at.screen.SetColor(ColorRole::Normal);
    at.screen.Clear();
    for (int row = EditTop; row <= EditBottom; ++row) DrawTitleRow(at, row);
    DrawNotes(at);

    ScreenAreaEditor(at.console, EditArea);
    ReadScreenArea(at.screen, at.screenTitles, TitleCells);
    ReadScreenArea(at.screen, at.screenValues, ValueCells);
    ProcessSweep(at.console);
}

// Keeps the error handler in force for exactly this run.
class TrapInstalled {
public:
    explicit TrapInstalled(Airtitle& at) : errors_(at.errors) {
        errors_.Install([&at](int dosError) { TitleErrorTrap(at, dosError); });
    }
    ~TrapInstalled() { errors_.Install({}); }
    TrapInstalled(const TrapInstalled&) = delete;
    TrapInstalled& operator=(const TrapInstalled&) = delete;

private:
    ErrorPath& errors_;
};

// The screen as text for the ordinary terminal: trailing blanks and empty
// rows at the bottom left out, and no line end after the last row (the
// console adds one).
std::string ScreenFarewell(const TextScreen& screen) {
    std::string out;
    std::size_t keep = 0;
    for (int r = 1; r <= TextScreen::Rows; ++r) {
        std::string row = screen.RowText(r);
        row.erase(row.find_last_not_of(' ') + 1);
        if (r > 1) out += '\n';
        out += row;
        if (!row.empty()) keep = out.size();
    }
    out.resize(keep);
    return out;
}

}  // namespace

void FillNoteLines(Airtitle& at) {
    auto& n = at.noteLines;
    n[3] = "*MOVE CURSOR \x11\x17\x10...change Titles & Hours as desired!";
    n[4] = "*[End] / [Esc] = Process.";
    n[5] = "*Titles will apply to all years.";
    n[6] = "*TT's will be added to recorded times.";
    n[7] = "*All entries must be plus (+)";
    n[8] = "*Titles & TT's may be changed at your option.";
    n[9] = "   Insert diskette in A: or B:";
    n[10] = "   d:/>TITLE[Enter]....to return to this procedure.";
    n[11] = "   The Hard disc is automatically up-dated.";
    n[12] = "*Insert Previous Yrs Accumulated Total Hours (TT's)";
    n[13] = "   which will  not  be itemized (recorded) in log.";
    n[14] = "*FUEL, MISC & MAINT/RENTAL dedicated to Expense $";
}

namespace {

// The whole part and the tenth an hours field shows. Tenths that round to
// ten are carried into the whole part (2.96 shows as 3.0, not 2.1), as the
// printed totals page carries them.
struct HoursParts {
    double whole, tenths;
};
HoursParts HoursFieldParts(double total) {
    // The whole part is taken toward zero, so a negative total shows the
    // same digits as a positive one and reads back as it was typed.
    HoursParts p{std::trunc(total), 0};
    p.tenths = std::round((total - p.whole) * 10);
    if (std::fabs(p.tenths) == 10) {
        p.whole += p.tenths / 10;
        p.tenths = 0;
    }
    return p;
}

Precision FieldPrecision(int column) { return column >= FirstCostColumn ? Precision::Double : Precision::Single; }

}  // namespace

std::string ValueField(int column, double total) {
    if (!IsHoursColumn(column))
        return Last("      " + NumberText(std::trunc(total), FieldPrecision(column)), ValueWidth);
    const HoursParts p = HoursFieldParts(total);
    std::string wholeText = NumberText(p.whole, Precision::Single);
    // A total between -1 and 0 keeps its sign, which a whole part of 0
    // would otherwise drop.
    if (total < 0 && p.whole == 0) wholeText = "-0";
    const std::string tenthsText = NumberText(p.tenths, Precision::Single);
    const auto digit = tenthsText.find_first_of("0123456789");
    return Last("     " + wholeText, 5) + "." + tenthsText.substr(digit, 1);
}

bool FieldShows(int column, double total) {
    // The whole part's digits (and sign) must fit: the leading blank that
    // NumberText gives a positive number is no digit.
    const bool hours = IsHoursColumn(column);
    const double whole = hours ? HoursFieldParts(total).whole : std::trunc(total);
    const std::string digits = Trimmed(NumberText(whole, hours ? Precision::Single : FieldPrecision(column)));
    const std::size_t room = hours ? 5 : ValueWidth;
    return digits.size() <= room && digits.find_first_not_of("-0123456789") == std::string::npos;
}

void DrawTitleRow(Airtitle& at, int row) {
    TextScreen& s = at.screen;
    const int column = row - EditTop + FirstNumericColumn;
    s.SetColor(ColorRole::Normal);
    s.Print(Last(NumberText(column, Precision::Single), 2) + ".- ");
    s.SetColor(ColorRole::Bar);
    s.PrintGlyphs(at.titleSet.Title(column) + "\xB3" + ValueField(column, at.Total(column)));
    // The last row ends without a line end, so the screen never scrolls.
    if (row < EditBottom) s.EndLine();
}

void DrawNotes(Airtitle& at) {
    TextScreen& s = at.screen;
    s.SetColor(ColorRole::NotesFrame);
    s.Locate(NotesTop, NotesLeft);
    int width = NotesWidth;
    Framer(at.console, NotesLeft, width, NoteCount, NotesTop, NotesTone);
    // From here on `width` is the inside width of the frame.
    s.SetColor(ColorRole::Prompt);
    s.Locate(NotesTop, NotesLeft + width / 2 - 1);
    s.Print("NOTES");
    s.EndLine();
    for (int n = 1; n <= NoteCount; ++n) {
        std::string line = at.noteLines[static_cast<std::size_t>(n)];
        line.resize(static_cast<std::size_t>(width - 2), ' ');
        s.Locate(s.Row(), NotesLeft + 1);
        s.PrintGlyphs(" " + line);
        s.EndLine();
    }
    s.Locate(1, 21);
    s.Print("number of");
    s.Locate(4, 21);
    s.Print("hrs");
    s.Locate(22, 21);
    s.Print("dollars");
}

void ProcessSweep(Console& console) {
    for (int hz = 4100; hz >= 100; hz -= 200) console.Tone(hz, 0.1);
}

void EndTitleProgram(Airtitle& at, int status) {
    at.console.SetFarewell(ScreenFarewell(at.screen));
    throw ProgramEnd{status, {}};
}

void RunAirtitle(Machine& machine) {
    Airtitle at(machine);
    TrapInstalled trap(at);
    // What the run holds goes with it.
    struct EndOfRun {
        DataDir& dir;
        ~EndOfRun() { dir.EndRun(); }
    } endOfRun{at.dir};
    at.dir.SetProgram("airtitle");
    try {
        at.dir.RemoveLeftovers();
        EditScreen(at);
        SavePreviousTotals(at);  // ends the run: it never returns
    } catch (const TerminationRequest& request) {
        // The terminal is gone or the program was told to stop. Before the
        // pilot pressed End or Esc nothing has been written, and nothing is:
        // a field may be half-typed, and the page could not be printed with
        // no one there to answer the printer prompt. After End the files are
        // already saved whole; only the page is left unfinished.
        EndTitleProgram(at, 128 + request.signal);
    }
}

}  // namespace air
