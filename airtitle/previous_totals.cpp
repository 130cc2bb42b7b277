// The totals carried forward from the years before the log: record 1 (the
// year 1900) of CENTURY.LGG, loaded before the screen is drawn and saved
// after it, and the page that prints them. Saving goes titles file first,
// then record 1, then the page, so a printer that fails never costs the
// pilot what was typed.
#include <string>

#include "airtitle/airtitle.h"
#include "number_text.h"
#include "printer_codes.h"

namespace air {

namespace {

// The page's two-character column numbers: " 7" to "30".
std::string ColumnNumber(int column) {
    const std::string text = NumberText(column, Precision::Single);
    return text.substr(text.size() - 2);
}

}  // namespace

void PrepareSaves(Airtitle& at) {
    at.dir.CheckWritable(TitlesFileName);
    // The names typed at the questions are one line of input each.
    at.dir.Reserve(TitlesFileName, TitleFileBytes(at.titleSet).size() + 1024);
    OpenCenturyFile(at.dir);
    at.dir.CheckWritable(CenturyFileName);
    at.dir.Reserve(CenturyFileName, CenturyFileLimit);
}

void LoadPreviousTotals(Airtitle& at) {
    at.previousTotals.fill(0);
    OpenCenturyFile(at.dir);
    // Records 1 to 1901 - 1900: the year-1900 record alone.
    AddPriorYears(at.dir, "1901", at.previousTotals);
}

void SavePreviousTotals(Airtitle& at) {
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const std::string& typed = at.screenValues[static_cast<std::size_t>(c)];
        // A value its field cannot show (the last characters of 12345678)
        // is kept as stored while the field stands as it was drawn: reading
        // the cut digits back would change the total the pilot never
        // touched.
        if (!FieldShows(c, at.Total(c)) && typed == ValueField(c, at.Total(c))) continue;
        at.Total(c) = CellValue(typed);
    }
    double costTotal = 0;
    for (int c = FirstCostColumn; c <= LastCostColumn; ++c) costTotal += at.Total(c);
    at.Total(CostTotalColumn) = costTotal;

    TitleSet saved;
    saved.pilotName = at.titleSet.pilotName;
    saved.pilotId = at.titleSet.pilotId;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        saved.Title(c) = at.screenTitles[static_cast<std::size_t>(c)];
    WriteTitleSet(at.dir, saved);

    OpenCenturyFile(at.dir);
    WriteYearRecord(at.dir, "1900", at.previousTotals, at.Total(CostTotalColumn));

    PrintPreviousTotals(at);
    EndTitleProgram(at, 0);
}

void PrintPreviousTotals(Airtitle& at) {
    Printer& p = at.printer;
    // Every line of the page is short (59 bytes at most), and the program
    // leaves line breaking to nobody: the page goes out as it stands.
    p.SetWidth(255);
    p.Open();
    const std::string so(1, lpt::DoubleWidth), dc4(1, lpt::CancelDoubleWidth);
    p.Send(lpt::Reset);
    p.Line(so + "PREVIOUS YEARS ACCUMULATED TOTALS ");
    p.Line();
    p.Line(std::string(25, ' ') + so + at.system.Today());
    p.Line();
    p.Line(" TALLYWINGS AIRLEDGER " + dc4 + lpt::Si + std::string(NoticeOfRights) + lpt::CondensedOff);
    p.Line();
    p.Line(so + at.titleSet.pilotName.substr(0, 20) + dc4 + "   " + at.titleSet.pilotId.substr(0, 20));
    p.Line();
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const auto i = static_cast<std::size_t>(c);
        p.Line(ColumnNumber(c) + ".- " + at.screenTitles[i] + "  " + at.screenValues[i]);
    }
    p.Send(std::string(1, lpt::FormFeed));
    p.Close();
}

}  // namespace air
