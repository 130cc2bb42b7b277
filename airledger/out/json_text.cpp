// The printer of our JSON layout over nlohmann::json values: the library's
// serializer writes strings (escapes, UTF-8 checked); the layout and the
// numbers are ours, because its own layout puts every member on a line and
// writes an integral double as 3.0.
#include "airledger/out/json_text.h"

#include "airledger/out/export.h"

namespace air::ledger {

namespace {

std::string Scalar(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::value_t::number_float: return NumberCell(value.get<double>());
    case JsonValue::value_t::string: return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
    default:  // null, booleans, integers
        return value.dump();
    }
}

std::string Key(const std::string& key) { return Scalar(JsonValue(key)); }

std::string Printed(const JsonValue& value, std::size_t depth, bool oneLine) {
    if (!value.is_structured()) return Scalar(value);
    const bool object = value.is_object();
    const char* open = object ? "{" : "[";
    const char* close = object ? "}" : "]";
    if (value.empty()) return std::string(open) + close;
    std::string out = open;
    const std::string indent(2 * (depth + 1), ' ');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? "" : ",";
        out += oneLine ? (first ? "" : " ") : "\n" + indent;
        first = false;
        if (object) out += Key(it.key()) + ": ";
        // An object inside an array is a row: it stays on one line.
        out += Printed(*it, depth + 1, oneLine || (!object && it->is_object()));
    }
    if (!oneLine) out += "\n" + std::string(2 * depth, ' ');
    return out + close;
}

}  // namespace

std::string JsonLine(const JsonValue& value) { return Printed(value, 0, true); }

std::string JsonDocument(const JsonValue& value) { return Printed(value, 0, false) + "\n"; }

void AppendJsonString(RowText& out, std::string_view text) {
    // Printable ASCII without a quote or a backslash is its own JSON text;
    // anything else (escapes, UTF-8 to check) is the library's.
    for (const unsigned char c : text)
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            out.Append(Scalar(JsonValue(std::string(text))));
            return;
        }
    out.Put('"');
    out.Append(text);
    out.Put('"');
}

void JsonRows::BeginRow(RowText& out) { out.Append(rows_++ ? ",\n  {" : "\n  {"); }

void JsonRows::SetKey(std::size_t i, const std::string& key) {
    if (i >= keys_.size()) keys_.resize(i + 1);
    keys_[i] = {key, (i ? ", " : "") + Key(key) + ": "};
}

void JsonRows::Keys(const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) SetKey(i, keys[i]);
}

std::string JsonRows::Row(const JsonValue& row) {
    if (!row.is_object() || row.empty()) {
        std::string out = rows_++ ? ",\n  " : "\n  ";
        return out + Printed(row, 1, row.is_object());
    }
    RowText out;
    BeginRow(out);
    std::size_t i = 0;
    for (auto it = row.begin(); it != row.end(); ++it, ++i) {
        if (i >= keys_.size() || keys_[i].first != it.key() || keys_[i].second.empty()) SetKey(i, it.key());
        Member(out, i);
        out.Append(Printed(*it, 2, true));
    }
    EndRow(out);
    return std::string(out.View());
}

}  // namespace air::ledger
