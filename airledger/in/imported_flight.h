// A flight as an import file gives it, already in the log's own terms: its
// day, the text fields 2 to 6 (UTF-8, as the file has them) and the values
// of the numeric columns 7 to 30 of its year, plus what the log has no
// column for, kept as "NAME value" items that go into its remarks. The
// readers of the three formats make these; the year writer lays them out.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/log/ledger_folder.h"

namespace air::ledger {

enum class ImportFormat { Csv, MyFlightbook, ForeFlight };

struct ImportedFlight {
    int sourceLine = 0;  // the line of the import file
    Date date;
    std::array<std::string, 7> text;  // 2 from, 3 to, 4 remarks, 5 make & model, 6 tail
    std::array<double, 31> value{};   // columns 7 to 30
    std::vector<std::string> extra;   // "NAME value": fields without a column
    // The remarks with the extra items after them in brackets, the form the
    // exports write: "Night XC [TURBIN 1.2, FUEL 45]".
    std::string Remarks() const;
};

// The one-line failure of a bad import file: "FILE line N, field F: why".
LedgerError BadInput(const std::string& file, int line, std::string_view field, const std::string& why);

// The readers' field forms, locale-free. A number: "1.5", "-2", "" for 0;
// nothing when it is no number.
std::optional<double> NumberField(std::string_view text);
// Hours: a number or H:MM ("1:30" is 1.5).
std::optional<double> HoursField(std::string_view text);
// A day: yyyy-mm-dd, or m/d/yyyy as US spreadsheets write it.
std::optional<Date> DateField(std::string_view text);

}  // namespace air::ledger
