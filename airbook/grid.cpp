// The working screen: heading, a window of 14 lines by 78 characters over
// the year, the label row and the key legend, and every way the window
// moves. The cursor is kept on a cell of the window by reading back what
// the screen shows under it: separators and fixed decimal points are never
// a cursor cell.
#include <algorithm>
#include <string>

#include "airbook/airbook.h"

namespace air {

namespace {

constexpr int kWindowWidth = 78;

// offset counts from 1 and must not pass the end of the line by more than one, or substr throws. A
// short rest is filled with blanks: offset 90 in a 157-character line leaves 68 characters and
// adds 10.
std::string Window(const std::string& line, int offset) {
    std::string part = line.substr(static_cast<std::size_t>(offset - 1), kWindowWidth);
    part.resize(kWindowWidth, ' ');
    return part;
}

const std::string& Block() {
    static const std::string block = Cp437("█");
    return block;
}

// Backspace and cursor-left step over a separator to the left.
bool MovingLeft(const Key& key) { return !key.IsExtended() && (key.ch == ch::Backspace || key.ch == ch::Left); }

void DrawRows(Airbook& ab) {
    TextScreen& s = ab.screen;
    s.Locate(1, 1);
    s.SetColor(ColorRole::Bar);
    s.PrintGlyphs(" " + Window(ab.headingLine, ab.view.viewOffset) + " ");
    s.SetColor(ColorRole::Normal);
    s.Locate(FirstGridRow, 1);
    s.ShowCursor(false);
    for (int r = 0; r < RowsPerScreen; ++r) {
        s.Locate(FirstGridRow + r, 1);
        s.PrintGlyphs(Block() + Window(ab.Line(ab.view.topLine + r), ab.view.viewOffset) + Block());
    }
}

// Label row and cursor: the end of every drawing.
void FinishDrawing(Airbook& ab) {
    TextScreen& s = ab.screen;
    s.SetColor(ColorRole::Bar);
    s.Locate(StatusRow, 1);
    s.Print(" " + Window(ab.labelLine, ab.view.viewOffset) + " ");
    s.Locate(ab.view.cursorRow, ab.view.cursorColumn);
    s.ShowCursor(true);
    s.SetCursorShape(1, 11);
    SkipSeparators(ab);
    // Skipping to the right can end on the frame in column 80. From a cursorColumn of 79 on a
    // separator, the cursor goes back to 78.
    if (s.Col() == TextScreen::Cols) {
        s.Locate(ab.view.cursorRow, ab.view.cursorColumn - 1);
        s.SetCursorShape(1, 11);
    }
    s.SetColor(ColorRole::Normal);
}

}  // namespace

void DrawKeyLegend(Airbook& ab) {
    // clang-format off
    static const char* const legend[] = {
        "  [Home]=Pg lft   [End]=Pg rgt   [Pg Dn]=Page Dwn  [Pg Up]=Page Up  [Esc]=Abort ",
        "  [F2]=PRINT  [F3]=SUM   [Ctrl-Crsr lft]=Lft Just   [Ctrl-Crsr rgt]=Shift lft   ",
        "  [Ins] =Ins line  [Alt-F1]=Del line  [Ctrl-Home]=Last Day  [Shift-Tab]=Bck Tab ",
    };
    // clang-format on
    TextScreen& s = ab.screen;
    s.SetColor(ColorRole::Bar);
    // The legend takes rows 23 to 25. Drawing the grid touches only rows 1 to 16, so it leaves the
    // legend standing.
    for (int i = 0; i < 3; ++i) {
        s.Locate(23 + i, 1);
        s.Print(legend[i]);
    }
    s.SetColor(ColorRole::Normal);
}

void DrawGrid(Airbook& ab) {
    DrawRows(ab);
    FinishDrawing(ab);
}

void RedrawGrid(Airbook& ab) {
    ab.view.viewOffset = ab.layout[ab.view.leftColumn].start;
    // The last offset that passes is 79, since 79 + 78 is 157; from 80 on, the window is set to
    // the fixed right end instead.
    if (ab.view.viewOffset + kWindowWidth > LineLength) {
        AlertSweep(ab);
        if (ab.handledKey == Key::Char(ch::Right)) {
            ab.view.cursorColumn = LastGridCol - (ab.layout[LastColumn].start - ab.layout[TotalTimeColumn].start) + 1;
        }
        DrawRightEnd(ab);
        return;
    }
    DrawGrid(ab);
}

void DrawRightEnd(Airbook& ab) {
    ab.view.leftColumn = MaxLeftColumn;
    ab.view.viewOffset = ab.layout[MaxLeftColumn].start;
    DrawRows(ab);
    FlushKeyboard(ab);
    FinishDrawing(ab);
}

// Callers may move topLine out of range first and leave the correction to this: PageDown from 280
// gives 294, which becomes 288, and PageUp from 5 gives -9, which becomes 1. The cursor is taken
// from the screen, so a cursorRow set by the caller is replaced.
void ClampTopLine(Airbook& ab) {
    if (ab.view.topLine > MaxTopLine) {
        ab.view.topLine = MaxTopLine;
        FlushKeyboard(ab);
        AlertSweep(ab);
    } else if (ab.view.topLine < 1) {
        FlushKeyboard(ab);
        AlertSweep(ab);
        ab.view.topLine = 1;
    }
    ab.view.cursorRow = std::clamp(ab.screen.Row(), FirstGridRow, LastGridRow);
    ab.view.cursorColumn = ab.screen.Col();
    RedrawGrid(ab);
}

void SetLeftColumn(Airbook& ab, int column) {
    ab.view.leftColumn = column;
    // Both ends lead to MaxLeftColumn: 14 stays at 13, and 0, a step left from column 1, goes
    // round to the right end.
    if (ab.view.leftColumn > MaxLeftColumn || ab.view.leftColumn < 1) ab.view.leftColumn = MaxLeftColumn;
    ab.view.cursorRow = ab.screen.Row();
    RedrawGrid(ab);
}

void ShiftWindowRight(Airbook& ab) { SetLeftColumn(ab, ab.view.leftColumn + 1); }

void ShiftWindowRightKeepingCursor(Airbook& ab) {
    // The leftmost column and its separator leave the window, so the cursor moves back by as much
    // to stay on its text: from 80 with a width of 5 it goes to 74. This must be worked out before
    // leftColumn changes.
    ab.view.cursorColumn = ab.screen.Col() - (ab.layout[ab.view.leftColumn].width + 1);
    ShiftWindowRight(ab);
}

void ShiftWindowLeft(Airbook& ab) {
    ab.view.cursorColumn = FirstGridCol;
    SetLeftColumn(ab, ab.view.leftColumn - 1);
}

void SkipSeparators(Airbook& ab) {
    TextScreen& s = ab.screen;
    const int step = MovingLeft(ab.handledKey) ? -1 : 1;
    for (;;) {
        const std::uint8_t c = s.CharAt(s.Row(), s.Col());
        // The rows must already be drawn, since the screen is read and not the line. The frame's
        // block is no separator, so the skip stops on it in column 1 or 80, which SettleCursor
        // takes as the sign to shift the window.
        if (c != 0xB3 && c != '.') break;
        const int next = s.Col() + step;
        if (next < 1 || next > TextScreen::Cols) break;
        s.Locate(s.Row(), next);
    }
    s.ShowCursor(true);
    s.SetCursorShape(2, 10);
}

void SettleCursor(Airbook& ab) {
    TextScreen& s = ab.screen;
    for (;;) {
        SkipSeparators(ab);
        if (s.Col() == TextScreen::Cols) {
            ShiftWindowRightKeepingCursor(ab);
            // After the shift the cursor may stand on another separator, so the check runs again.
            continue;
        }
        break;
    }
    if (s.Col() == 1) ShiftWindowLeft(ab);
    // Enter or Down on row 15 leads to row 16; the window then moves one line and ClampTopLine
    // brings the cursor back to row 15.
    if (s.Row() > LastGridRow) {
        ab.console.Tone(150, 0.5);
        ab.view.cursorRow = LastGridRow;
        ab.view.topLine += 1;
        ClampTopLine(ab);
    }
    if (s.Row() < FirstGridRow) {
        ab.view.cursorRow = FirstGridRow;
        ab.view.topLine -= 1;
        ClampTopLine(ab);
    }
}

void PageDown(Airbook& ab) {
    ab.view.leftColumn = 1;
    ab.view.topLine += RowsPerScreen;
    ClampTopLine(ab);
}

void PageUp(Airbook& ab) {
    ab.view.leftColumn = 1;
    ab.view.topLine -= RowsPerScreen;
    ClampTopLine(ab);
}

void PageLeft(Airbook& ab) {
    FlushKeyboard(ab);
    ab.view.leftColumn = 1;
    ab.view.cursorColumn = FirstGridCol;
    ab.view.cursorRow = ab.screen.Row();
    RedrawGrid(ab);
}

void PageRight(Airbook& ab) {
    ab.view.cursorColumn = LastGridCol - ab.layout[TotalTimeColumn].width -
                           (ab.layout[LastColumn].start - ab.layout[TotalTimeColumn].start);
    ab.view.cursorRow = ab.screen.Row();
    // Going past RedrawGrid avoids its alert and keeps the cursor column set above.
    DrawRightEnd(ab);
}

void ShiftLeft(Airbook& ab) {
    ab.screen.Locate(ab.screen.Row(), FirstGridCol);
    ab.view.cursorColumn = FirstGridCol;
    ShiftWindowRight(ab);
}

void LeftJustify(Airbook& ab) {
    ab.screen.Locate(ab.screen.Row(), FirstGridCol);
    // Nothing is redrawn here, so the view's column is set as well; otherwise a later DrawGrid
    // could restore an older one.
    ab.view.cursorColumn = FirstGridCol;
}

void LastDay(Airbook& ab) {
    ab.view.topLine = std::min(ab.log.lastDayLine, MaxTopLine);
    ab.view.leftColumn = 1;
    ab.view.cursorRow = FirstGridRow;
    ab.view.cursorColumn = FirstGridCol;
    RedrawGrid(ab);
}

}  // namespace air
