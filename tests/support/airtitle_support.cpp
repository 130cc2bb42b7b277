// Test helpers for the titles program.
#include "support/airtitle_support.h"

#include <algorithm>

namespace air::test {

// Gives the titles tests a printer that logs what it takes and can fail on demand, along with
// titles files as text and the totals of the first CENTURY.LGG record. The test and the printer
// share one PrinterLog, so a test can set the failures and read the bytes while the device is in
// use.
int CapturePrinter::Write(std::string_view bytes, std::size_t& taken) {
    PrinterLog& log = *log_;
    ++log.writes;
    // With failFromWrite at 3 and failures at 2, calls 3 and 4 fail and call 5 succeeds, as each
    // failure uses up one.
    const bool failing = log.failFromWrite > 0 && log.writes >= log.failFromWrite && log.failures > 0;
    if (!failing) {
        log.bytes.append(bytes);
        taken = bytes.size();
        return 0;
    }
    // The first failing call still takes a few bytes, as a printer whose
    // buffer fills up part-way through a line does.
    taken = log.writes == log.failFromWrite ? std::min(log.takeFirst, bytes.size()) : 0;
    log.bytes.append(bytes.substr(0, taken));
    --log.failures;
    return log.failErrno;
}

std::vector<std::string> DefaultTitles() {
    return {"LDG",   "NTLDG", "APPR", "SEL", "MEL", "SES", "MES",  "HELO", "GLIDER", "TURBIN", "SIM",  "DAY",
            "NIGHT", "IFR",   "HOOD", "XC",  "PIC", "SIC", "DUAL", "CFI",  "TT",     "FUEL",   "MISC", "RENTAL"};
}

std::string TitleFile(const std::string& name, const std::string& id, const std::vector<std::string>& titles) {
    std::string out = name + "\r\n" + id + "\r\n";
    for (const auto& t : titles) out += t + "\r\n";
    return out;
}

ColumnTotals ReadRecord1(const TempDir& dir) {
    ColumnTotals totals{};
    // A missing file reads as empty, hence too short for a record, and the totals stay zero.
    const std::string content = dir.Read("CENTURY.LGG").value_or("");
    if (content.size() >= static_cast<std::size_t>(CenturyRecordLength))
        AddCenturyRecord(std::string_view(content).substr(0, CenturyRecordLength), totals);
    return totals;
}

void Repeat(ScriptedConsole& console, std::uint8_t scanCode, int n) {
    for (int i = 0; i < n; ++i) console.Extended(scanCode);
}

}  // namespace air::test
