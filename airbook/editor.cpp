// The grid's key loop: every key the pilot presses while working in the
// grid. Typing overwrites one character of the line in place (nothing is
// ever shifted or validated), so a line keeps its 157 characters, its
// separators and its fixed decimal points whatever is typed.
#include <string>

#include "airbook/airbook.h"
#include "unused_line.h"

namespace air {

namespace {

// Works from the screen's own cursor, not view.cursorRow, so it must be asked before a drawing
// moves that cursor. With topLine 15 and the cursor on screen row 4 it gives 15 + 4 - 2 = 17.
int LineUnderCursor(const Airbook& ab) { return ab.view.topLine + ab.screen.Row() - FirstGridRow; }

// Stores a typed byte at the line position shown in screen column `col`.
void StoreCharacter(Airbook& ab, std::uint8_t c, int col) {
    ab.log.modified = true;
    const int line = LineUnderCursor(ab);
    if (line < 1 || line > EntryCapacity) return;  // the end-marker row is never changed
    ab.log.lastDayDate = ab.Line(line).substr(0, 5);
    ab.log.lastDayLine = line;
    // Screen column 2 shows the character at viewOffset, counted from 1: with viewOffset 24,
    // column 5 is position 27, stored at index 26.
    const int position = ab.view.viewOffset + col - FirstGridCol;
    if (position >= 1 && position <= LineLength)
        ab.Line(line)[static_cast<std::size_t>(position - 1)] = static_cast<char>(c);
}

void SelectiveSums(Airbook& ab) {
    ab.screen.SetColor(ColorRole::Normal);
    // The dialog and the box move the screen's cursor, so its place is saved first for the closing
    // DrawGrid to restore.
    ab.view.cursorRow = ab.screen.Row();
    ab.view.cursorColumn = ab.screen.Col();
    const Selection selection = SelectionDialog(ab, Selection::Mode::Sum);
    if (!selection.aborted) {
        ab.sums.selection = selection;
        ab.screen.SetColor(ColorRole::Normal);
        SumsBox(ab);
        SumSelected(ab, selection);
        ab.screen.SetColor(ColorRole::Prompt);
        SumsBox(ab);
    }
    // DrawGrid keeps viewOffset as it is; RedrawGrid would work it out again and call AlertSweep
    // at the right end.
    DrawGrid(ab);
}

void Printout(Airbook& ab) {
    const Selection selection = SelectionDialog(ab, Selection::Mode::Print);
    if (!selection.aborted) {
        ab.sums.selection = selection;
        ab.screen.SetColor(ColorRole::Normal);
        SumsBox(ab);
        PrintJob(ab, selection);
    }
    DrawGrid(ab);
}

// Whether line n holds anything a pilot typed (the rule every reader of
// the log shares).
bool IsEntry(const Airbook& ab, int n) { return !IsUnusedLine(ab.Line(n)); }

}  // namespace

void HandleCharacter(Airbook& ab, std::uint8_t c) {
    TextScreen& s = ab.screen;
    switch (c) {
    case ch::Enter:
        s.Locate(s.Row() + 1, FirstGridCol);
        SettleCursor(ab);
        return;
    case ch::Backspace: {
        if (s.Col() <= FirstGridCol) {
            AlertSweep(ab);
            return;
        }
        s.Locate(s.Row(), s.Col() - 1);
        SkipSeparators(ab);
        // The column is noted before Put moves the cursor: both the Locate and StoreCharacter need
        // the cell that was blanked.
        const int col = s.Col();
        s.Put(' ');
        s.Locate(s.Row(), col);
        StoreCharacter(ab, ' ', col);
        SettleCursor(ab);
        return;
    }
    case ch::Tab: NextColumn(ab); return;
    // The save must come first, because ExitToMenu does not return; that is also why no break
    // follows.
    case ch::Esc: SaveYearLog(ab); ExitToMenu(ab);
    case '.':
    case ',': return;
    default: break;
    }
    // This also keeps the separator, 0xB3, from being typed into a line, where SkipSeparators
    // would take it for a column edge.
    if (c > 127) return;
    if (c < 32 && (c < ch::Right || c > ch::Down)) {
        // Other control characters change no line; the console would only
        // show their glyph, so they are left out.
        return;
    }
    s.SetColor(ColorRole::Prompt);
    const int col = s.Col();
    s.Put(c);
    if (c >= 32) StoreCharacter(ab, c, col);
    SettleCursor(ab);
}

void NextColumn(Airbook& ab) {
    TextScreen& s = ab.screen;
    const int p = ab.view.viewOffset + s.Col() - FirstGridCol;
    for (int c = ab.view.leftColumn; c <= LastColumn; ++c) {
        // p is the line position under the cursor; a column starting right after it does not
        // count. With viewOffset 1 and the cursor in screen column 5, p is 4, so a start of 7
        // qualifies and gives screen column 8.
        if (ab.layout[c].start < p + 2) continue;
        const int screenCol = ab.layout[c].start - ab.view.viewOffset + FirstGridCol;
        if (screenCol >= LastGridCol) {
            ShiftWindowRightKeepingCursor(ab);
        } else {
            s.Locate(s.Row(), screenCol);
        }
        return;
    }
    AlertSweep(ab);
}

void PreviousColumn(Airbook& ab) {
    TextScreen& s = ab.screen;
    const int p = ab.view.viewOffset + s.Col() - FirstGridCol;
    int found = ab.view.leftColumn;
    for (int c = LastColumn; c >= ab.view.leftColumn; --c) {
        if (ab.layout[c].start <= p + 2) {
            found = c;
            break;
        }
    }
    // The goal is the column before the one found. Testing found <= 1 first keeps layout[0] from
    // being read. A goal left of the window is reached by ShiftWindowLeft, which puts the cursor
    // on its first character; from column 1 the window goes round to the right end.
    if (found <= 1 || ab.layout[found - 1].start < ab.view.viewOffset) {
        ShiftWindowLeft(ab);
        return;
    }
    s.Locate(s.Row(), ab.layout[found - 1].start - ab.view.viewOffset + FirstGridCol);
}

void InsertLine(Airbook& ab) {
    const int line = LineUnderCursor(ab);
    // Nothing may be pushed out of the year: an entry on line 300 stays.
    if (line > EntryCapacity || IsEntry(ab, EntryCapacity)) {
        AlertSweep(ab);
        return;
    }
    for (int i = EntryCapacity; i > line; --i) ab.Line(i) = ab.Line(i - 1);
    ab.Line(line) = ab.blankLine;
    ab.view.leftColumn = 1;
    ab.view.cursorColumn = FirstGridCol;
    ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
    ab.view.cursorRow = ab.screen.Row();
    ab.log.modified = true;
    RedrawGrid(ab);
}

void DeleteLine(Airbook& ab) {
    const int line = LineUnderCursor(ab);
    if (line > EntryCapacity) {
        AlertSweep(ab);
        return;
    }
    for (int i = line; i < EntryCapacity; ++i) ab.Line(i) = ab.Line(i + 1);
    ab.Line(EntryCapacity) = ab.blankLine;
    ab.view.cursorColumn = ab.screen.Col();
    ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
    ab.view.cursorRow = ab.screen.Row();
    ab.log.modified = true;
    RedrawGrid(ab);
}

void KeyLoop(Airbook& ab) {
    for (;;) {
        const Key key = ab.console.WaitKey();
        ab.handledKey = key;
        if (!key.IsExtended()) {
            HandleCharacter(ab, key.ch);
            continue;
        }
        auto asCharacter = [&](std::uint8_t c) {
            // MovingLeft rejects extended keys and RedrawGrid compares with the plain Right
            // character, so the arrow must be in handledKey as a character before the cursor
            // moves.
            ab.handledKey = Key::Char(c);
            HandleCharacter(ab, c);
        };
        switch (key.scan) {
        case scan::Right: asCharacter(ch::Right); break;
        case scan::Left: asCharacter(ch::Left); break;
        case scan::Up: asCharacter(ch::Up); break;
        case scan::Down: asCharacter(ch::Down); break;
        case scan::Home: PageLeft(ab); break;
        case scan::End: PageRight(ab); break;
        case scan::PgDn: PageDown(ab); break;
        case scan::PgUp: PageUp(ab); break;
        case scan::Ins: InsertLine(ab); break;
        case scan::AltF1: DeleteLine(ab); break;
        case scan::CtrlHome: LastDay(ab); break;
        case scan::CtrlRight: ShiftLeft(ab); break;
        case scan::CtrlLeft: LeftJustify(ab); break;
        case scan::F3: SelectiveSums(ab); break;
        case scan::F2: Printout(ab); break;
        case scan::ShiftTab: PreviousColumn(ab); break;
        default: break;
        }
    }
}

}  // namespace air
