// The entries of one or more years as a table a spreadsheet or a script can
// read: CSV (RFC 4180, UTF-8) or JSON. One row per entry line that holds
// something, in year and line order; the numeric columns are named by their
// titles and hold numbers (hours in tenths, costs as typed).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/out/export_row.h"
#include "title_set.h"

namespace air::ledger {

enum class ExportFormat { Csv, Json };

// Year, Line, Date, From, To, Remarks, Make & Model, Tail, then the names of
// columns 7 to 30.
std::vector<std::string> ExportHeader(const TitleSet& titles);
// The names of columns 7 to 30: their titles, trimmed; a blank title is
// "Column N", one already used gets " (N)".
std::vector<std::string> ColumnNames(const TitleSet& titles);

// The years' entries, written to `out` a row at a time. A missing year is
// an error (LedgerError) before anything is written.
void ExportEntries(LedgerFolder& folder, const std::vector<int>& years, ExportFormat format, std::ostream& out);

// A number as a table holds it: the shortest text that reads back as the
// same double, "0" for zero ("1.5", "45", "12.34").
std::string NumberCell(double value);
// RFC 4180 quoting: a field with a comma, a quote, CR or LF is quoted, and
// its quotes doubled.
std::string CsvField(const std::string& text);
// The same two appended to a row being built.
void AppendNumberCell(RowText& row, double value);
void AppendCsvField(RowText& row, std::string_view text);
// A day as yyyy-mm-dd (IsoText) at the end of a row; `scratch` is a text
// kept from row to row.
void AppendDay(RowText& row, const Date& date, std::string& scratch);

}  // namespace air::ledger
