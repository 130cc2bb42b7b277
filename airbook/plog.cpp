// The print job of the log-book: one summing pass over the selection that
// also spools every counted line into HOURS and COST, then the print run that
// reads the spool files back page by page onto LPT1 and ends with the totals
// page, the printer held for the whole job. The printer is reset at every
// opening and after every form feed, so each page stands on its own whatever
// the printer was doing before; Esc is looked for after each spool line and
// after each page.
#include "airbook/plog.h"

#include <cmath>
#include <optional>

#include "airbook/airbook.h"
#include "number_text.h"
#include "printer_codes.h"
#include "text.h"

namespace air {

namespace {

constexpr int LinesPerPage = 49;
constexpr int ListingWidth = 160;
constexpr char SpoolHours[] = "HOURS";
constexpr char SpoolCost[] = "COST";
// The notice of rights printed condensed inside the title line.
constexpr char RightsNotice[] = "Copyright (C) AirLedger developers";

std::string Single(double x) { return NumberText(x, Precision::Single); }
std::string Double(double x) { return NumberText(x, Precision::Double); }

// The date of a spool line: a blank first character would make the line
// start with a blank, so it becomes "_".
std::string SpoolDate(std::string_view line) {
    std::string date = ColumnText(line, 1);
    if (!date.empty() && date[0] == ' ') date[0] = '_';
    return date;
}

// The heading's column separators become plain bars on paper.
std::string PlainBars(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 179) c = '|';
    return text;
}

}  // namespace

LineCosts CostsOfLine(std::string_view line) {
    LineCosts c;
    const double a = CellValue(ColumnText(line, FirstCostColumn));
    const double b = CellValue(ColumnText(line, FirstCostColumn + 1));
    const double d = CellValue(ColumnText(line, LastCostColumn));
    c.lineCost = static_cast<float>(a) + static_cast<float>(b) + static_cast<float>(d);
    c.cost = a + b + d;
    const float totalTime = static_cast<float>(CellValue(ColumnText(line, TotalTimeColumn)));
    c.costPerHour = totalTime > 0 ? c.lineCost / totalTime : 0.0f;
    return c;
}

std::string LineCostText(float lineCost) { return Last(Blanks(6) + Single(lineCost), 6); }

std::string RunningCostText(double runningCost) { return Last(Blanks(11) + Double(runningCost), 10); }

std::string CostPerHourText(float costPerHour) {
    if (costPerHour == 0) return "  *****.**";
    const bool negative = costPerHour < 0;
    const float magnitude = negative ? -costPerHour : costPerHour;
    const float whole = std::trunc(magnitude);
    const float fraction = magnitude - whole;
    const float cents = std::trunc(fraction * 100.0f);
    std::string wholeText = Single(whole);
    if (negative && (whole != 0 || cents != 0)) wholeText[0] = '-';
    const std::string centsText = Single(cents).substr(1, 2);
    return Last(Blanks(7) + wholeText, 7) + "." + Last("0" + centsText, 2);
}

std::string HoursTotalText(double total) {
    const bool negative = total < 0;
    const double magnitude = std::fabs(total);
    double whole = std::trunc(magnitude);
    // Round to even like the runtime's integer conversion; a sum that the
    // binary fractions leave just below a whole number (0.7 + 0.2 + 0.1)
    // rounds up into the next whole hour.
    double tenths = std::nearbyint((magnitude - whole) * 10);
    if (tenths >= 10) {
        whole += 1;
        tenths = 0;
    }
    std::string wholeText = Double(whole);
    if (negative && (whole != 0 || tenths != 0)) wholeText[0] = '-';
    return Last(Blanks(10) + wholeText, 10) + "." + Double(tenths).back();
}

std::string MoneyTotalText(double total) { return "$" + Last(Blanks(10) + Double(total), 9) + ".+"; }

std::string ColumnLabel(int column) { return Last(Single(column) + ".- ", 5); }

std::string HoursSpoolLine(std::string_view line) {
    std::string out = SpoolDate(line);
    for (int c = 2; c <= 6; ++c) out += "|" + ColumnText(line, c);
    out += "|";
    for (int c = FirstNumericColumn; c <= LastTenthsColumn; ++c) {
        out += ColumnText(line, c);
        if (c != LastTenthsColumn) out += ' ';
    }
    return out;
}

std::string CostSpoolLine(std::string_view line, const LineCosts& costs, double runningCost) {
    std::string out = SpoolDate(line) + "|" + ColumnText(line, 2) + "|" + ColumnText(line, 3) + "|";
    for (int c = TotalTimeColumn; c <= LastColumn; ++c) out += ColumnText(line, c) + " ";
    out += LineCostText(costs.lineCost) + " " + RunningCostText(runningCost) + " " + CostPerHourText(costs.costPerHour);
    return out;
}

