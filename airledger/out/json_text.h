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

namespace air::ledger {

using JsonValue = nlohmann::ordered_json;

// A value on one line: {"a": 1, "b": [1, 2]}.
std::string JsonLine(const JsonValue& value);

// A whole document in the layout above, ending with a newline.
std::string JsonDocument(const JsonValue& value);

// A document that is one array of rows, written a row at a time (the rows
// of an export are never all in memory). The texts joined are exactly
// JsonDocument of the whole array.
class JsonRows {
public:
    // "[" before the first row.
    static std::string Open() { return "["; }
    // A row, after `rows` rows written before it.
    static std::string Row(const JsonValue& row, std::size_t rows);
    // The end, after `rows` rows.
    static std::string Close(std::size_t rows);
};

}  // namespace air::ledger
