// Totals by group over a period: flight time, landings and every numeric
// column summed per month, year, make & model, tail number or class, or the
// hours of each crew role and condition, with a total row. One fold over
// the flights of the period; a training-device session is counted apart
// from flight time (its own count and hours), never in it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

enum class Grouping { Month, Year, Model, Tail, Class, Role };
std::optional<Grouping> GroupingFromWord(std::string_view word);

// The days of the period, both ends included; an open end reaches the log's end.
struct Period {
    std::optional<Date> from, to;
    bool Holds(const Date& d) const { return (!from || !(d < *from)) && (!to || !(*to < d)); }
};

// "--last 30d|90d|6m|12m" (any number of days or months) ending on `today`;
// nothing when the text is not such a length.
std::optional<Period> LastPeriod(std::string_view text, const Date& today);

struct GroupRow {
    std::string label;  // "2026-11", "C172", "airplane single-engine land", "pilot in command"
    int flights = 0;
    double flightTime = 0;
    int sessions = 0;  // training-device sessions
    double deviceTime = 0;
    std::array<double, 31> columns{};  // 7 to 30, as the log holds them (flights and sessions)
};

struct GroupedTotals {
    Grouping by = Grouping::Month;
    Period period;
    std::vector<GroupRow> rows;
    GroupRow total;
    int undated = 0;  // lines whose date cannot be read: in no period
};

GroupedTotals BuildGroupedTotals(LedgerFolder& folder, const LogRoles& roles, Grouping by, const Period& period);

enum class GroupedFormat { Text, Csv, Json };
std::string GroupedTotalsText(const GroupedTotals& totals, const TitleSet& titles, GroupedFormat format,
                              TimeFormat time);

}  // namespace air::ledger
