// Where the log contradicts itself, one finding a line: class hours that do
// not add up to total time, day and night that do not, PIC, SIC and dual
// below total time, more night landings than landings, a date that cannot
// be read or goes backwards, and a century record that does not equal its
// year file's totals. The columns are found by their roles, so a check
// whose columns the log does not have is left out.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "centlog.h"

namespace air::ledger {

struct Finding {
    int year = 0;
    int line = 0;  // 0: the year's century record
    std::string what;
};

// Passes each finding to `out` as it is found, a year at a time (a missing
// year is an error before the first); returns how many there were.
int CheckLog(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const std::vector<int>& years,
             const std::function<void(const Finding&)>& out);

// "1988 line 3: ...", "1988: ..." for the century record.
void WriteFinding(std::ostream& out, const Finding& finding);

// The finding about a year's century record, when it does not equal the
// totals of the year's lines by column (the same text `check` gives, for
// the pages that carry the year's lines on).
std::optional<Finding> CenturyFinding(const TitleSet& titles, int year, const ColumnTotals& log,
                                      const std::string& century);
}  // namespace air::ledger
