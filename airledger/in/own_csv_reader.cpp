// airledger's own CSV export read back: the inverse of ExportEntries' CSV,
// column by column name.
#include <map>

#include "airledger/in/csv_table.h"
#include "airledger/in/import_readers.h"
#include "airledger/out/export.h"
#include "column_layout.h"

namespace air::ledger {

// Cells from the fourth column on are placed by the header's names, so their order is free. The
// Year and Line cells of a row are not used: the year comes from Date, and PlanYear gives the
// flight a new line.
std::vector<ImportedFlight> ReadOwnCsv(const std::string& file, std::string_view content, const TitleSet& titles) {
    const std::vector<CsvRow> rows = ReadCsvRows(content);
    // The emptiness test comes first because the others need rows[0].
    if (rows.empty() || rows[0].Field(0) != "Year" || rows[0].Field(1) != "Line" || rows[0].Field(2) != "Date")
        throw BadInput(file, 1, "",
                       "not airledger's CSV export (its first line starts with Year,Line,Date); "
                       "another logbook's file takes --format myflightbook or foreflight");
    const CsvRow& header = rows[0];
    // The text columns by name; the numeric ones by the names this folder's
    // titles give them.
    const std::map<std::string, int> textColumns = {
        {"From", 2}, {"To", 3}, {"Remarks", 4}, {"Make & Model", 5}, {"Tail", 6}};
    // The names come from the current titles, so a file exported under other titles can have
    // columns that match none here. Those take the remarks path below. The names list starts at
    // the first numeric column, hence the subtraction in the index.
    std::map<std::string, int> numericColumns;
    const std::vector<std::string> names = ColumnNames(titles);
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        numericColumns[names[static_cast<std::size_t>(c - FirstNumericColumn)]] = c;

    std::vector<ImportedFlight> flights;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        if (row.Blank()) continue;
        ImportedFlight f;
        // The line kept is the one in the file, not the index r, which would drift from it after a
        // record spanning several lines. Later notes point the user to it.
        f.sourceLine = row.line;
        const auto date = DateField(row.Field(2));
        if (!date)
            throw BadInput(file, row.line, "Date", "\"" + row.Field(2) + "\" is no day yyyy-mm-dd of 1901 to 2099");
        f.date = *date;
        for (std::size_t i = 3; i < header.fields.size(); ++i) {
            const std::string& name = header.fields[i];
            const std::string& cell = row.Field(i);
            // Text columns are settled before the number check, since a tail or a remark need not
            // be a number.
            if (const auto t = textColumns.find(name); t != textColumns.end()) {
                f.text[static_cast<std::size_t>(t->second)] = cell;
                continue;
            }
            // Numbers are checked before the name is looked up, so a column the log does not know
            // must hold numbers too. A blank cell counts as 0.
            const auto v = NumberField(cell);
            if (!v) throw BadInput(file, row.line, name, "\"" + cell + "\" is no number");
            // A known name fills its numeric column. An unknown one, say FUEL with 45, becomes an
            // extra item that Remarks() later puts in brackets, and a zero there adds nothing.
            if (const auto n = numericColumns.find(name); n != numericColumns.end())
                f.value[static_cast<std::size_t>(n->second)] = *v;
            else if (*v != 0) f.extra.push_back(name + " " + NumberCell(*v));
        }
        flights.push_back(std::move(f));
    }
    return flights;
}

// Only the two foreign formats need the roles; airledger's own export already names its columns.
std::vector<ImportedFlight> ReadImportFile(ImportFormat format, const std::string& file, std::string_view content,
                                           const TitleSet& titles, const LogRoles& roles) {
    switch (format) {
    case ImportFormat::Csv: return ReadOwnCsv(file, content, titles);
    case ImportFormat::MyFlightbook: return ReadMyFlightbook(file, content, titles, roles);
    case ImportFormat::ForeFlight: return ReadForeFlight(file, content, titles, roles);
    }
    return {};
}

}  // namespace air::ledger
