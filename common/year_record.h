// The two forms of a log line: the 157-character text the grid edits and
// the 86-byte record of the year file, plus the header record. Loading turns
// bytes into the column texts the grid shows, saving turns the texts back
// into bytes with CellValue; a year written by the DOS program loads into
// the same screen and saves back to the same bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "column_layout.h"

namespace air {

// The entry line rebuilt from a record of 86 bytes.
std::string EntryLineFromRecord(std::string_view record);
// The record stored for an entry line. Values a stored form cannot hold are
// stored as the nearest value it can hold.
std::string RecordFromEntryLine(std::string_view line);

// Where column c (1 to 30) starts in a record.
int RecordOffset(int column);
// The number of column c (7 to 30) of a record: what its text in the entry
// line reads as with CellValue, so the value the grid shows and a save
// keeps. Counts, tenths and total time come straight from their bytes; a
// cost goes through its five-character text, which decides the value.
double RecordValue(std::string_view record, int column);
// RecordValue of columns 7 to 30 at once (the others are left as they are).
void RecordValues(std::string_view record, std::array<double, LastColumn + 1>& values);

// Column texts rebuilt from stored values.
std::string CountText(int byte);
std::string TenthsText(int byte);
std::string TotalTimeText(int value);
std::string CostText(double value);

struct LogHeader {
    std::string lastDayDate;  // 5 characters
    int lastDayLine = 1;
    std::string ownerName;  // 19 characters, as stored
    std::string ownerId;    // 16 characters, as stored
};

// Reads the fields of record 1 (LastDayLine as stored, not yet clamped).
LogHeader ReadLogHeader(std::string_view record);
// Record 1 with the fields set over `previous` (whose other bytes are kept).
std::string WriteLogHeader(std::string_view previous, const LogHeader& header);
// Stores name and ID in their fields and takes them back as stored: the
// name right-justified in 19, the ID's first 8 left-justified, the rest
// right-justified in 8.
void StoreOwner(std::string_view name, std::string_view id, LogHeader& header);
// The header of a new year file.
std::string NewLogHeader(std::string_view name, std::string_view id);

}  // namespace air
