// The log as one page to look at: a self-contained HTML file (no network
// resource, no script) with the pilot and the period, the lifetime totals,
// bar charts of flight time by month, year, make & model and class, the
// standing on a day with the days each currency has left, the experience
// table and the shortfalls of the next rating. Every chart carries its
// numbers (axis labels, a title on each bar, a table under it), so the page
// reads without colour and to a screen reader; print styles fit it to the
// system's paper. It is made from the reports themselves (totals, status,
// experience, progress, totals by group), never from copies of them.
#pragma once

#include <optional>
#include <string>

#include "airledger/log/calendar.h"
#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

struct ReportQuery {
    std::optional<Date> from, to;  // the period of the charts (default: the first to the last flight)
    Date on;                       // the day of the standing
    double pageWidthMm = 215.9;    // the paper of the print styles
    double pageHeightMm = 279.4;
};

std::string HtmlReport(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const ReportQuery& query);

// Text made safe inside HTML elements and attribute values.
std::string HtmlEscaped(std::string_view text);

}  // namespace air::ledger
