// Export of the year logs: every field is taken from the entry line the
// common year-file parser builds, the numbers read with CellValue as
// airbook's sums read them.
#include "airledger/out/export.h"

#include <charconv>
#include <set>

#include "airledger/log/calendar.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

// One row: year and line, the texts, then the numbers of columns 7 to 30.
struct Row {
    int year = 0;
    int line = 0;
    std::vector<std::string> texts;
    std::vector<double> numbers;
};

Row RowOf(const LogEntry& e) {
    Row row;
    row.year = e.year;
    row.line = e.line;
    const std::string date = ColumnText(e.text, 1);
    const std::optional<Date> d = LogDate(date, e.year);
    row.texts.push_back(d ? IsoText(*d) : Cp437ToUtf8(date));
    for (int c = 2; c <= 6; ++c) row.texts.push_back(FieldText(e.text, c));
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) row.numbers.push_back(ColumnNumber(e.text, c));
    return row;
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
        if (used.count(name)) name += " (" + std::to_string(c) + ")";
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

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ExportEntries(LedgerFolder& folder, const std::vector<int>& years, ExportFormat format) {
    const std::vector<std::string> header = ExportHeader(folder.Titles());
    std::vector<Row> rows;
    for (int year : years) {
        const auto entries = folder.Entries(year);
        if (!entries) throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
        for (const LogEntry& e : *entries) rows.push_back(RowOf(e));
    }

    std::string out;
    if (format == ExportFormat::Csv) {
        for (std::size_t i = 0; i < header.size(); ++i) out += (i ? "," : "") + CsvField(header[i]);
        out += "\r\n";
        for (const Row& row : rows) {
            out += std::to_string(row.year) + "," + std::to_string(row.line);
            for (const std::string& text : row.texts) out += "," + CsvField(text);
            for (double n : row.numbers) out += "," + NumberCell(n);
            out += "\r\n";
        }
        return out;
    }
    out = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",\n  {" : "\n  {";
        out += JsonString(header[0]) + ": " + std::to_string(rows[r].year) + ", " + JsonString(header[1]) + ": " +
               std::to_string(rows[r].line);
        std::size_t k = 2;
        for (const std::string& t : rows[r].texts) {
            out += ", " + JsonString(header[k]) + ": " + JsonString(t);
            ++k;
        }
        for (double n : rows[r].numbers) {
            out += ", " + JsonString(header[k]) + ": " + NumberCell(n);
            ++k;
        }
        out += "}";
    }
    out += rows.empty() ? "]\n" : "\n]\n";
    return out;
}

}  // namespace air::ledger
