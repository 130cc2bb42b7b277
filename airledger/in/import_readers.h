// The readers of the import files: each turns a file of its format into
// flights in the log's terms, or fails with one line naming the file, the
// line and the field (BadInput) before anything is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "airledger/in/imported_flight.h"
#include "airledger/log/roles.h"
#include "title_set.h"

namespace air::ledger {

// airledger's own CSV export: Year, Line, Date, the five text columns and
// one column per numeric column, named as ColumnNames names them for these
// titles. A column of another name is kept in the remarks.
std::vector<ImportedFlight> ReadOwnCsv(const std::string& file, std::string_view content, const TitleSet& titles);

// MyFlightbook's CSV and ForeFlight's logbook CSV (aircraft and flights
// tables): every field through the roles of the flight's year.
std::vector<ImportedFlight> ReadMyFlightbook(const std::string& file, std::string_view content, const TitleSet& titles,
                                             const LogRoles& roles);
std::vector<ImportedFlight> ReadForeFlight(const std::string& file, std::string_view content, const TitleSet& titles,
                                           const LogRoles& roles);

std::vector<ImportedFlight> ReadImportFile(ImportFormat format, const std::string& file, std::string_view content,
                                           const TitleSet& titles, const LogRoles& roles);

}  // namespace air::ledger
