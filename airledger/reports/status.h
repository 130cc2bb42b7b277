// The pilot's standing on a day: passenger currency by category and class
// (day, and night to a full stop; tailwheel by the model list; per model
// where a type rating is listed), instrument currency with its grace
// period, the flight review, the medical by class and age at examination,
// and the rules of the roles file. Every item says through which day it
// holds if nothing more is flown, and warns inside 30 days.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

inline constexpr int WarningDays = 30;

enum class Standing { Current, Expiring, Lapsed, Grace, NoRecord };

struct StatusItem {
    std::string group;    // "Passengers, day"
    std::string subject;  // "airplane single-engine land", "Airplanes"
    std::string source;   // "14 CFR 61.57(a)"
    Standing standing = Standing::NoRecord;
    std::optional<Date> through;  // current through (or was, when lapsed)
    std::optional<Date> graceThrough;
    std::string detail;  // what it rests on
};

struct StatusReport {
    Date on;
    std::string pilot;
    bool rolesFromFile = false;
    int undatedLines = 0;
    std::vector<StatusItem> items;
};

// The standing on a day from every year file of the folder.
StatusReport BuildStatus(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const Date& on,
                         TimeFormat time);

std::string StatusText(const StatusReport& report);
// An item's standing in words ("current through 2027-05-31  WARNING: ends in 12 days").
std::string StandingText(const StatusItem& item, const Date& on);
std::string StatusJson(const StatusReport& report);

// Calendar months: the last day of the month `months` after the month of a
// date (0: the date's own month).
Date EndOfMonthAfter(const Date& date, int months);

}  // namespace air::ledger
