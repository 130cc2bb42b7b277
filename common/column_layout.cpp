// Building the column table and the fixed lines of the grid.
#include "column_layout.h"

#include <stdexcept>

#include "cp437.h"

namespace air {

// Decodes UTF-8 one character at a time and appends one CP437 byte for each, so a box character
// that takes three bytes in the source becomes one position in the line. That is what lets the
// fixed texts below line up with column starts.
std::string Cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp = b;
        // The lead byte gives its low bits and the number of bytes that follow, each adding six
        // bits. For │ (E2 94 82), cp goes 2, 0x94, 0x2502.
        int extra = 0;
        // clang-format off
        if (b >= 0xF0) { cp = b & 0x07; extra = 3; }
        else if (b >= 0xE0) { cp = b & 0x0F; extra = 2; }
        else if (b >= 0xC0) { cp = b & 0x1F; extra = 1; }
        // clang-format on
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        // Tested before the lookup, so the \x10 and \x11 in the label line pass through as the
        // bytes whose CP437 glyphs are triangles.
        if (cp < 32 || cp == 127) {
            out.push_back(static_cast<char>(cp));  // control bytes stand for themselves
            continue;
        }
        const auto byte = Cp437FromUnicode(cp);
        if (!byte) throw std::invalid_argument("no CP437 glyph in fixed text");
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

const ColumnLayout& BuildColumnLayout() {
    // Starts accumulate from the widths, with one position between columns for the bar: column 7
    // starts at 59, column 10 at 68, and column 30 covers 153 to 157, which is LineLength. The
    // bytes add up to RecordLength: 52 + 3 + 17 + 2 + 12 = 86. A changed width must also be
    // carried into the literal lines below.
    static const ColumnLayout layout = [] {
        ColumnLayout l;
        static constexpr int textWidths[] = {5, 8, 8, 19, 7, 5};
        int start = 1;
        for (int c = 1; c <= ColumnCount; ++c) {
            ColumnInfo& info = l.column[static_cast<std::size_t>(c)];
            if (c <= 6) {
                info.width = textWidths[c - 1];
                info.bytes = info.width;
                info.kind = ColumnKind::Text;
            } else if (c <= 9) {
                info.width = 2;
                info.bytes = 1;
                info.kind = ColumnKind::Count;
            } else if (c <= LastTenthsColumn) {
                info.width = 3;
                info.bytes = 1;
                info.kind = ColumnKind::Tenths;
            } else if (c == TotalTimeColumn) {
                info.width = 4;
                info.bytes = 2;
                info.kind = ColumnKind::TotalTime;
            } else {
                info.width = 5;
                info.bytes = 4;
                info.kind = ColumnKind::Cost;
            }
            if (c >= FirstNumericColumn && c <= LastTenthsColumn) info.letter = static_cast<char>('A' + (c - 7));
            info.start = start;
            start += info.width + 1;
        }
        return l;
    }();
    return layout;
}

// The result always has the column's full width: a line that ends before or inside the column is
// filled out with blanks.
std::string ColumnText(std::string_view line, int c) {
    const ColumnInfo& info = BuildColumnLayout()[c];
    const auto from = static_cast<std::size_t>(info.start - 1);
    if (from >= line.size()) return std::string(static_cast<std::size_t>(info.width), ' ');
    std::string text(line.substr(from, static_cast<std::size_t>(info.width)));
    text.resize(static_cast<std::size_t>(info.width), ' ');
    return text;
}

std::string MakeHeadingLine(const ColumnTitles& titles) {
    // 58 characters, with TAIL# spanning columns 5 and 6, so the first title lands at position 59.
    std::string line = Cp437("DATE │ FROM   │   TO   │REMARKS            │        TAIL#│");
    const std::string bar = Cp437("│");
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        std::string title = titles[static_cast<std::size_t>(c)];
        title.resize(6, ' ');
        if (c == TotalTimeColumn) {
            line += " TT ";
        } else {
            line += title.substr(0, static_cast<std::size_t>(BuildColumnLayout()[c].width));
        }
        if (c != LastColumn) line += bar;
    }
    return line;
}

std::string MakeLabelLine(std::string_view yearText) {
    std::string year(yearText.substr(0, 4));
    year.resize(4, ' ');
    return year + Cp437(
                      " ╘═════════════════╛              Make&Model───┘     └──appr──┘\x11────────« A/C Type »"
                      "─────────\x10┼\x11──{ Conditions }──\x10  \x11────«Pilot»─┘    │  $   COST    $  ");
}

// The decimal points are already in place, so a value written over a cell must keep the cell's
// width.
std::string MakeBlankLine() {
    return Cp437(
        "     │________│________│___________________│_______│_____│  │  │  │ . │ . │ . │ . │ . │ . │ . "
        "│ . │ . │ . │ . │ . │ . │ . │ . │ . │ . │  . │     │     │     ");
}

std::string MakeEndMarkerLine() { return std::string(LineLength, 'x'); }

std::string MakePlaceholderLine(int n) {
    // Right-aligned to four characters before the split: 7 gives "  / 7", 123 gives " 1/23".
    std::string number = std::to_string(n);
    number.insert(0, 4 - std::min<std::size_t>(4, number.size()), ' ');
    std::string line = MakeBlankLine();
    line.replace(0, 5, number.substr(0, 2) + "/" + number.substr(2, 2));
    return line;
}

std::string MakeSelectPrefix() { return std::string(25, ' ') + "Select on sub-fields(*)------>>>|"; }

}  // namespace air
