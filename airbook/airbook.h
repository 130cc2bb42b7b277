// The program state of the log-book, one object created at start-up and
// handed by reference to every concern (start-up and exit, the grid, the
// editor, the sums, the year file, the print job). The log is held as text
// lines exactly as the grid shows them; everything else reads those texts.
#pragma once

#include <array>
#include <functional>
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

struct Airbook {
    explicit Airbook(Machine& m)
        : machine(m), console(m.console), screen(m.console.Screen()), errors(m.errors), dir(m.dir),
          printer(m.printer), system(m.system), layout(BuildColumnLayout()) {}

    Machine& machine;
    Console& console;
    TextScreen& screen;
    ErrorPath& errors;
    DataDir& dir;
    Printer& printer;
    SystemServices& system;
    const ColumnLayout& layout;

    std::string yearText;
    ColumnTitles columnTitle;         // 1 to 31; 7 to 30 from the titles file
    std::vector<std::string> yearLog; // lines 1 to 301 (index 0 unused)

    std::string headingLine, labelLine, blankLine, endMarkerLine, selectPrefix;

    int topLine = 1;
    int leftColumn = 1;
    int viewOffset = 1;
    int cursorRow = FirstGridRow;
    int cursorColumn = FirstGridCol;
    int lastDayLine = 1;
    std::string lastDayDate;
    bool logModified = false;
    std::string ownerName;  // 19 characters as stored
    std::string ownerId;    // 16 characters as stored
    std::string headerRecord;  // record 1 as loaded, so a save keeps its filler

    // The key being handled: a character, or 0 and the scan code.
    Key key{};

    ColumnTotals priorTotals{};
    ColumnTotals yearTotals{};
    ColumnTotals selectiveSums{};
    std::array<std::string, 32> marks{};  // "*" or empty, columns 7 to 26
    Selection selection;

    // Set while the year file itself is being read or written, so the error
    // handler does not try to save the year through the file that failed.
    bool inYearFile = false;
    // How far the run has come, for the error handler and the exit.
    bool yearLoaded = false;     // the year log is in memory
    bool yearSaved = false;      // the year file was written this run
    bool exiting = false;        // leaving normally, looking for the menu program
    bool savingForTrap = false;  // the handler is saving the year before ending

    std::string& Line(int n) { return yearLog[static_cast<std::size_t>(n)]; }
    const std::string& Line(int n) const { return yearLog[static_cast<std::size_t>(n)]; }
    double& Total(ColumnTotals& t, int c) { return t[static_cast<std::size_t>(c)]; }
};

// The whole program run; ends by throwing ProgramEnd.
void RunAirbook(Machine& machine);

// Start-up and exit (startup.cpp). StartAirbook runs everything up to the
// first key of the grid.
void StartAirbook(Airbook& ab);
void AlertSweep(Airbook& ab);
void FlushKeyboard(Airbook& ab);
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
