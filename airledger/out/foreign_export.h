// The log in the import files of other logbooks: MyFlightbook's CSV import
// (one table, its own column names) and ForeFlight's logbook import
// template (an aircraft table and a flights table in one CSV file). Every
// field is read through the column roles, never by column number, so a
// retitled or reassigned column lands where it means.
//
// The one idea: a line's value goes to the target's own field when the
// target has one, else into the line's remarks as "TITLE value", so
// nothing the log holds is lost on the way; a line whose date cannot be
// read is left out with a warning, since no logbook takes a flight without
// a day.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

enum class ForeignFormat { MyFlightbook, ForeFlight };

// The file for the years' entries, written to `out` as it is made; lines
// left out are warned of through the folder. A missing year is an error
// before anything is written.
void ForeignExport(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years, ForeignFormat format,
                   std::ostream& out);

}  // namespace air::ledger
