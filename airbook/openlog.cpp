// The year file LOGyyyy.LGG: loaded once after the year prompt, written
// once when the pilot leaves after a change. The year is held for the run,
// so no other window writes it meanwhile, and room for its save is set
// aside when it is loaded. It is written whole through a temporary file and
// a rename, so a failed save leaves the old year intact; the year's century
// record is written only after that.
#include <algorithm>
#include <string>

#include "airbook/airbook.h"
#include "year_log.h"
#include "year_record.h"

namespace air {

namespace {

std::string YearFileName(const YearLogBook& log) { return "LOG" + log.yearText + ".LGG"; }

// The name and ID dialog of a new year; returns the header record.
std::string AskOwner(Airbook& ab) {
    TextScreen& s = ab.screen;
    for (;;) {
        s.SetColor(ColorRole::Normal);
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
    s.PrintGlyphs("This Pilot's Log-Book belongs to " + ab.log.ownerName + "  " + ab.log.ownerId);
    s.Locate(14, 34);
    s.Print("Year of  " + ab.log.yearText);
    s.Locate(16, 37);
    s.SetColor(ColorRole::Status);
    s.ShowCursor(false);
    s.Print("LOADING");
    s.SetColor(ColorRole::Normal);
}

}  // namespace

void LoadYearLog(Airbook& ab) {
    const std::string name = YearFileName(ab.log);
    ab.stage = Stage::ReadingYear;
    // The year is ours until the program ends: a second window on it is
    // told who has it, before it reads or writes anything.
    ab.dir.HoldForRun(storage::slot::Year(std::stoi(ab.log.yearText)), name);
    RecordFile file(ab.dir, name, RecordLength);
    const bool exists = file.Exists();
    const std::int64_t length = file.Length();
    // Only the first 301 records matter, however long the file is.
    std::string bytes;
    const int records =
        static_cast<int>(std::min<std::int64_t>((length + RecordLength - 1) / RecordLength, EndMarkerLineNumber));
    // The owner and LOADING show as soon as the header is read, while the
    // other 300 records are still to come; those are read in one go.
    if (records >= 1) bytes = file.Read(1);
    if (records >= 1 && length >= 2 * RecordLength) {
        const LogHeader h = ReadLogHeader(bytes);
        ab.log.ownerName = h.ownerName;
        ab.log.ownerId = h.ownerId;
        ShowOwner(ab);
    }
    if (records >= 2) bytes += file.ReadRecords(2, records - 1);
    bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(bytes.size()))));
    file.Close();
    // What keeps the save from happening is told now, before any typing:
    // a year the pilot protected, a folder that takes no new file, a disk
    // without room for the new year.
    if (exists) ab.dir.CheckWritable(name);
    ab.dir.Reserve(name, YearFileSize);

    YearFileContent year = ParseYearFile(bytes);
    if (year.isNew) {
        ab.log.modified = true;
        ab.log.headerRecord = AskOwner(ab);
        ab.dir.ReplaceWhole(name, ab.log.headerRecord);
        ab.dir.Reserve(name, YearFileSize);
        const LogHeader h = ReadLogHeader(ab.log.headerRecord);
        ab.log.ownerName = h.ownerName;
        ab.log.ownerId = h.ownerId;
        ab.log.lastDayDate = h.lastDayDate;
    } else {
        ab.log.headerRecord = year.headerRecord;
        ab.log.lastDayDate = year.header.lastDayDate;
        ab.log.lastDayLine = year.header.lastDayLine;
        ab.log.ownerName = year.header.ownerName;
        ab.log.ownerId = year.header.ownerId;
        if (year.completed) ab.log.modified = true;
    }
    for (int n = 1; n <= EntryCapacity; ++n) ab.Line(n) = std::move(year.lines[static_cast<std::size_t>(n)]);
    ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
    ab.stage = Stage::Editing;
}

namespace {

// The year-end step: the year's totals into the century file.
void WriteYearEnd(Airbook& ab) {
    BalanceYear(ab);
    OpenCenturyFile(ab.dir);
    WriteYearRecord(ab.dir, ab.log.yearText, ab.sums.yearTotals, ab.sums.yearTotals[CostTotalColumn]);
    ab.log.centuryBehind = false;
}

}  // namespace

void SaveYearLog(Airbook& ab) {
    if (!ab.log.modified) {
        // Only the year's record is behind its lines: it is made to agree.
        if (ab.log.centuryBehind) WriteYearEnd(ab);
        return;
    }
    LogHeader h;
    h.lastDayDate = ab.log.lastDayDate;
    h.lastDayLine = ab.log.lastDayLine;
    h.ownerName = ab.log.ownerName;
    h.ownerId = ab.log.ownerId;

    TextScreen& s = ab.screen;
    s.Locate(StatusRow, 1);
    s.SetColor(ColorRole::Status);
    s.ShowCursor(false);
    s.Print(" CLOSING ");
    s.SetColor(ColorRole::Normal);

    const std::string content = YearFileBytes(ab.log.headerRecord, h, ab.log.lines);
    ab.stage = Stage::WritingYear;
    ab.dir.ReplaceWhole(YearFileName(ab.log), content);
    ab.stage = Stage::Saved;

    WriteYearEnd(ab);
}

}  // namespace air
