// The record of pilot time of a certificate application, in the layout of
// the FAA form 8710-1: hours and counts by category of aircraft, from every
// line of every year file, as the columns' roles say. The totals carried
// forward in CENTURY.LGG record 1 (and a year kept only as its century
// record) cannot be split by category or crossed with other columns: they
// are rows of their own, with "-" where they do not hold a quantity.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

enum class ExperienceFormat { Text, Csv, Json };

// The columns of the table, in the order of the form.
enum class Experience {
    Total,
    Instruction,
    Solo,
    Pic,
    Sic,
    CrossCountryInstruction,
    CrossCountrySolo,
    CrossCountryPic,
    CrossCountrySic,
    Instrument,
    NightInstruction,
    NightLandings,
    NightPic,
    NightSic,
    NightLandingsPic,
    Flights,
};
inline constexpr int ExperienceCount = 16;

struct ExperienceRow {
    std::string label;  // "Airplanes", "Carried forward", "Total"
    // Nothing where the row cannot hold the quantity.
    std::array<std::optional<double>, ExperienceCount> value{};
};

std::vector<ExperienceRow> ExperienceRows(LedgerFolder& folder, const LogRoles& roles);
std::string ExperienceTable(const std::vector<ExperienceRow>& rows, ExperienceFormat format, TimeFormat time);

}  // namespace air::ledger
