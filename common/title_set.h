// LOGTITLE.LGG: the pilot's name, the identification line and the six
// character titles of the log's numeric columns 7 to 30, as 26 CR LF lines.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace air {

inline constexpr const char* TitlesFileName = "LOGTITLE.LGG";
// Far more than 26 lines of names and titles ever take; a reader never
// takes more of whatever stands under the name.
inline constexpr std::size_t TitlesFileLimit = 64u << 10;

inline constexpr int TitleWidth = 6;
inline constexpr int FirstTitledColumn = 7;
inline constexpr int LastTitledColumn = 30;

struct TitleSet {
    std::string pilotName;
    std::string pilotId;
    std::array<std::string, 24> titles;  // columns 7 to 30, 6 characters each

    const std::string& Title(int column) const { return titles[static_cast<std::size_t>(column - 7)]; }
    std::string& Title(int column) { return titles[static_cast<std::size_t>(column - 7)]; }
};

// Cut or pad with blanks to exactly six characters.
std::string FitTitle(std::string_view text);

// Reads the file. Missing is error 53, fewer than 26 lines error 62; both go
// to the program's handler. Leading blanks of every line are dropped.
TitleSet ReadTitleSet(DataDir& dir);
// Replaces the file whole (never half-written).
void WriteTitleSet(DataDir& dir, const TitleSet& titles);
// The bytes WriteTitleSet writes.
std::string TitleFileBytes(const TitleSet& titles);

}  // namespace air
