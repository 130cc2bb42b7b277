// Export of the year logs: a fold over the flights, each row written as it
// is made; the numbers are the values the grid shows.
#include "airledger/out/export.h"

#include <charconv>
#include <set>

#include "airledger/log/calendar.h"
#include "airledger/log/flight.h"
#include "airledger/out/json_text.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

// NumberCell and CsvField, appended to a row.
void AppendNumber(std::string& row, double value) {
    if (value == 0) {
        row += '0';
        return;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    row.append(buf, r.ptr);
}

void AppendCsvField(std::string& row, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) row += text;
    else row += CsvField(text);
}

}  // namespace

namespace {

const std::vector<std::string>& TextColumnNames() {
    static const std::vector<std::string> names = {"Year", "Line",    "Date",         "From",
                                                   "To",   "Remarks", "Make & Model", "Tail"};
    return names;
}

}  // namespace

std::vector<std::string> ColumnNames(const TitleSet& titles) {
    std::set<std::string> used(TextColumnNames().begin(), TextColumnNames().end());
    std::vector<std::string> names;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        std::string name = Cp437ToUtf8(Trimmed(titles.Title(c)));
        if (name.empty()) name = "Column " + std::to_string(c);
        // Keys must stay apart, or a JSON reader would keep only one of them.
        while (used.count(name)) name += " (" + std::to_string(c) + ")";
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> ExportHeader(const TitleSet& titles) {
    std::vector<std::string> header = TextColumnNames();
    const std::vector<std::string> numeric = ColumnNames(titles);
    header.insert(header.end(), numeric.begin(), numeric.end());
    return header;
}

std::string NumberCell(double value) {
    if (value == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void ExportEntries(LedgerFolder& folder, const std::vector<int>& years, ExportFormat format, std::ostream& out) {
    const std::vector<std::string> header = ExportHeader(folder.Titles());
    // Every year is there before the first row goes out.
    for (int year : years)
        if (!folder.HasYear(year))
            throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
    // A JSON row: the keys set once, in the header's order (they are all
    // different, see ColumnNames); each flight sets the values over them.
    JsonValue row = JsonValue::object();
    for (const std::string& h : header) row[h] = nullptr;
    JsonRows rows;

    std::string line;  // a CSV row, written whole
    if (format == ExportFormat::Csv) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (i) line += ',';
            AppendCsvField(line, header[i]);
        }
        line += "\r\n";
        out << line;
    } else {
        out << rows.Open();
    }
    ForEachFlight(folder, nullptr, years, [&](const Flight& f) {
        if (format == ExportFormat::Csv) {
            line.clear();
            line += std::to_string(f.year);
            line += ',';
            line += std::to_string(f.line);
            line += ',';
            AppendCsvField(line, f.DateText());
            for (int c = 2; c < FirstNumericColumn; ++c) {
                line += ',';
                AppendCsvField(line, f.text[static_cast<std::size_t>(c)]);
            }
            for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
                line += ',';
                AppendNumber(line, f.value[static_cast<std::size_t>(c)]);
            }
            line += "\r\n";
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
            return;
        }
        auto value = row.begin();
        *value++ = f.year;
        *value++ = f.line;
        *value++ = f.DateText();
        for (int c = 2; c < FirstNumericColumn; ++c) *value++ = f.text[static_cast<std::size_t>(c)];
        for (int c = FirstNumericColumn; c <= LastColumn; ++c) *value++ = f.value[static_cast<std::size_t>(c)];
        out << rows.Row(row);
    });
    if (format == ExportFormat::Json) out << rows.Close();
}

}  // namespace air::ledger
