// Key streams driving the log-book on the scripted console, over a year of
// a few flights (or a new year, by the first input byte). The run ends when
// the program leaves or waits for a key the stream does not have (at most
// kMaxKeys keys). Whatever the keys: no crash, no sanitizer report; every
// line keeps its 157 characters, separators and fixed points; line 301
// stays the end marker; and a year saved on the way out holds the lines the
// program held, loads back to lines that save to the same bytes, and its
// century record sums them; and no change of the screen went unseen by the
// terminal.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "airbook/airbook.h"
#include "column_layout.h"
#include "fuzz_support.h"
#include "number_text.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"
#include "year_log.h"
#include "year_record.h"

using namespace air;

namespace {

constexpr int kMaxKeys = 3000;

// The printer keeps its bytes in memory; a run prints at most a few pages.
class MemoryPrinter : public PrinterDevice {
public:
    int Open() override { return 0; }
    int Write(std::string_view bytes, std::size_t& taken) override {
        taken = bytes.size();
        printed += bytes.size();
        return 0;
    }
    void Close() override {}
    std::size_t printed = 0;
};

std::string FlightYear() {
    std::string file = test::SampleHeader("07/22", 2);
    test::FixtureLine a = test::SampleFlight();
    test::FixtureLine b = a;
    b.date = "07/22";
    b.tenths[9] = 123;
    b.totalTenths = 23;
    file += test::RecordBytes(a) + test::RecordBytes(b) + test::RecordBytes(a);
    for (int n = 4; n <= 300; ++n) file += test::RecordBytes(test::PlaceholderFixture(n));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const std::string year = FlightYear();
    static const std::string blank = MakeBlankLine();
    static const std::string endMarker = MakeEndMarkerLine();

    test::ScriptedMachine m(std::make_unique<MemoryPrinter>());
    m.InstallDefaultTitles();
    m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
    const bool newYear = data[0] & 1;
    if (!newYear) m.dir.Write("LOG1988.LGG", year);
    m.console.Type("1988\r");
    if (newYear) m.console.Type("Jo Pilot\rCFI1234567890\ry\r");
    fuzz::KeysDriven() +=
        fuzz::QueueKeys(m.console, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), kMaxKeys);

    Airbook ab(m.machine);
    bool left = false;
    try {
        StartAirbook(ab);
        KeyLoop(ab);
    } catch (const ProgramEnd& end) {
        // Only Esc ends a run without failures, through the menu program.
        FUZZ_CHECK(end.status == 0);
        FUZZ_CHECK(end.startProgram == "/opt/menu/LOAFER");
        left = true;
    } catch (const ScriptExhausted&) {
    }
    // Every change of the screen was one a terminal backend would draw.
    FUZZ_CHECK(m.console.UnseenChanges() == 0);

    if (!ab.YearLoaded()) return 0;
    for (int n = 1; n <= EntryCapacity; ++n) {
        const std::string& line = ab.Line(n);
        FUZZ_CHECK(line.size() == static_cast<std::size_t>(LineLength));
        for (std::size_t i = 0; i < line.size(); ++i) {
            const bool fixed = static_cast<unsigned char>(blank[i]) == 0xB3 || (i >= 58 && blank[i] == '.');
            if (fixed) FUZZ_CHECK(line[i] == blank[i]);
        }
    }
    FUZZ_CHECK(ab.Line(EndMarkerLineNumber) == endMarker);

    const std::string saved = m.dir.Read("LOG1988.LGG").value_or("");
    if (!left || !ab.log.modified) {
        // Nothing typed reaches the file before Esc (a new year's header
        // is written at once).
        if (!newYear) FUZZ_CHECK(saved == year);
        return 0;
    }
    // The file holds the lines as the program held them, and loads back to
    // lines that a save stores as the same bytes.
    FUZZ_CHECK(saved.size() == 301u * RecordLength);
    for (int n = 1; n <= EntryCapacity; ++n)
        FUZZ_CHECK(saved.substr(static_cast<std::size_t>(n) * RecordLength, RecordLength) ==
                   RecordFromEntryLine(ab.Line(n)));
    const YearFileContent back = ParseYearFile(saved);
    FUZZ_CHECK(!back.isNew && !back.completed);
    FUZZ_CHECK(YearFileBytes(back.headerRecord, back.header, back.lines).substr(RecordLength) ==
               saved.substr(RecordLength));

    // The year's century record holds the column sums of its lines.
    ColumnTotals sums{};
    for (int n = 1; n <= EntryCapacity; ++n)
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            sums[static_cast<std::size_t>(c)] += CellValue(ColumnText(ab.Line(n), c));
    const std::string century = m.dir.Read("CENTURY.LGG").value_or("");
    FUZZ_CHECK(century.size() == 89u * CenturyRecordLength);
    const double cost = sums[28] + sums[29] + sums[30];
    FUZZ_CHECK(century.substr(88u * CenturyRecordLength) == BuildCenturyRecord(sums, cost));
    return 0;
}
