// The one rule for a line of the log that holds nothing a pilot typed, for
// the grid (whether the last line is free for an insertion) and for every
// reader of the year files (which lines are entries).
#pragma once

#include <string_view>

namespace air {

// A character of a text field's "_" fill, or a blank.
inline bool IsFill(char c) { return c == ' ' || c == '_'; }
// A text field that holds only its "_" fill and blanks.
bool IsFillOnly(std::string_view field);
// A date field nobody typed: blank (blanks or "_" fill) or the "Line n"
// placeholder of any line ("  / 7", " 1/23"), since the placeholder stays
// as it was when lines are inserted or deleted above it.
bool IsUntouchedDate(std::string_view dateField);
// A line that holds nothing: an untouched date, text columns of fill only,
// and no number other than 0.
bool IsUnusedLine(std::string_view entryLine);

}  // namespace air
