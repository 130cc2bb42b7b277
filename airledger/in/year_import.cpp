// Laying imported flights into entry lines, and saving the year.
#include "airledger/in/year_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "centlog.h"
#include "column_layout.h"
#include "cp437.h"
#include "unused_line.h"
#include "year_record.h"

namespace air::ledger {

namespace {

using DuplicateKey = std::tuple<std::string, std::string, std::string, std::string, double>;

// Spaces and underscores are both fill and go from the two ends only: "__N12 A_" gives "N12 A". A
// field of nothing but fill gives an empty text.
std::string FieldWithoutFill(const std::string& line, int column) {
    const std::string text = ColumnText(line, column);
    const std::size_t first = text.find_first_not_of(" _");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" _") - first + 1);
}

// Date, tail, from, to and total time, as a line holds them.
DuplicateKey KeyOf(const std::string& line) {
    // The total is read back from the encoded record, so both sides of a comparison carry the
    // stored value and exact equality of doubles works. Remarks and model take no part: changing
    // them does not make another flight.
    return {ColumnText(line, 1), FieldWithoutFill(line, 6), FieldWithoutFill(line, 2), FieldWithoutFill(line, 3),
            RecordValue(RecordFromEntryLine(line), TotalTimeColumn)};
}

std::string ColumnName(const TitleSet& titles, int column) {
    static const char* const textNames[] = {"", "DATE", "FROM", "TO", "REMARKS", "MAKE & MODEL", "TAIL"};
    if (column < FirstNumericColumn) return textNames[column];
    const std::string title = CleanTitle(titles, column);
    return title.empty() ? "column " + std::to_string(column) : title;
}

// Layout positions count from 1, string positions from 0. The text has to be exactly as wide as
// the column, or every later column of the line would shift.
void SetColumn(std::string& line, int column, const std::string& text) {
    const ColumnInfo& info = BuildColumnLayout()[column];
    line.replace(static_cast<std::size_t>(info.start - 1), static_cast<std::size_t>(info.width), text);
}

// A UTF-8 text in CP437; a character the code page lacks becomes "?" and
// is named in `lost`.
std::string ToCp437(const std::string& utf8, std::string& lost) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three,
        // 11110 four. A stray continuation byte gets 0 and is handled as malformed below.
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = 0;
        // A malformed or cut-off sequence uses up one byte only, so the loop moves on and can pick
        // up the next valid character.
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            cp = 0xFFFD;
            length = 1;
        } else {
            // The mask drops the length bits of the lead byte, and each further byte adds six
            // bits. For C3 A9, C3 & 1F is 3, and 3 shifted by six with 29 added gives E9, the
            // letter é.
            cp = length == 1 ? b : b & (0x7F >> length);
            for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        const std::string character = utf8.substr(i, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
        // Control characters would reach the grid as glyphs of their own.
        const auto byte = cp >= 0x20 ? Cp437FromUnicode(cp) : std::nullopt;
        if (byte) {
            out.push_back(static_cast<char>(*byte));
        } else {
            // One "?" stands for the whole character however many bytes it had, so the result's
            // size is its width in cells. Each lost character is listed once.
            out.push_back('?');
            if (lost.find(character) == std::string::npos) lost += character;
        }
    }
    return out;
}

// The cell text of a value, as the grid's own texts of a stored value.
std::string CellText(int column, double value) {
    // The text functions take a shifted whole number: a count of 3 goes in as 13, an hours value
    // of 1.5 as 115. The clamps reach beyond what the cells hold, so an oversized value stays out
    // of range and LineOf finds it when reading back.
    switch (BuildColumnLayout()[column].kind) {
    case ColumnKind::Count: return CountText(static_cast<int>(std::clamp(std::lround(value), -20L, 300L)) + 10);
    case ColumnKind::Tenths: return TenthsText(static_cast<int>(std::clamp(std::lround(value * 10), -20L, 300L)) + 100);
    case ColumnKind::TotalTime:
        return TotalTimeText(static_cast<int>(std::clamp(std::lround(value * 10), -2000L, 20000L)));
    case ColumnKind::Cost: return CostText(value);
    case ColumnKind::Text: break;
    }
    return {};
}

std::string WhatACellHolds(int column) {
    switch (BuildColumnLayout()[column].kind) {
    case ColumnKind::Count: return "a count cell holds whole numbers from -9 to 99";
    case ColumnKind::Tenths: return "an hours cell holds tenths from -0.9 to 9.9";
    case ColumnKind::TotalTime: return "the total-time cell holds tenths from -9.9 to 99.9";
    case ColumnKind::Cost: return "a cost cell holds five characters of a single-precision number";
    case ColumnKind::Text: break;
    }
    return {};
}

