// JSON as airledger writes it: the values are nlohmann::json's (members
// kept in the order they are set), printed in our layout, the one every
// JSON output has always had: a report's outer container broken over
// lines, a member or element a line, indented two blanks a level, and each
// object inside an array (a row, an item) on a line of its own. Numbers
// are written as the CSV outputs write them (NumberCell: the shortest text
// that reads back as the same double, 3 and not 3.0); strings are escaped
// by the library, which also replaces bytes that are not UTF-8.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "airledger/out/export_row.h"

namespace air::ledger {

using JsonValue = nlohmann::ordered_json;

// A value on one line: {"a": 1, "b": [1, 2]}.
std::string JsonLine(const JsonValue& value);

// A whole document in the layout above, ending with a newline.
std::string JsonDocument(const JsonValue& value);

// A string as JSON text, appended to `out`: quoted and escaped exactly as
// JsonLine of the string value writes it.
void AppendJsonString(RowText& out, std::string_view text);

// A document that is one array of rows, written a row at a time (the rows
// of an export are never all in memory). The texts joined are exactly
// JsonDocument of the whole array. Rows with the same keys as the row
// before (an export's) have their keys escaped once, not once a row.
class JsonRows {
public:
    // "[" before the first row.
    std::string Open() const { return "["; }
    // The next row.
    std::string Row(const JsonValue& row);
    // The end.
    std::string Close() const { return rows_ ? "\n]\n" : "]\n"; }

    // The next row of an object's members written straight into `out`, for
    // a writer that has its values at hand (an export's rows): the keys
    // set once by Keys, then for each row BeginRow, for each member
    // Member(out, i) and the value's JSON text, and EndRow. The text is
    // the one Row gives for the same object.
    void Keys(const std::vector<std::string>& keys);
    void BeginRow(RowText& out);
    void Member(RowText& out, std::size_t i) const { out.Append(keys_[i].second); }
    void EndRow(RowText& out) const { out.Put('}'); }

private:
    std::size_t rows_ = 0;
    // A key and the member's text before its value: the comma after the
    // member before, the key as JSON, the colon.
    std::vector<std::pair<std::string, std::string>> keys_;
    void SetKey(std::size_t i, const std::string& key);
};

}  // namespace air::ledger
