// The column table of an entry line: where each of the 30 columns stands in
// the 157-character line, how wide it is on screen and in the year file, and
// the fixed lines built from it (heading, label, blank, end marker). The
// screen, the year file, the sums and the printout all address columns
// through this one table.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace air {

enum class ColumnKind { Text, Count, Tenths, TotalTime, Cost };

struct ColumnInfo {
    int start = 0;  // position of the first character in the line, from 1
    int width = 0;  // characters in the line and on screen
    int bytes = 0;  // bytes in a year-file record
    ColumnKind kind = ColumnKind::Text;
    char letter = 0;  // selection-dialog letter of columns 7 to 26
};

inline constexpr int ColumnCount = 30;
inline constexpr int FirstNumericColumn = 7;
inline constexpr int LastTenthsColumn = 26;
inline constexpr int LastCountColumn = 9;  // 7 to 9 count; 10 to 27 are hours
inline constexpr int FirstHoursColumn = 10;
inline constexpr int TotalTimeColumn = 27;
inline constexpr int FirstCostColumn = 28;  // 28 to 30 hold money, summed in double precision
inline constexpr int LastCostColumn = 30;
inline constexpr int LastColumn = 30;
// No column of the line: the sum of the cost columns, kept with the totals
// and written to the century file after them.
inline constexpr int CostTotalColumn = 31;
inline constexpr int LineLength = 157;
inline constexpr int RecordLength = 86;
inline constexpr int EntryCapacity = 300;
inline constexpr int EndMarkerLineNumber = 301;
inline constexpr int TotalTimeSpan = 17;

struct ColumnLayout {
    std::array<ColumnInfo, ColumnCount + 1> column{};  // 1 to 30
    const ColumnInfo& operator[](int c) const { return column[static_cast<std::size_t>(c)]; }
};

// The table, built once.
const ColumnLayout& BuildColumnLayout();

// The text of column c of a line.
std::string ColumnText(std::string_view line, int c);

// Titles of columns 1 to 31, each already six characters for 7 to 30.
using ColumnTitles = std::array<std::string, 32>;

std::string MakeHeadingLine(const ColumnTitles& titles);
std::string MakeLabelLine(std::string_view yearText);
std::string MakeBlankLine();
std::string MakeEndMarkerLine();
// "Line n" placeholder: the number spread over the date field as "nn/nn".
std::string MakePlaceholderLine(int n);
// 25 blanks and the marks caption, 58 characters.
std::string MakeSelectPrefix();

// A CP437 byte text from a UTF-8 literal (for the fixed box and label texts).
std::string Cp437(std::string_view utf8);

}  // namespace air
