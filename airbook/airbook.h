// The program state of the log-book, one object created at start-up and
// handed by reference to every concern (start-up and exit, the grid, the
// editor, the sums, the year file, the print job). The log is held as text
// lines exactly as the grid shows them; everything else reads those texts.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "centlog.h"
#include "column_layout.h"
#include "platform/machine.h"

namespace air {

inline constexpr int RowsPerScreen = 14;
inline constexpr int MaxLeftColumn = 13;
inline constexpr int MaxTopLine = EndMarkerLineNumber - RowsPerScreen + 1;  // 288
inline constexpr int FirstGridRow = 2;
inline constexpr int LastGridRow = FirstGridRow + RowsPerScreen - 1;  // 15
inline constexpr int FirstGridCol = 2;
inline constexpr int LastGridCol = 79;
inline constexpr int StatusRow = 16;

struct Selection {
    enum class Mode { Sum, Print };
    Mode mode = Mode::Sum;
    bool aborted = false;
    int firstLine = 1;
    int lastLine = EndMarkerLineNumber;
    std::string makeModelFilter = "_____";
    std::string tailFilter = "_____";
    bool totalsOnly = false;
    std::string selectionMarksLine;  // 135 characters
};

// Where the grid looks: the first line and column shown, where the shown
// part starts in the 157-character line, and the cursor.
struct GridView {
    int topLine = 1;
    int leftColumn = 1;
    int viewOffset = 1;
    // The cursor the next redraw puts back. The screen keeps a cursor of its
    // own, which every Print moves; drawing the grid and the sums box moves
    // it all over the screen, so the grid's place is kept here and restored.
    int cursorRow = FirstGridRow;
    int cursorColumn = FirstGridCol;
};

// The year being kept: its lines as the grid shows them and its header.
struct YearLogBook {
    std::string yearText;
    std::vector<std::string> lines;  // lines 1 to 301 (index 0 unused)
    std::string ownerName;           // 19 characters as stored
    std::string ownerId;             // 16 characters as stored
    std::string headerRecord;        // record 1 as loaded, so a save keeps its filler
    int lastDayLine = 1;
    std::string lastDayDate;
    bool modified = false;  // a save is due
    // The year's record in CENTURY.LGG does not match its lines (a save cut
    // off between the two files, a year copied without its record): the
    // next save writes the record, even when nothing was typed.
    bool centuryBehind = false;
    // CENTURY.LGG as the start read it, until what it says (the earlier
    // years' totals, centuryBehind) is worked out: SettleCentury.
    std::optional<std::string> centuryRead;
};

// The totals and the selective sums with what selects them.
struct SumsState {
    ColumnTotals priorTotals{};
    ColumnTotals yearTotals{};
    ColumnTotals selectiveSums{};
    std::array<std::string, 32> marks{};  // "*" or empty, columns 7 to 26
    Selection selection;
};

// How far the run has come, for the error handler and the exit: whether a
// failure must still save the year, and whether a missing menu program ends
// the run normally.
enum class Stage {
    Starting,     // no year in memory
    ReadingYear,  // the year file is being read (a new year's header written)
    Editing,      // the year is in memory and not saved this run
    WritingYear,  // the year file is being written: a failure is not saved through it
    Saved,        // the year file was written this run
    Leaving,      // leaving normally, looking for the menu program
};

struct Airbook : MachineParts {
    explicit Airbook(Machine& m) : MachineParts(m), layout(BuildColumnLayout()) {}

    const ColumnLayout& layout;

    ColumnTitles columnTitle;  // 1 to 31; 7 to 30 from the titles file
    std::string headingLine, labelLine, blankLine, endMarkerLine, selectPrefix;

    GridView view;
    YearLogBook log;
    SumsState sums;
    Stage stage = Stage::Starting;

    // The key the key loop is handling: a character, or 0 and the scan code.
    // Set by KeyLoop (an extended arrow as its character), cleared by the
    // start-up and the selection dialog, which leaves "X" when it is left
    // with Esc. Read in grid.cpp: SkipSeparators skips a separator the way
    // the key moved (MovingLeft), and the right end of the window puts the
    // cursor on the last column after a Right.
    Key handledKey{};

    // Whether the year was loaded this run. A run leaves either from the
    // year prompt, before the lines exist, or from the grid.
    bool YearLoaded() const {
        return stage == Stage::Editing || stage == Stage::WritingYear || stage == Stage::Saved ||
               (stage == Stage::Leaving && !log.lines.empty());
    }

    std::string& Line(int n) { return log.lines[static_cast<std::size_t>(n)]; }
    const std::string& Line(int n) const { return log.lines[static_cast<std::size_t>(n)]; }
};

// The whole program run; ends by throwing ProgramEnd.
void RunAirbook(Machine& machine);

// Start-up and exit (startup.cpp). StartAirbook runs everything up to the
// first key of the grid.
void StartAirbook(Airbook& ab);
void AlertSweep(Airbook& ab);
void FlushKeyboard(Airbook& ab);
// Works out what the century file read at the start says, once: the
// earlier years' totals and whether the year's record agrees with its
// lines. Before the first key, and before any save.
void SettleCentury(Airbook& ab);
// Leaves for the menu program. A missing menu program is reported the way
// the DOS program met it, as a failure: error 53 reaches the error handler
// (whose warning sweep sounds a second time), and the handler ends the run.
// It sees the Leaving stage and ends with status 0: the pilot left normally
// and the year was already saved.
[[noreturn]] void ExitToMenu(Airbook& ab);

// The year file (openlog.cpp).
void LoadYearLog(Airbook& ab);
void SaveYearLog(Airbook& ab);

// The grid (grid.cpp).
void DrawGrid(Airbook& ab);
void RedrawGrid(Airbook& ab);
void DrawRightEnd(Airbook& ab);
void ClampTopLine(Airbook& ab);
void SetLeftColumn(Airbook& ab, int column);
void ShiftWindowRight(Airbook& ab);
void ShiftWindowRightKeepingCursor(Airbook& ab);
void ShiftWindowLeft(Airbook& ab);
void SkipSeparators(Airbook& ab);
void SettleCursor(Airbook& ab);
void DrawKeyLegend(Airbook& ab);
void PageDown(Airbook& ab);
void PageUp(Airbook& ab);
void PageLeft(Airbook& ab);
void PageRight(Airbook& ab);
void ShiftLeft(Airbook& ab);
void LeftJustify(Airbook& ab);
void LastDay(Airbook& ab);

// The editor (editor.cpp).
void KeyLoop(Airbook& ab);
void HandleCharacter(Airbook& ab, std::uint8_t c);
void NextColumn(Airbook& ab);
void PreviousColumn(Airbook& ab);
void InsertLine(Airbook& ab);
void DeleteLine(Airbook& ab);

// Selection and sums (sums.cpp).
Selection SelectionDialog(Airbook& ab, Selection::Mode mode);
// Recomputes the selective sums over the selection; `counted` is called for
// every line that passes, after its columns were added (the print job's
// per-line work).
void SumSelected(Airbook& ab, const Selection& selection, const std::function<void(int line)>& counted = {});
void SumsBox(Airbook& ab);
void BalanceYear(Airbook& ab);

// The print job (plog.cpp).
void PrintJob(Airbook& ab, const Selection& selection);

}  // namespace air
