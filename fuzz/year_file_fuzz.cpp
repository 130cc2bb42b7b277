// Loading a year file of any length and content: every line comes out 157
// characters with its separators, the first page inside the log, and a save
// without edits writes a well-formed file (25,886 bytes) that loads back to
// the same lines (those loaded from records; placeholders take the form of
// saved lines) and saves to the same bytes again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "column_layout.h"
#include "fuzz_support.h"
#include "year_log.h"
#include "year_record.h"

using namespace air;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::string blank = MakeBlankLine();

    YearFileContent year = ParseYearFile(bytes);
    FUZZ_CHECK(year.lines.size() == static_cast<std::size_t>(EntryCapacity + 1));
    for (int n = 1; n <= EntryCapacity; ++n) {
        const std::string& line = year.lines[static_cast<std::size_t>(n)];
        FUZZ_CHECK(line.size() == static_cast<std::size_t>(LineLength));
        // Separators and the fixed decimal points stand where the blank
        // line has them (a text column may hold the same bytes elsewhere).
        for (std::size_t i = 0; i < line.size(); ++i) {
            const bool fixed = static_cast<unsigned char>(blank[i]) == 0xB3 || (i >= 58 && blank[i] == '.');
            if (fixed) FUZZ_CHECK(line[i] == blank[i]);
        }
    }
    FUZZ_CHECK(year.isNew == (size < 2 * static_cast<std::size_t>(RecordLength)));
    if (year.isNew) {
        year.headerRecord = NewLogHeader("Jo Pilot", "CFI1234567890");
        year.header = ReadLogHeader(year.headerRecord);
    }
    FUZZ_CHECK(year.header.lastDayLine >= 1 && year.header.lastDayLine <= 288);

    const std::string saved = YearFileBytes(year.headerRecord, year.header, year.lines);
    FUZZ_CHECK(saved.size() == 301u * RecordLength);
    const YearFileContent back = ParseYearFile(saved);
    FUZZ_CHECK(!back.isNew && !back.completed);
    // Lines loaded from records read back as they were loaded; the
    // placeholders of a new or short file read back in the form every saved
    // line has (an empty count " 0", an empty total "  .*").
    const long long records = year.isNew ? 0 : std::llround(static_cast<double>(size) / RecordLength);
    const long long fromFile = std::min<long long>(records - 1, EntryCapacity);
    for (int n = 1; n <= fromFile; ++n)
        FUZZ_CHECK(back.lines[static_cast<std::size_t>(n)] == year.lines[static_cast<std::size_t>(n)]);
    FUZZ_CHECK(back.header.lastDayLine == year.header.lastDayLine);
    FUZZ_CHECK(back.header.lastDayDate == year.header.lastDayDate);
    FUZZ_CHECK(back.header.ownerName == year.header.ownerName);
    FUZZ_CHECK(back.header.ownerId == year.header.ownerId);
    FUZZ_CHECK(YearFileBytes(back.headerRecord, back.header, back.lines) == saved);
    return 0;
}
