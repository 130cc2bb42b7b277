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
            // The digits from the last: the hundredths, the point, the rest.
            char buf[16];
            char* p = buf + sizeof buf;
            unsigned a = static_cast<unsigned>(n < 0 ? -n : n);
            const unsigned cents = a % 100;
            a /= 100;
            if (cents) {
                if (cents % 10) *--p = static_cast<char>('0' + cents % 10);
                *--p = static_cast<char>('0' + cents / 10);
                *--p = '.';
            }
            do {
                *--p = static_cast<char>('0' + a % 10);
                a /= 10;
            } while (a);
            if (n < 0) *--p = '-';
            out.append(p, buf + sizeof buf);
            return;
        }
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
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
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string CsvField(const std::string& text) {
    if (!NeedsQuotes(text)) return text;
    std::string out;
    AppendCsvField(out, text);
    return out;
}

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
    // The fields of a row in the header's order: the member's key before
    // each in JSON (the keys are all different, see ColumnNames), a comma
    // between them in CSV.
    std::size_t at = 0;
    auto next = [&] {
        if (json) rows.Member(line, at);
        else if (at) line += ',';
        ++at;
    };
    auto text = [&](std::string_view t) {
        next();
        if (json) AppendJsonString(line, t);
        else AppendCsvField(line, t);
    };
    ForEachFlight(folder, nullptr, years, [&](const Flight& f) {
        line.clear();
        at = 0;
        if (json) rows.BeginRow(line);
        next();
        AppendInteger(line, f.year);
        next();
        AppendInteger(line, f.line);
        text(f.DateText());
        for (int c = 2; c < FirstNumericColumn; ++c) text(f.text[static_cast<std::size_t>(c)]);
        for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
            next();
            AppendNumberCell(line, f.value[static_cast<std::size_t>(c)]);
        }
        if (json) rows.EndRow(line);
        else line += "\r\n";
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    });
    if (json) out << rows.Close();
}

}  // namespace air::ledger
