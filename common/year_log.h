// A whole year file as text lines, the same way for every reader (the grid,
// the export, the fuzzers): record 1 is the header, records 2 to 301 are
// lines 1 to 300, a short file is completed with placeholder lines, and
// records beyond 301 are not read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "column_layout.h"
#include "year_record.h"

namespace air {

// A whole year: 301 records of 86 bytes. Nothing past it is ever read.
inline constexpr std::size_t YearFileSize = static_cast<std::size_t>(EndMarkerLineNumber) * RecordLength;  // 25,886

struct YearFileContent {
    bool isNew = false;              // shorter than two records: a new year
    bool completed = false;          // fewer than 301 records: placeholders added
    std::string headerRecord;        // record 1 as stored (86 bytes)
    LogHeader header;                // its fields, LastDayLine already kept to 1..288
    std::vector<std::string> lines;  // 1 to 300 (index 0 unused), 157 characters
};

// How many lines of a year file of `size` bytes come from its records (the
// rest are placeholders): a last record more than half there counts, its
// missing bytes zeros; nothing past line 300; 0 for a new year.
int StoredLineCount(std::size_t size);

// The bytes of a year file need not be whole: only the first 301 records
// are looked at.
YearFileContent ParseYearFile(std::string_view bytes);

// The bytes a save writes: the header with the fields set, then 300 records.
std::string YearFileBytes(std::string_view headerRecord, const LogHeader& header,
                          const std::vector<std::string>& lines);

}  // namespace air