// Condensed is switched on here with the plain SI, not its bit-7 form, as it
// always was on this line; the printer takes both forms alike.
std::string TitleLine(std::string_view yearText) {
    return std::string(yearText) + " TALLYWINGS AIRLEDGER " + lpt::CancelDoubleWidth + lpt::Si + RightsNotice +
           lpt::CondensedOff;
}

std::string OwnerLine(std::string_view ownerName, std::string_view ownerId) {
    return lpt::DoubleWidth + std::string(ownerName) + lpt::CancelDoubleWidth + Blanks(3) + std::string(ownerId);
}

std::string HoursHeading(std::string_view headingLine) { return lpt::Condensed + PlainBars(First(headingLine, 134)); }

std::string HoursMarksLine(std::string_view selectionMarksLine) { return First(selectionMarksLine, 134); }

std::string CostHeading(std::string_view headingLine) {
    const std::string front = First(headingLine, 23);
    const std::string back = headingLine.size() > 134 ? First(headingLine.substr(134), 23) : std::string();
    return PlainBars(front + back) + "|$COST | $ YTD-COST| $COST/HR";
}

std::string PageNumberLine(std::string_view spoolName, int page) {
    std::string out = spoolName == SpoolCost ? Blanks(60) : std::string();
    return out + std::string(spoolName) + " Page -" + Single(page) + " -";
}

std::string SignatureLine(std::string_view today) {
    std::string date = First(today, 10);
    date.resize(10, ' ');
    return std::string(1, lpt::CondensedOff) + lpt::ItalicOn + "Signature" + Blanks(20) + "cfi" + lpt::ItalicOff +
           Blanks(17) + lpt::DoubleWidth + date + lpt::FormFeed + lpt::Reset;
}

std::string FromLine(std::string_view firstLine, std::string_view lastLine, std::string_view makeModelFilter,
                     std::string_view tailFilter) {
    return Blanks(3) + "From:" + First(firstLine, 5) + " to " + First(lastLine, 5) + " on Make & Model " +
           First(std::string(makeModelFilter) + "_____", 5) + "  Tail #" + First(std::string(tailFilter) + "_____", 5);
}

namespace {

// One print run: the listings and the totals page. Esc ends the whole run
// (AbandonRun), which is why the listing and page steps report it.
class PrintRunner {
public:
    PrintRunner(Airbook& ab, const Selection& selection)
        : ab_(ab), printer_(ab.printer), selection_(selection), title_(TitleLine(ab.log.yearText)),
          owner_(OwnerLine(ab.log.ownerName, ab.log.ownerId)) {}

    void PrintRun() {
        if (!selection_.totalsOnly) {
            if (PrintListing(SpoolHours, HoursHeading(ab_.headingLine), HoursMarksLine(selection_.selectionMarksLine)))
                return;
            if (PrintListing(SpoolCost, CostHeading(ab_.headingLine), std::string())) return;
        }
        PrintTotalsPage();
    }

private:
    // Returns true when the run was abandoned.
    bool PrintListing(const char* name, const std::string& heading, const std::string& marks) {
        TextReader spool(ab_.dir, name);
        printer_.SetWidth(ListingWidth);
        printer_.Open();
        printer_.Send(lpt::Reset);
        int page = 0;
        for (;;) {
            int lineCounter = 1;
            ++page;
            printer_.Line(PageNumberLine(name, page));
            printer_.Line();
            printer_.Line(title_);
            printer_.Line();
            printer_.Line(owner_);
            printer_.Line();
            printer_.Line(heading);
            for (;;) {
                const std::optional<std::string> line = spool.ReadLine();
                if (!line) {
                    if (ClosePage(heading, marks)) return true;
                    printer_.Close();
                    return false;
                }
                printer_.Line(*line);
                if (EscPressed()) return AbandonRun();
                if (++lineCounter == LinesPerPage + 1) {
                    if (ClosePage(heading, marks)) return true;
                    break;
                }
            }
        }
    }

    // The footer of a page: heading, marks line, signature block; then Esc
    // is looked for once more.
    bool ClosePage(const std::string& heading, const std::string& marks) {
        printer_.Line(heading);
        printer_.Line(marks);
        SignatureBlock();
        return EscPressed() && AbandonRun();
    }

    void SignatureBlock() {
        for (int i = 0; i < 4; ++i) printer_.Line();
        printer_.Line(std::string(28, '_') + Blanks(2) + std::string(28, '_'));
        printer_.Send(SignatureLine(ab_.system.Today()));
    }

