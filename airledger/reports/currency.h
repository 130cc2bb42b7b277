// Recency of experience: how much of one column (landings, night landings,
// approaches, hours) the log holds in the last N days up to a date, whether
// that meets a required count, and the last day it stays met if nothing is
// flown in between. The window is the N days ending on the date, both ends
// included, so a landing on day D counts up to day D + N - 1; it reaches back
// into the previous year's file whenever the window starts there.
#pragma once

#include <string>
#include <string_view>

#include "airledger/log/calendar.h"
#include "airledger/log/ledger_folder.h"
#include "title_set.h"

namespace air::ledger {

struct CurrencyQuery {
    int column = 7;
    double count = 3;
    int days = 90;
    Date on;
};

// A column by its number (7 to 30) or its title, without regard to case.
// Throws LedgerError when no column or more than one has that title.
int FindColumn(const TitleSet& titles, std::string_view name);

// The report: what counted, the sum, whether it is met and until when, and
// the lines whose date cannot be read (reported, never counted).
std::string CurrencyReport(LedgerFolder& folder, const TitleSet& titles, const CurrencyQuery& query);

}  // namespace air::ledger
