// The rows of a CSV file as the import reads them: RFC 4180 fields (quoted
// fields may hold commas, doubled quotes and line breaks), CR LF or LF
// between rows, a UTF-8 byte-order mark at the start skipped. Each row
// keeps the number of the file line it starts on, for messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace air::ledger {

struct CsvRow {
    int line = 0;  // the file line the row starts on, from 1
    std::vector<std::string> fields;
    // A row of empty fields only (a spacer between tables).
    bool Blank() const;
    const std::string& Field(std::size_t i) const;  // "" past the end
};

// Every row of the text; a quote left open runs to the end of the file.
std::vector<CsvRow> ReadCsvRows(std::string_view text);

}  // namespace air::ledger
