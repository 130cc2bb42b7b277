// Export of the year logs: a fold over the flights, each row written as it
// is made; the numbers are the values the grid shows.
#include "airledger/out/export.h"

#include <charconv>
#include <cmath>
#include <set>

#include "airledger/log/calendar.h"
#include "airledger/log/flight.h"
#include "airledger/out/json_text.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

// A CSV field needs quotes when it holds a comma, a quote, CR or LF.
bool NeedsQuotes(std::string_view text) {
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

// The shortest text that reads back as the value, the exponent form where
// it is shorter (kept out of the common path of AppendNumberCell).
[[gnu::noinline]] void AppendShortest(std::string& out, double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// A whole number as text (the year and line of a row).
void AppendInteger(std::string& out, long long n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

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

void AppendNumberCell(std::string& out, double value) {
    if (value == 0) {
        out += '0';
        return;
    }
    // The hours, counts and costs of a log are hundredths well below 10000:
    // a value that is exactly the double nearest n / 100 reads back from
    // the digits of n alone, and no shorter text does (any other decimal of
    // as few digits is 0.01 away), so its shortest text is those digits
    // with the point put in and trailing zeros dropped; below 10000 that
    // plain form is also shorter than the exponent form to_chars would
    // choose otherwise.
    if (std::fabs(value) < 10000) {
        const double scaled = value * 100;
        const long long n = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        if (static_cast<double>(n) / 100 == value) {
            // The whole part's digits, then the point and the hundredths
            // without their trailing zero.
            if (n < 0) out += '-';
            const unsigned a = static_cast<unsigned>(n < 0 ? -n : n);
            const unsigned whole = a / 100, cents = a % 100;
            if (whole >= 1000) out += static_cast<char>('0' + whole / 1000);
            if (whole >= 100) out += static_cast<char>('0' + whole / 100 % 10);
            if (whole >= 10) out += static_cast<char>('0' + whole / 10 % 10);
            out += static_cast<char>('0' + whole % 10);
            if (cents) {
                out += '.';
                out += static_cast<char>('0' + cents / 10);
                if (cents % 10) out += static_cast<char>('0' + cents % 10);
            }
            return;
        }
    }
    AppendShortest(out, value);
}

std::string NumberCell(double value) {
    std::string out;
    AppendNumberCell(out, value);
    return out;
}

void AppendCsvField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    // The text up to and with each quote, then that quote again.
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) {
            out += text.substr(from);
            break;
        }
        out += text.substr(from, quote + 1 - from);
        out += '"';
        from = quote + 1;
    }
    out += '"';
}

std::string CsvField(const std::string& text) {
    if (!NeedsQuotes(text)) return text;
    std::string out;
    AppendCsvField(out, text);
    return out;
}

namespace {

// The fields of a flight's row in the header's order, into a CSV row or a
// JSON one (Fields: CsvFields or JsonFields).
template <class Fields>
void PutFlight(Fields& row, const Flight& f) {
    row.Integer(f.year);
    row.Integer(f.line);
    row.Date(f);
    for (int c = 2; c < FirstNumericColumn; ++c) row.Text(f.text[static_cast<std::size_t>(c)]);
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) row.Number(f.value[static_cast<std::size_t>(c)]);
}

// A comma between the fields.
struct CsvFields {
    std::string& line;
    bool first = true;
    void Next() {
        if (!first) line += ',';
        first = false;
    }
    void Integer(long long n) { Next(), AppendInteger(line, n); }
    void Text(std::string_view t) { Next(), AppendCsvField(line, t); }
    // The date as DateText has it, a day written in place (it needs no quotes).
    void Date(const Flight& f) {
        if (!f.date) return Text(f.DateText());
        Next();
        AppendIsoText(line, *f.date);
    }
    void Number(double v) { Next(), AppendNumberCell(line, v); }
};

// The member's key before each field (the keys are all different, see
// ColumnNames).
struct JsonFields {
    std::string& line;
    const JsonRows& rows;
    std::size_t at = 0;
    void Integer(long long n) { rows.Member(line, at++), AppendInteger(line, n); }
    void Text(std::string_view t) { rows.Member(line, at++), AppendJsonString(line, t); }
    void Date(const Flight& f) {
        if (!f.date) return Text(f.DateText());
        rows.Member(line, at++);
        line += '"';
        AppendIsoText(line, *f.date);
        line += '"';
    }
    void Number(double v) { rows.Member(line, at++), AppendNumberCell(line, v); }
};

}  // namespace

void ExportEntries(LedgerFolder& folder, const std::vector<int>& years, ExportFormat format, std::ostream& out) {
    const std::vector<std::string> header = ExportHeader(folder.Titles());
    // Every year is there before the first row goes out.
    for (int year : years)
        if (!folder.HasYear(year))
            throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
    const bool json = format == ExportFormat::Json;
    JsonRows rows;
    rows.Keys(header);
    std::string line;  // a row, written whole
    if (json) {
        line = rows.Open();
    } else {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (i) line += ',';
            AppendCsvField(line, header[i]);
        }
        line += "\r\n";
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (json) {
        ForEachFlight(folder, nullptr, years, [&](const Flight& f) {
            line.clear();
            rows.BeginRow(line);
            JsonFields fields{line, rows};
            PutFlight(fields, f);
            rows.EndRow(line);
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        });
    } else {
        ForEachFlight(folder, nullptr, years, [&](const Flight& f) {
            line.clear();
            CsvFields fields{line};
            PutFlight(fields, f);
            line += "\r\n";
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        });
    }
    if (json) out << rows.Close();
}

}  // namespace air::ledger
