// CENTURY.LGG: one 116-byte record of column totals per year, record number
// year - 1899 (1900 is record 1, the totals carried forward from before the
// log). Counts and hours are MBF singles, costs and the cost total MBF
// doubles.
#pragma once

#include <array>
#include <string>
#include <string_view>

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
// Adds records 1 to (year - 1900) into totals 7 to 31; records beyond the end
// of the file add nothing.
void AddPriorYears(DataDir& dir, std::string_view yearText, ColumnTotals& totals);

std::string BuildCenturyRecord(const ColumnTotals& totals, double costTotal);
void AddCenturyRecord(std::string_view record, ColumnTotals& totals);

}  // namespace air
