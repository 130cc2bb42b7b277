// How far the log is from a certificate or rating: each requirement of the
// rule's aeronautical experience with its paragraph, what the log holds,
// what is needed and whether it is met. The one idea: a requirement is a
// sum over flights (a quantity of a line, on the lines it applies to), so
// every rating is a table of rows and one fold over the log decides them
// all. What the log cannot hold (a distance, the airports landed at, the
// day of the practical test, an instructor's rating) is never met: such a
// requirement is "not determinable from the log" and lists the flights
// that might meet it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

enum class Rating { Private, Instrument, Commercial, Atp, EasaPpl, EasaSep };

struct RatingInfo {
    Rating rating;
    const char* word;   // the command line's word: "instrument"
    const char* title;  // "Instrument rating, airplane"
    const char* rule;   // "14 CFR 61.65(d)"
};
const std::vector<RatingInfo>& Ratings();
std::optional<Rating> RatingFromWord(std::string_view word);
const RatingInfo& InfoOf(Rating rating);

enum class Verdict { Met, NotMet, NotDeterminable };

// A flight that might meet a requirement the log cannot decide.
struct Candidate {
    Date date;
    std::string route;  // "KSQL-KSMF"
    double hours = 0;
};

struct RequirementResult {
    std::string paragraph;  // "14 CFR 61.65(d)(1)"
    std::string text;       // "cross-country time as pilot in command"
    bool count = false;     // landings rather than hours
    std::optional<double> held;
    std::optional<double> needed;
    Verdict verdict = Verdict::NotMet;
    std::string why;  // what the log cannot tell, or how device time was taken
    std::vector<Candidate> candidates;
    int moreCandidates = 0;  // beyond those listed
};

struct ProgressReport {
    RatingInfo info;
    Date on;
    std::string pilot;
    std::optional<Date> windowFrom, windowTo;  // a rating judged over a window
    std::string windowNote;
    std::vector<RequirementResult> requirements;
};

// The requirements of a rating, judged on the log up to a day.
ProgressReport BuildProgress(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, Rating rating,
                             const Date& on);

std::string ProgressText(const ProgressReport& report, TimeFormat time);
std::string ProgressJson(const ProgressReport& report);
// `progress` without a rating: the words, titles and rules.
std::string RatingsList();

}  // namespace air::ledger
