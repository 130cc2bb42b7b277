// Parsing and writing whole year files.
#include "year_log.h"

#include <algorithm>
#include <cmath>

#include "column_layout.h"

namespace air {

// One record is taken off for the header. With 86-byte records, 214 bytes round to 2 records and
// give 1 line, while 215 bytes (2.5 records) round up to 3 and give 2. The cap is applied before
// narrowing to int.
int StoredLineCount(std::size_t size) {
    if (size < 2 * RecordLength) return 0;
    const auto records = static_cast<long long>(std::llround(static_cast<double>(size) / RecordLength));
    return static_cast<int>(std::min<long long>(records - 1, EntryCapacity));
}

YearFileContent ParseYearFile(std::string_view bytes) {
    YearFileContent y;
    // The extra element lets a line number serve directly as the index; element 0 stays empty.
    y.lines.assign(EntryCapacity + 1, std::string());
    if (bytes.size() < 2 * RecordLength) {
        y.isNew = true;
        // A new year returns with headerRecord empty and the header at its defaults; completed
        // stays false, as only isNew marks this case.
        for (int n = 1; n <= EntryCapacity; ++n) y.lines[static_cast<std::size_t>(n)] = MakePlaceholderLine(n);
        return y;
    }
    y.headerRecord = std::string(bytes.substr(0, RecordLength));
    y.header = ReadLogHeader(y.headerRecord);
    // A damaged header must not put the first page outside the log.
    y.header.lastDayLine = std::clamp(y.header.lastDayLine, 1, EndMarkerLineNumber - 14 + 1);
    const int lines = StoredLineCount(bytes.size());
    for (int k = 1; k <= lines; ++k) {
        const std::size_t at = static_cast<std::size_t>(k) * RecordLength;
        // The last record may be cut short: the missing bytes read as zeros.
        std::string record(at < bytes.size() ? bytes.substr(at, RecordLength) : std::string_view());
        record.resize(RecordLength, '\0');
        y.lines[static_cast<std::size_t>(k)] = EntryLineFromRecord(record);
    }
    if (lines < EntryCapacity) {
        y.completed = true;
        for (int n = std::max(lines + 1, 1); n <= EntryCapacity; ++n)
            y.lines[static_cast<std::size_t>(n)] = MakePlaceholderLine(n);
    }
    return y;
}

std::string YearFileBytes(std::string_view headerRecord, const LogHeader& header,
                          const std::vector<std::string>& lines) {
    std::string content = WriteLogHeader(headerRecord, header);
    content.reserve(static_cast<std::size_t>(EndMarkerLineNumber) * RecordLength);
    // Lines beyond the end of the vector are written as blank lines, not placeholders, so the
    // output holds 300 entry records whatever its size. Element 0 is skipped, matching the
    // numbering ParseYearFile uses.
    for (int k = 1; k <= EntryCapacity; ++k)
        content += RecordFromEntryLine(static_cast<std::size_t>(k) < lines.size() ? lines[static_cast<std::size_t>(k)]
                                                                                  : MakeBlankLine());
    return content;
}

}  // namespace air
