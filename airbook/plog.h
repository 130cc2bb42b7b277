// The texts of the printout: spool lines, headings, the signature line and
// the fixed-width number formats of the listings and the totals page. They
// are pure functions of their inputs, so the exact bytes can be checked
// without a printer; plog.cpp puts them on paper.
#pragma once

#include <string>
#include <string_view>

namespace air {

// What a counted line costs. lineCost and costPerHour are kept in single
// precision, as the listing shows them; cost is the same sum in double
// precision, which is what the running cost total adds (adding the single
// would bring its binary tail into the total: 12.34 would add
// 12.34000015258789).
struct LineCosts {
    float lineCost = 0;
    float costPerHour = 0;
    double cost = 0;
};
LineCosts CostsOfLine(std::string_view entryLine);

// Six characters: the last six of six blanks and the line cost.
std::string LineCostText(float lineCost);
// Ten characters: the last ten of eleven blanks and the running total.
std::string RunningCostText(double runningCost);
// Ten characters, whole part, point and truncated cents ("     23.00"), or
// "  *****.**" for 0. A negative figure is shown with its minus sign before
// the whole part ("    -23.50"), computed from its magnitude.
std::string CostPerHourText(float costPerHour);

// Twelve characters: hours to one decimal, rounded to the nearest tenth
// ("        12.3"). A negative total keeps its minus sign before the whole
// part ("        -1.3"); one that rounds to 0.0 shows as 0.0.
std::string HoursTotalText(double total);
// Twelve characters: "$", the total right-aligned in nine, ".+".
std::string MoneyTotalText(double total);
// Five characters naming column k on the totals page (" 7.- ", "10.- ").
std::string ColumnLabel(int column);

// The spool lines of one entry line (134 and 75 characters, no line end).
std::string HoursSpoolLine(std::string_view entryLine);
std::string CostSpoolLine(std::string_view entryLine, const LineCosts& costs, double runningCost);

// Page texts.
std::string TitleLine(std::string_view yearText);
std::string OwnerLine(std::string_view ownerName, std::string_view ownerId);
std::string HoursHeading(std::string_view headingLine);           // 135 bytes
std::string HoursMarksLine(std::string_view selectionMarksLine);  // 134
std::string CostHeading(std::string_view headingLine);            // 75
std::string PageNumberLine(std::string_view spoolName, int page);
// The closing line of every page, without line end, ending in form feed and
// printer reset.
std::string SignatureLine(std::string_view today);
std::string FromLine(std::string_view firstLine, std::string_view lastLine, std::string_view makeModelFilter,
                     std::string_view tailFilter);

}  // namespace air
