// The imported flights of one year laid out in its file: appended after the
// last used line in date order, each line as the grid would leave it had
// the pilot typed it, a flight the year already holds (same date, tail,
// route and total time) skipped. What the file cannot hold exactly is
// said before anything is written; the writing is airbook's save: the
// year file replaced whole, then its CENTURY.LGG record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "airledger/in/imported_flight.h"
#include "platform/dos_file.h"
#include "title_set.h"
#include "year_log.h"

namespace air::ledger {

// A flight that cannot be held exactly: text cut to its field's width
// (written and listed), anything else refuses the import.
struct ImportNote {
    int sourceLine = 0;
    std::string why;
    bool truncation = false;
};

struct YearImport {
    int year = 0;
    bool isNew = false;  // no year file yet
    std::string headerRecord;
    LogHeader header;
    std::vector<std::string> lines;  // 1 to 300 (index 0 unused)
    int usedBefore = 0;              // the last used line before the import
    int wanted = 0;                  // flights not in the year yet
    int alreadyThere = 0;            // flights the year holds already
    std::vector<int> written;        // the lines given to flights, in order
    std::vector<ImportNote> notes;
    bool Overflows() const { return usedBefore + wanted > EntryCapacity; }
    bool Changes() const { return !written.empty(); }
};

// Lays the flights out over the year's bytes (nothing: a new year, whose
// header record is `newHeader`). Writes nothing.
YearImport PlanYear(int year, const std::optional<std::string>& bytes, const std::string& newHeader,
                    std::vector<ImportedFlight> flights, const TitleSet& titles);

// Writes the year as airbook's save does: the file whole, then its record
// of CENTURY.LGG from the totals of its lines.
void WriteYear(DataDir& dir, const YearImport& plan);

}  // namespace air::ledger
