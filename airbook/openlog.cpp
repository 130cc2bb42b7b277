// The year file LOGyyyy.LGG: loaded once after the year prompt, written
// once when the pilot leaves after a change. The file is read record by
// record, but written whole through a temporary file and a rename, so a
// failed save leaves the old year intact; the year's century record is
// written only after that.
#include <cmath>
#include <string>

#include "airbook/airbook.h"
#include "year_record.h"

namespace air {

namespace {

std::string YearFileName(const Airbook& ab) { return "LOG" + ab.yearText + ".LGG"; }

// The name and ID dialog of a new year; returns the header record.
std::string AskOwner(Airbook& ab) {
    TextScreen& s = ab.screen;
    for (;;) {
        s.SetColor(7, 0);
        s.Clear();
        s.Print("YOUR NAME: " + std::string(20, '\xB1') + std::string(20, '\x1d'));
        const std::string name = LineInput(ab.console);
        if (name.empty()) continue;
        s.Print("ID/SS #  : " + std::string(20, '\xB2') + std::string(20, '\x1d'));
        const std::string id = LineInput(ab.console);
        if (id.empty()) continue;
        s.EndLine();
        s.Print("Name = " + name);
        s.EndLine();
        s.Print("ID # = " + id);
        s.EndLine();
        s.Print("Is the above correct (y/n):");
        const std::string answer = LineInput(ab.console);
        if (answer != "y" && answer != "Y") continue;
        return NewLogHeader(name, id);
    }
}

void ShowOwner(Airbook& ab) {
    TextScreen& s = ab.screen;
    s.Locate(12, 2);
    s.Print("This Pilot's Log-Book belongs to " + ab.ownerName + "  " + ab.ownerId);
    s.Locate(14, 34);
    s.Print("Year of  " + ab.yearText);
    s.Locate(16, 37);
    s.SetColor(16, 7);
    s.ShowCursor(false);
    s.Print("LOADING");
    s.SetColor(7, 0);
}

}  // namespace

void LoadYearLog(Airbook& ab) {
    const std::string name = YearFileName(ab);
    ab.inYearFile = true;
    RecordFile file(ab.dir, name, RecordLength);
    const std::int64_t length = file.Length();
    if (length < 2 * RecordLength) {
        file.Close();
        ab.logModified = true;
        ab.headerRecord = AskOwner(ab);
        ab.dir.ReplaceWhole(name, ab.headerRecord);
        const LogHeader h = ReadLogHeader(ab.headerRecord);
        ab.ownerName = h.ownerName;
        ab.ownerId = h.ownerId;
        ab.lastDayDate = h.lastDayDate;
        for (int n = 1; n <= EntryCapacity; ++n) ab.Line(n) = MakePlaceholderLine(n);
        ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
        ab.inYearFile = false;
        return;
    }
    ab.headerRecord = file.Read(1);
    const LogHeader h = ReadLogHeader(ab.headerRecord);
    ab.lastDayDate = h.lastDayDate;
    // A damaged header must not put the first page outside the log.
    ab.lastDayLine = std::clamp(h.lastDayLine, 1, MaxTopLine);
    ab.ownerName = h.ownerName;
    ab.ownerId = h.ownerId;
    ShowOwner(ab);

    const auto records = static_cast<std::int64_t>(std::llround(static_cast<double>(length) / RecordLength));
    const int lines = static_cast<int>(std::min<std::int64_t>(records - 1, EntryCapacity));
    for (int k = 1; k <= lines; ++k) ab.Line(k) = EntryLineFromRecord(file.Read(k + 1));
    if (records < EndMarkerLineNumber) {
        for (int n = std::max(lines + 1, 1); n <= EntryCapacity; ++n) ab.Line(n) = MakePlaceholderLine(n);
        ab.logModified = true;
    }
    ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
    file.Close();
    ab.inYearFile = false;
}

void SaveYearLog(Airbook& ab) {
    if (!ab.logModified) return;
    LogHeader h;
    h.lastDayDate = ab.lastDayDate;
    h.lastDayLine = ab.lastDayLine;
    h.ownerName = ab.ownerName;
    h.ownerId = ab.ownerId;
    std::string content = WriteLogHeader(ab.headerRecord, h);

    TextScreen& s = ab.screen;
    s.Locate(StatusRow, 1);
    s.SetColor(16, 7);
    s.ShowCursor(false);
    s.Print(" CLOSING ");
    s.SetColor(7, 0);

    content.reserve(static_cast<std::size_t>(EndMarkerLineNumber) * RecordLength);
    for (int k = 1; k <= EntryCapacity; ++k) content += RecordFromEntryLine(ab.Line(k));
    ab.inYearFile = true;
    ab.dir.ReplaceWhole(YearFileName(ab), content);
    ab.inYearFile = false;
    ab.yearSaved = true;

    // The year-end step: the year's totals into the century file.
    BalanceYear(ab);
    OpenCenturyFile(ab.dir);
    WriteYearRecord(ab.dir, ab.yearText, ab.yearTotals, ab.yearTotals[31]);
}

}  // namespace air
