// Line input shared by every console backend: the prompts of both programs
// read their answers through it, so its editing rules are the same in the
// terminal and in the scripted tests.
#include "platform/console.h"

#include <vector>

namespace air {

namespace {
constexpr int kUnderlineFirstScan = 6;
constexpr int kUnderlineLastScan = 7;
}  // namespace

std::string LineInput(Console& console, int maxLength) {
    TextScreen& screen = console.Screen();
    const int row = screen.Row();
    const int startCol = screen.Col();
    const int room = TextScreen::Cols - startCol + 1;
    const int limit = std::min(maxLength, room);
    std::string typed;
    std::vector<Cell> covered;  // the cells the answer was typed over
    // The PC's own cursor, an underline, while the answer is typed (a block
    // would hide the shaded field under it); the shape found is put back.
    const int firstScan = screen.CursorFirstScan();
    const int lastScan = screen.CursorLastScan();
    screen.ShowCursor(true);
    screen.SetCursorShape(kUnderlineFirstScan, kUnderlineLastScan);

    auto restoreLast = [&] {
        const int col = startCol + static_cast<int>(typed.size()) - 1;
        screen.SetCell(row, col, covered.back());
        covered.pop_back();
        typed.pop_back();
        screen.Locate(row, col);
    };

    for (;;) {
        const Key key = console.WaitKey();
        if (key.IsExtended()) {
            if (key.scan == scan::Left && !typed.empty()) restoreLast();
            continue;
        }
        switch (key.ch) {
        case ch::Enter:
            screen.Locate(row, std::min(startCol + static_cast<int>(typed.size()), TextScreen::Cols));
            screen.EndLine();
            screen.SetCursorShape(firstScan, lastScan);
            return typed;
        case ch::Backspace:
            if (!typed.empty()) restoreLast();
            continue;
        case ch::Esc:
            while (!typed.empty()) restoreLast();
            continue;
        default: break;
        }
        if (key.ch < 32 || key.ch == 127) continue;
        if (static_cast<int>(typed.size()) >= limit) {
            console.Bell();
            continue;
        }
        const int col = startCol + static_cast<int>(typed.size());
        covered.push_back(screen.At(row, col));
        screen.Locate(row, col);
        screen.Put(key.ch);
        typed.push_back(static_cast<char>(key.ch));
        // Keep the cursor on the row even after the last column.
        screen.Locate(row, std::min(col + 1, TextScreen::Cols));
    }
}

}  // namespace air
