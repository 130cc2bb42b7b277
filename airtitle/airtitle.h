// The titles program: one screen on which the pilot edits the titles of the
// log's numeric columns 7 to 30 and the totals carried forward from the years
// before the log, then saves both, prints them on one page and ends. The
// program's state is one object created at start-up and handed by reference
// to each concern: the program run (title_run.cpp), the area editor
// (area_editor.cpp), the previous-years totals (previous_totals.cpp) and the
// error handler (title_error_trap.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "centlog.h"
#include "column_layout.h"
#include "platform/machine.h"
#include "title_set.h"

namespace air {

// The screen's editing area, which shows the log columns FirstNumericColumn
// to LastColumn (7 to 30) as rows 1 to 24.
inline constexpr int ValueWidth = 7;
inline constexpr int EditTop = 1;
inline constexpr int EditBottom = LastColumn - FirstNumericColumn + EditTop;  // 24
inline constexpr int EditLeft = 6;
inline constexpr int EditRight = TitleWidth + EditLeft + ValueWidth;  // 19
inline constexpr int NoteCount = 14;

// Texts read back from the screen, indexed by log column 7 to 30.
using ColumnTexts = std::array<std::string, 32>;

struct Airtitle : MachineParts {
    explicit Airtitle(Machine& m) : MachineParts(m) {}

    TitleSet titleSet;
    std::array<std::string, NoteCount + 1> noteLines;  // 1 to 14
    ColumnTotals previousTotals{};                     // 7 to 31
    ColumnTexts screenTitles;                          // 6 characters each
    ColumnTexts screenValues;                          // 7 characters each

    double& Total(int column) { return previousTotals[static_cast<std::size_t>(column)]; }
};

// The whole program run; ends by throwing ProgramEnd and starts no other
// program.
void RunAirtitle(Machine& machine);

// The program run (title_run.cpp).
void FillNoteLines(Airtitle& at);
void DrawTitleRow(Airtitle& at, int row);
void DrawNotes(Airtitle& at);
void ProcessSweep(Console& console);
// The text of a column's value field as the screen shows it.
std::string ValueField(int column, double total);
// Whether the field can show the total's whole part (a value of a converted
// or hand-made CENTURY.LGG may be wider than its field).
bool FieldShows(int column, double total);
// Ends the run: the last screen is left for the terminal to show once the
// program's own screen is gone.
[[noreturn]] void EndTitleProgram(Airtitle& at, int status);

// The area editor (area_editor.cpp). Rows and columns count from 1.
struct ScreenArea {
    int top, bottom, left, right;
};
void ScreenAreaEditor(Console& console, const ScreenArea& area);
void ReadScreenArea(const TextScreen& screen, ColumnTexts& target, const ScreenArea& area);

// The previous-years totals (previous_totals.cpp).
// Before anything is typed: the files the end will write must let it (a
// protected one is told now), and room for both saves is set aside.
void PrepareSaves(Airtitle& at);
void LoadPreviousTotals(Airtitle& at);
// Saves titles and record 1, prints the page, and ends the program: saving
// is the last thing the titles program does, so the caller never goes on.
[[noreturn]] void SavePreviousTotals(Airtitle& at);
void PrintPreviousTotals(Airtitle& at);
// The product's notice of rights on the printed page (the same text as on
// the log-book's pages).
inline constexpr std::string_view NoticeOfRights = "Copyright (C) AirLedger developers";

// The error handler (title_error_trap.cpp): printer not ready (24, 25) asks
// for the printer and returns so the operation is tried again; any other
// failure shows its number and ends the program.
void TitleErrorTrap(Airtitle& at, int dosError);

}  // namespace air