// Ten significant digits hide binary noise in the notes: 0.1 + 0.2 prints as 0.3.
std::string NumberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The tolerance is 1e-9 up to a magnitude of 1 and grows with the value beyond it. It absorbs
// rounding noise but not a lost digit: 1.25 against 1.3 differs.
bool SameValue(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// The line of a flight over an unused line of the year: the date as mm/dd,
// each text typed over its field from the left (the rest keeps its fill),
// the numbers as their cells show them.
std::string LineOf(const ImportedFlight& f, std::string line, const TitleSet& titles, std::vector<ImportNote>& notes) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d", f.date.month, f.date.day);
    SetColumn(line, 1, date);
    const ColumnLayout& layout = BuildColumnLayout();
    for (int c = 2; c < FirstNumericColumn; ++c) {
        // The extra items are part of the remarks before the width is checked, so they are the
        // first to go when the field is too narrow.
        const std::string typed = c == 4 ? f.Remarks() : f.text[static_cast<std::size_t>(c)];
        if (typed.empty()) continue;
        std::string lost;
        std::string text = ToCp437(typed, lost);
        // This note is not marked as a truncation, so RunImport refuses the import over it.
        if (!lost.empty())
            notes.push_back({f.sourceLine, ColumnName(titles, c) + " \"" + typed + "\": " + lost +
                                               " not in the DOS character set (code page 437)"});
        const auto width = static_cast<std::size_t>(layout[c].width);
        // The width is tested after conversion, when one byte is one character; the UTF-8 size
        // would cut accented text too early. The final true marks a truncation, which is only
        // warned about.
        if (text.size() > width) {
            notes.push_back({f.sourceLine,
                             ColumnName(titles, c) + " \"" + typed + "\" cut to " + std::to_string(width) +
                                 " characters: \"" + Cp437ToUtf8(text.substr(0, width)) + "\"",
                             true});
            text.resize(width);
        }
        std::string field = ColumnText(line, c);
        field.replace(0, text.size(), text);
        SetColumn(line, c, field);
    }
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double v = f.value[static_cast<std::size_t>(c)];
        // A zero leaves the cell as the unused line has it.
        if (v == 0) continue;
        SetColumn(line, c, CellText(c, v));
    }
    // The finished line is encoded and decoded again to see what the file would really keep. An
    // hours value of 1.25 is rounded to 13 tenths and comes back as 1.3, which gives a note. Zero
    // values are compared too, so a skipped cell has to read back as 0.
    const std::string record = RecordFromEntryLine(line);
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double v = f.value[static_cast<std::size_t>(c)];
        const double held = RecordValue(record, c);
        if (!SameValue(held, v))
            notes.push_back({f.sourceLine, ColumnName(titles, c) + " " + NumberText(v) + " would be kept as " +
                                               NumberText(held) + ": " + WhatACellHolds(c)});
    }
    return line;
}

}  // namespace

YearImport PlanYear(int year, const std::optional<std::string>& bytes, const std::string& newHeader,
                    std::vector<ImportedFlight> flights, const TitleSet& titles) {
    YearImport plan;
    plan.year = year;
    const YearFileContent content = ParseYearFile(bytes ? *bytes : std::string());
    plan.isNew = !bytes || content.isNew;
    plan.headerRecord = plan.isNew ? newHeader : content.headerRecord;
    plan.header = plan.isNew ? ReadLogHeader(newHeader) : content.header;
    plan.lines = content.lines;
    std::set<DuplicateKey> there;
    for (int n = 1; n <= EntryCapacity; ++n) {
        const std::string& line = plan.lines[static_cast<std::size_t>(n)];
        if (IsUnusedLine(line)) continue;
        plan.usedBefore = n;
        there.insert(KeyOf(line));
    }
    // The sort is stable, so flights of the same day keep the order of the import file.
    std::stable_sort(flights.begin(), flights.end(),
                     [](const ImportedFlight& a, const ImportedFlight& b) { return a.date < b.date; });
    int next = plan.usedBefore + 1;
    std::vector<std::string> laid;
    for (const ImportedFlight& f : flights) {
        // The notes stay local until the flight is known to be new; those of a skipped flight are
        // dropped and cannot refuse the import.
        std::vector<ImportNote> notes;
        // The line is built before the duplicate test because the key must come from the text as
        // stored, converted and cut. Past the last line a placeholder stands in, so the remaining
        // flights are still compared, counted and noted.
        const std::string line =
            LineOf(f, next <= EntryCapacity ? plan.lines[static_cast<std::size_t>(next)] : MakePlaceholderLine(next),
                   titles, notes);
        // The set holds only lines from before this import, so two equal rows of one file are both
        // laid out.
        if (there.count(KeyOf(line))) {
            ++plan.alreadyThere;
            continue;
        }
        // Counted even when no line is left, which is how Overflows() learns of it: 299 used and 3
        // wanted make 302 against 300 lines, though only one was laid.
        ++plan.wanted;
        plan.notes.insert(plan.notes.end(), notes.begin(), notes.end());
        if (next <= EntryCapacity) {
            plan.lines[static_cast<std::size_t>(next)] = line;
            plan.written.push_back(next);
        }
        ++next;
    }
    // The header's last-day fields move only when a flight was laid out. The last line given is
    // also the highest, since lines are handed out upwards.
    if (!plan.written.empty()) {
        const std::string& last = plan.lines[static_cast<std::size_t>(plan.written.back())];
        plan.header.lastDayLine = plan.written.back();
        plan.header.lastDayDate = ColumnText(last, 1);
    }
    return plan;
}

// Neither overflow nor notes are checked here; RunImport has to hold the year and refuse bad plans
// first. The year file goes before the century record, which is derived from it.
void WriteYear(DataDir& dir, const YearImport& plan) {
    const std::string yearText = std::to_string(plan.year);
    dir.ReplaceWhole(LedgerFolder::YearFileName(plan.year), YearFileBytes(plan.headerRecord, plan.header, plan.lines));
    // The totals are summed anew over all lines, old and imported, rather than added to the
    // earlier record, so writing the same plan again does not count a flight twice.
    const ColumnTotals totals = YearTotalsOfLines(plan.lines);
    OpenCenturyFile(dir);
    WriteYearRecord(dir, yearText, totals, totals[CostTotalColumn]);
}

}  // namespace air::ledger
