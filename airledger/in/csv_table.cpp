// A small RFC 4180 reader: one pass, a field at a time.
#include "airledger/in/csv_table.h"

namespace air::ledger {

bool CsvRow::Blank() const {
    // A blank file line parses to one empty field, so it counts as blank too; a field holding only
    // spaces does not.
    for (const std::string& f : fields)
        if (!f.empty()) return false;
    return true;
}

const std::string& CsvRow::Field(std::size_t i) const {
    // Static, so the reference returned for a short row outlives the call.
    static const std::string none;
    return i < fields.size() ? fields[i] : none;
}

std::vector<CsvRow> ReadCsvRows(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRow> rows;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        CsvRow row;
        // Taken before the fields are read, since quoted line breaks advance the counter.
        row.line = line;
        std::string field;
        bool endOfRow = false;
        while (!endOfRow) {
            field.clear();
            // A quote opens quoting only as the field's first character; in ab"c it stays as text.
            if (i < text.size() && text[i] == '"') {
                ++i;
                while (i < text.size()) {
                    if (text[i] == '"') {
                        // A doubled quote is one literal quote: "a""b" gives a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
            }
            // Unquoted text, or what follows a closing quote, up to the comma.
            while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
            row.fields.push_back(field);
            // Tested after the push, so "a," at the end of the text still yields two fields, the
            // second empty.
            if (i >= text.size()) {
                endOfRow = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                // CR LF counts as one line; a lone CR ends the row as well.
                if (text[i] == '\r') ++i;
                if (i < text.size() && text[i] == '\n') ++i;
                ++line;
                endOfRow = true;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace air::ledger