    void PrintTotalsPage() {
        const std::string& year = ab_.log.yearText;
        printer_.Open();
        printer_.Send(lpt::Reset);
        printer_.Line(Blanks(25) + lpt::DoubleWidth + "TOTALS " + year);
        printer_.Line();
        printer_.Line(Blanks(2) + title_);
        printer_.Line();
        printer_.Line(owner_);
        printer_.Line();
        printer_.Line(FromLine(ab_.Line(selection_.firstLine), ab_.Line(selection_.lastLine),
                               selection_.makeModelFilter, selection_.tailFilter));
        printer_.Line();
        printer_.Line(Blanks(2) + lpt::Condensed + "Selective Sums only for view year " + year + lpt::CondensedOff);
        printer_.Line(Blanks(6) + "Col" + Blanks(16) + "Page(s)" + Blanks(6) + year + " YTD" + "   Lifetime (1901-" +
                      year + ")");
        for (int k = FirstNumericColumn; k <= TotalTimeColumn; ++k) {
            const bool marked = k <= LastTenthsColumn && Mark(k) == "*";
            printer_.Line(Blanks(5) + (marked ? "*" : " ") + ColumnLabel(k) + Title(k) + " = " +
                          HoursTotalText(Sum(ab_.sums.selectiveSums, k)) + Blanks(2) +
                          HoursTotalText(Sum(ab_.sums.yearTotals, k)) + Blanks(5) +
                          HoursTotalText(Sum(ab_.sums.yearTotals, k) + Sum(ab_.sums.priorTotals, k)));
        }
        printer_.Line(std::string(70, '-') + " Expenses");
        for (int k = FirstCostColumn; k <= CostTotalColumn; ++k) {
            printer_.Line(Blanks(6) + ColumnLabel(k) + Title(k) + " = " +
                          MoneyTotalText(Sum(ab_.sums.selectiveSums, k)) + Blanks(2) +
                          MoneyTotalText(Sum(ab_.sums.yearTotals, k)) + Blanks(5) +
                          MoneyTotalText(Sum(ab_.sums.yearTotals, k) + Sum(ab_.sums.priorTotals, k)));
        }
        SignatureBlock();
        if (EscPressed()) {
            AbandonRun();
            return;
        }
        printer_.Close();
    }

    // Esc: eject the page, reset the printer, and end the whole run.
    bool AbandonRun() {
        printer_.Send(std::string(1, lpt::FormFeed) + lpt::Reset);
        printer_.Close();
        return true;
    }

    // One waiting key is taken; only Esc counts.
    bool EscPressed() {
        const std::optional<Key> key = ab_.console.PollKey();
        return key && *key == Key::Char(ch::Esc);
    }

    const std::string& Mark(int k) const { return ab_.sums.marks[static_cast<std::size_t>(k)]; }
    std::string Title(int k) const {
        std::string t = ab_.columnTitle[static_cast<std::size_t>(k)];
        t.resize(6, ' ');
        return t;
    }
    static double Sum(const ColumnTotals& t, int k) { return t[static_cast<std::size_t>(k)]; }

    Airbook& ab_;
    Printer& printer_;
    const Selection& selection_;
    const std::string title_;
    const std::string owner_;
};

}  // namespace

namespace {

// The two spool files, open for writing during the summing pass.
struct SpoolFiles {
    std::optional<TextWriter> hours;
    std::optional<TextWriter> cost;
};

// The print job's work for one counted line, after its columns were added.
void CountForPrint(Airbook& ab, const Selection& selection, SpoolFiles& spool, int n) {
    const std::string& line = ab.Line(n);
    const LineCosts costs = CostsOfLine(line);
    ab.sums.selectiveSums[CostTotalColumn] += costs.cost;
    if (selection.totalsOnly) return;
    spool.hours->WriteLine(HoursSpoolLine(line));
    spool.cost->WriteLine(CostSpoolLine(line, costs, ab.sums.selectiveSums[CostTotalColumn]));
}

}  // namespace

void PrintJob(Airbook& ab, const Selection& selection) {
    // The spool files are shared by every program printing in the folder:
    // the printer is held from before their first byte to the end of the
    // last listing read from them.
    const PrintJobHold job(ab.printer);
    SpoolFiles spool;
    if (!selection.totalsOnly) {
        spool.hours.emplace(ab.dir, SpoolHours);
        spool.cost.emplace(ab.dir, SpoolCost);
    }
    ab.sums.selectiveSums[CostTotalColumn] = 0;
    SumSelected(ab, selection, [&](int n) { CountForPrint(ab, selection, spool, n); });
    if (spool.hours) spool.hours->Close();
    if (spool.cost) spool.cost->Close();

    BalanceYear(ab);
    ab.screen.SetColor(ColorRole::Prompt);
    SumsBox(ab);

    PrintRunner(ab, selection).PrintRun();
    FlushKeyboard(ab);
}

}  // namespace air
