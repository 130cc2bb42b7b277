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

// The most a number cell takes: to_chars' longest shortest text of a
// double is 24 characters ("-2.2250738585072014e-308").
constexpr std::size_t NumberCellRoom = 32;

// The shortest text that reads back as the value, the exponent form where
// it is shorter (kept out of the common path of WriteNumberCell).
[[gnu::noinline]] char* WriteShortest(char* at, double value) {
    return std::to_chars(at, at + NumberCellRoom, value).ptr;
}

// A whole number as text (the year and line of a row).
void AppendInteger(RowText& row, long long n) {
    constexpr std::size_t room = 24;
    char* at = row.Room(room);
    row.Commit(std::to_chars(at, at + room, n).ptr);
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

namespace {

// NumberCell written at `at` (NumberCellRoom bytes there); the end.
char* WriteNumberCell(char* at, double value) {
    if (value == 0) {
        *at = '0';
        return at + 1;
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
            if (n < 0) *at++ = '-';
            const unsigned a = static_cast<unsigned>(n < 0 ? -n : n);
            const unsigned whole = a / 100, cents = a % 100;
            if (whole >= 1000) *at++ = static_cast<char>('0' + whole / 1000);
            if (whole >= 100) *at++ = static_cast<char>('0' + whole / 100 % 10);
            if (whole >= 10) *at++ = static_cast<char>('0' + whole / 10 % 10);
            *at++ = static_cast<char>('0' + whole % 10);
            if (cents) {
                *at++ = '.';
                *at++ = static_cast<char>('0' + cents / 10);
                if (cents % 10) *at++ = static_cast<char>('0' + cents % 10);
            }
            return at;
        }
    }
    return WriteShortest(at, value);
}

}  // namespace

void AppendNumberCell(RowText& row, double value) { row.Commit(WriteNumberCell(row.Room(NumberCellRoom), value)); }

std::string NumberCell(double value) {
    char text[NumberCellRoom];
    return std::string(text, WriteNumberCell(text, value));
}

void AppendCsvField(RowText& row, std::string_view text) {
    if (!NeedsQuotes(text)) {
        row.Append(text);
        return;
    }
    row.Put('"');
    // The text up to and with each quote, then that quote again.
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) {
            row.Append(text.substr(from));
            break;
        }
        row.Append(text.substr(from, quote + 1 - from));
        row.Put('"');
        from = quote + 1;
    }
    row.Put('"');
}

void AppendDay(RowText& row, const Date& date, std::string& scratch) {
    scratch.clear();
    AppendIsoText(scratch, date);
    row.Append(scratch);
}

std::string CsvField(const std::string& text) {
    if (!NeedsQuotes(text)) return text;
    RowText row;
    AppendCsvField(row, text);
    return std::string(row.View());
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
    RowText& line;
    std::string& scratch;
    bool first = true;
    void Next() {
        if (!first) line.Put(',');
        first = false;
    }
    void Integer(long long n) { Next(), AppendInteger(line, n); }
    void Text(std::string_view t) { Next(), AppendCsvField(line, t); }
    // The date as DateText has it, a day written in place (it needs no quotes).
    void Date(const Flight& f) {
        if (!f.date) return Text(f.DateText());
        Next();
        AppendDay(line, *f.date, scratch);
    }
    void Number(double v) { Next(), AppendNumberCell(line, v); }
};

// The member's key before each field (the keys are all different, see
// ColumnNames).
struct JsonFields {
    RowText& line;
    std::string& scratch;
    const JsonRows& rows;
    std::size_t at = 0;
    void Integer(long long n) { rows.Member(line, at++), AppendInteger(line, n); }
    void Text(std::string_view t) { rows.Member(line, at++), AppendJsonString(line, t); }
    void Date(const Flight& f) {
        if (!f.date) return Text(f.DateText());
        rows.Member(line, at++);
        line.Put('"');
        AppendDay(line, *f.date, scratch);
        line.Put('"');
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
    RowText line;  // a row, written whole
    std::string scratch;
    auto write = [&] { out.write(line.View().data(), static_cast<std::streamsize>(line.View().size())); };
    if (json) {
        line.Append(rows.Open());
    } else {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (i) line.Put(',');
            AppendCsvField(line, header[i]);
        }
        line.Append("\r\n");
    }
    write();
    if (json) {
        ForEachFlight(folder, nullptr, years, [&](const Flight& f) {
            line.Clear();
            rows.BeginRow(line);
            JsonFields fields{line, scratch, rows};
            PutFlight(fields, f);
            rows.EndRow(line);
            write();
        });
    } else {
        ForEachFlight(folder, nullptr, years, [&](const Flight& f) {
            line.Clear();
            CsvFields fields{line, scratch};
            PutFlight(fields, f);
            line.Append("\r\n");
            write();
        });
    }
    if (json) out << rows.Close();
}

}  // namespace air::ledger
