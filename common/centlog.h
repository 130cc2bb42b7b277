// CENTURY.LGG: one 116-byte record of column totals per year, record number
// year - 1899 (1900 is record 1, the totals carried forward from before the
// log). Counts and hours are MBF singles, costs and the cost total MBF
// doubles.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

namespace air {

inline constexpr int CenturyRecordLength = 24 * 4 + 20;  // 116
inline constexpr const char* CenturyFileName = "CENTURY.LGG";
// Records 1 to 200 (1900 to 2099): all a century file can hold.
inline constexpr std::size_t CenturyFileLimit = 200 * CenturyRecordLength;

// Totals indexed by column number; 7 to 31 are used (31 is the cost total).
using ColumnTotals = std::array<double, 32>;

// Creates the file empty when it is missing.
void OpenCenturyFile(DataDir& dir);
// Writes the year's record, replacing what was there; records skipped over
// read as zeros. The file is replaced whole, so the record is written
// completely or not at all, and read and replaced under the folder's lock,
// so records other programs write at the same time are kept.
void WriteYearRecord(DataDir& dir, std::string_view yearText, const ColumnTotals& totals, double costTotal);
// The file's content, at most CenturyFileLimit bytes; nothing when it is
// missing.
std::string ReadCenturyFile(DataDir& dir);
// Adds records 1 to (year - 1900) of the file's content into totals 7 to
// 31; records beyond the end of the file add nothing.
void AddPriorYears(std::string_view century, std::string_view yearText, ColumnTotals& totals);
// The same, read from the folder.
void AddPriorYears(DataDir& dir, std::string_view yearText, ColumnTotals& totals);

// The totals of a year's lines 1 to 300, columns 7 to 30, and their cost
// total as column 31: what the year's record holds after a save.
ColumnTotals YearTotalsOfLines(const std::vector<std::string>& lines);
// Whether the year's record in the century file's content holds these
// totals, to within the rounding of its stored forms (a record the DOS
// program wrote may differ in the last bits). A record past the end of the
// file is taken as agreeing: the year was never written into it.
bool CenturyRecordMatches(std::string_view century, std::string_view yearText, const ColumnTotals& totals);

std::string BuildCenturyRecord(const ColumnTotals& totals, double costTotal);
void AddCenturyRecord(std::string_view record, ColumnTotals& totals);

}  // namespace air
