// The free-moving editor of the titles screen. There are no input fields:
// keys overwrite the screen cells inside a rectangle, and what is on the
// screen when End or Esc is pressed is what gets saved. The one idea is
// that after every move the cursor is "normalized": pushed off the fixed
// separators ("│" and "."), wrapped back into the rectangle, and a tone tells
// whether it stayed inside (click) or wrapped round from the bottom.
#include <cstdint>

#include "airtitle/airtitle.h"

namespace air {

namespace {

constexpr std::uint8_t Separator = 0xB3;  // "│"

// A title and its separator: Tab jumps this far from a title cell.
constexpr int TabDistance = TitleWidth + 1;

constexpr double ClickHz = 1000, ClickTicks = 0.051;
constexpr double WrapHz = 150, WrapTicks = 0.5;
constexpr double EnterWrapHz = 100, EnterWrapTicks = 0.1;

class AreaEditor {
public:
    AreaEditor(Console& console, const ScreenArea& area) : console_(console), screen_(console.Screen()), area_(area) {}

    void Run() {
        Place(area_.top, area_.left);
        for (;;) {
            if (!Act()) break;
            if (!NextKey()) break;
        }
        screen_.ShowCursor(false);
    }

private:
    // Acts on the current key; false when it ends editing.
    bool Act() {
        switch (key_) {
        case ch::Backspace:
            BackspaceStep();
            Normalize();
            return true;
        case ch::Tab:
            TabStep();
            Normalize();
            return true;
        case ch::Esc: return false;
        case ch::Enter:
            if (screen_.Row() >= area_.bottom) {
                Place(area_.top, area_.left);
                console_.Tone(EnterWrapHz, EnterWrapTicks);
                return true;
            }
            WriteKey();
            Normalize();
            return true;
        default:
            WriteKey();
            Normalize();
            return true;
        }
    }

    // Waits for a key the editor acts on; false when End ends editing.
    bool NextKey() {
        for (;;) {
            const Key k = console_.WaitKey();
            if (k.IsExtended()) {
                switch (k.scan) {
                case scan::Right: key_ = ch::Right; return true;
                case scan::Left: key_ = ch::Left; return true;
                case scan::Up: key_ = ch::Up; return true;
                case scan::Down: key_ = ch::Down; return true;
                case scan::Home:
                    Place(area_.top, area_.left);
                    Normalize();
                    continue;
                case scan::End: return false;
                default: continue;
                }
            }
            if (Ignored(k.ch)) continue;
            key_ = k.ch;
            return true;
        }
    }

    static bool Ignored(std::uint8_t c) {
        // 26 would put an end-of-file byte into the titles file, after which
        // neither program could read it again; it is refused like the other
        // control codes that have no meaning here.
        return c == ',' || c == '.' || (c >= 1 && c <= 7) || c == 10 || c == 11 || c == 12 || c == 26 || c >= 127;
    }

    void Place(int row, int col) {
        screen_.Locate(row, col);
        screen_.ShowCursor(true);
        screen_.SetCursorShape(2, 10);
    }

    // The key at the cursor: a character into the cell (the cursor moves on),
    // 28 to 31 moving the cursor, 13 to column 1 of the next row.
    void WriteKey() {
        if (key_ == NoKey) return;
        if (key_ == ch::Enter) {
            screen_.Locate(screen_.Row() + 1, 1);
            return;
        }
        // Down on the area's last row goes below it, and normalizing then
        // wraps the cursor to the top with the wrap tone.
        screen_.Put(static_cast<std::uint8_t>(key_));
    }

    bool IsSeparator() const {
        const std::uint8_t c = screen_.CharAt(screen_.Row(), screen_.Col());
        return c == Separator || c == '.';
    }

    // Moves over separators: leftward after Backspace and Left, else rightward.
    void SkipSeparators() {
        const int step = (key_ == ch::Backspace || key_ == ch::Left) ? -1 : 1;
        while (IsSeparator()) {
            const int col = screen_.Col() + step;
            if (col < 1 || col > TextScreen::Cols) break;
            screen_.Locate(screen_.Row(), col);
        }
    }

    void Normalize() {
        SkipSeparators();
        int row = screen_.Row();
        int col = screen_.Col();
        if (col > area_.right) {
            ++row;
            col = area_.left;
        } else if (col < area_.left) {
            col = area_.left;
        }
        if (row <= area_.bottom) {
            console_.Tone(ClickHz, ClickTicks);
        } else {
            console_.Tone(WrapHz, WrapTicks);
            row = area_.top;
            col = area_.left;
        }
        if (row < area_.top) row = area_.top;
        Place(row, col);
    }

    // The previous editable cell of the row is blanked; the cursor rests on it.
    void BackspaceStep() {
        screen_.Locate(screen_.Row(), screen_.Col() - 1);
        SkipSeparators();
        screen_.Put(' ');
        screen_.Locate(screen_.Row(), screen_.Col() - 1);
    }

    // Title cell to the value cell seven columns on; value cell back to the
    // row's first title cell.
    void TabStep() {
        const int col = screen_.Col();
        if (col + TabDistance > area_.right - 1) {
            screen_.Locate(screen_.Row(), area_.left);
        } else {
            screen_.Locate(screen_.Row(), col + TabDistance);
        }
    }

    static constexpr int NoKey = -1;

    Console& console_;
    TextScreen& screen_;
    ScreenArea area_;
    int key_ = NoKey;  // the key being acted on: a character code, or none
};

}  // namespace

void ScreenAreaEditor(Console& console, const ScreenArea& area) { AreaEditor(console, area).Run(); }

void ReadScreenArea(const TextScreen& screen, ColumnTexts& target, const ScreenArea& area) {
    for (int r = area.top; r <= area.bottom; ++r) {
        std::string text;
        for (int c = area.left; c <= area.right; ++c) text.push_back(static_cast<char>(screen.CharAt(r, c)));
        target[static_cast<std::size_t>(FirstNumericColumn + r - area.top)] = std::move(text);
    }
}

}  // namespace air
