// The JSON layout every JSON output shares: documents built from
// nlohmann::json values, printed as the reports and exports print them.
#include <gtest/gtest.h>

#include "airledger/out/json_text.h"

namespace air::ledger {
namespace {

TEST(LedgerJson, ValuesAsTheOutputsWriteThem) {
    // clang-format off
    const std::pair<JsonValue, std::string> cases[] = {
        {JsonValue(3.0), "3"},  // a whole double is written as the CSV writes it, not 3.0
        {JsonValue(-0.0), "0"},
        {JsonValue(1.5), "1.5"},
        {JsonValue(0.1 + 0.2), "0.30000000000000004"},  // the shortest text that reads back the same
        {JsonValue(1988), "1988"},
        {JsonValue(nullptr), "null"},
        {JsonValue(true), "true"},
        {JsonValue("a \"quoted\" back\\slash"), R"("a \"quoted\" back\\slash")"},
        {JsonValue("KSFO→KLAX ½"), "\"KSFO→KLAX ½\""},  // UTF-8 as it is
        {JsonValue(std::string("bad \xff byte")), "\"bad \xEF\xBF\xBD byte\""},  // not UTF-8: replaced, still JSON
        {JsonValue(std::string("tab\tend")), R"("tab\tend")"},
        {JsonValue::object({{"b", 1}, {"a", JsonValue::array({1, 2.5})}}), R"({"b": 1, "a": [1, 2.5]})"},  // in the order set
        {JsonValue::object(), "{}"},
        {JsonValue::array(), "[]"},
    };
    // clang-format on
    for (const auto& [value, text] : cases) EXPECT_EQ(JsonLine(value), text) << value.dump();
}

// A string appended as JSON text is the string value's own JSON text,
// whether it is copied as it is or escaped.
TEST(LedgerJson, StringsAppendedAsTheirValuesWriteThem) {
    const std::string cases[] = {"",         "KSFO KLAX", "a \"quoted\" back\\slash", "KSFO→KLAX ½",
                                 "bad \xff", "tab\tend",  std::string("nul\0end", 7), "\x01\x1f\x7f~ "};
    for (const std::string& text : cases) {
        RowText out;
        out.Put('x');
        AppendJsonString(out, text);
        EXPECT_EQ(out.View(), "x" + JsonLine(JsonValue(text))) << text;
    }
}

// A report's outer container a member a line; an array a element a line;
// an object inside an array on one line; empty containers closed at once.
TEST(LedgerJson, DocumentsBreakTheOuterContainersAndKeepRowsOnALine) {
    JsonValue report = JsonValue::object();
    report["on"] = "1989-01-10";
    report["undatedLines"] = 0;
    report["items"] = JsonValue::array({JsonValue::object({{"subject", "night"}, {"through", nullptr}}),
                                        JsonValue::object({{"subject", "IFR"}, {"days", JsonValue::array({1, 2})}})});
    report["none"] = JsonValue::array();
    EXPECT_EQ(JsonDocument(report),
              "{\n"
              "  \"on\": \"1989-01-10\",\n"
              "  \"undatedLines\": 0,\n"
              "  \"items\": [\n"
              "    {\"subject\": \"night\", \"through\": null},\n"
              "    {\"subject\": \"IFR\", \"days\": [1, 2]}\n"
              "  ],\n"
              "  \"none\": []\n"
              "}\n");
    EXPECT_EQ(JsonDocument(JsonValue::array()), "[]\n");
}

// Rows written one at a time join to the document of the whole array,
// also when a row's keys differ from the one before.
TEST(LedgerJson, RowsWrittenOneAtATimeMakeTheWholeDocument) {
    const std::vector<JsonValue> rows = {JsonValue::object({{"Year", 1988}, {"Total", 1.5}}),
                                         JsonValue::object({{"Year", 1989}, {"Total", 2.0}}),
                                         JsonValue::object({{"Year", 1989}, {"Tail \"N\"", "N123A"}}),
                                         JsonValue::object(),
                                         JsonValue::array({1, 2}),
                                         JsonValue::object({{"Year", 1990}, {"Total", nullptr}, {"x", 1}})};
    for (std::size_t n = 0; n <= rows.size(); ++n) {
        JsonRows writer;
        std::string streamed = writer.Open();
        JsonValue whole = JsonValue::array();
        for (std::size_t i = 0; i < n; ++i) {
            streamed += writer.Row(rows[i]);
            whole.push_back(rows[i]);
        }
        streamed += writer.Close();
        EXPECT_EQ(streamed, JsonDocument(whole)) << n;
    }
}

}  // namespace
}  // namespace air::ledger
