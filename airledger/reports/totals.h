// The totals of CENTURY.LGG as a table: the record carried forward from
// before the log (the year 1900), the record of every year that has one or
// has a log file, and the lifetime sum of all records, with the column
// titles (and "TOTAL$" for the cost total) as headings.
#pragma once

#include <string>
#include <vector>

#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "centlog.h"

namespace air::ledger {

enum class TotalsFormat { Text, Csv };

struct TotalsRow {
    std::string label;      // "Carried forward", "1988", "Lifetime"
    ColumnTotals totals{};  // 7 to 31
};

// The rows, from the folder's century file (a missing file reads as zeros).
std::vector<TotalsRow> TotalsRows(LedgerFolder& folder);

// A total as the table shows it: counts and hours to the tenth (a count
// without a fraction as a whole number), money to the cent; the hours
// columns (10 to 27) as hours and minutes when asked.
std::string TotalText(int column, double value, bool fixed, TimeFormat time = TimeFormat::Decimal);

// A column's heading in the tables: its title in UTF-8 ("Col 12" for a
// blank one), "TOTAL$" for the cost total.
std::string ColumnHeading(const TitleSet& titles, int column);

std::string TotalsTable(LedgerFolder& folder, TotalsFormat format, TimeFormat time = TimeFormat::Decimal);

}  // namespace air::ledger
