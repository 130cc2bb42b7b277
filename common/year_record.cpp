// Conversions between entry lines and year-file records.
#include "year_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "column_layout.h"
#include "cp437.h"
#include "mbf.h"
#include "number_text.h"
#include "text.h"

namespace air {

namespace {

// The characters of a cost cell.
constexpr std::size_t CostCellWidth = 5;

int RoundClamp(double v, int lo, int hi) {
    if (std::isnan(v)) return 0;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(std::lround(v));
}

const std::string& Bar() {
    static const std::string bar = Cp437("│");
    return bar;
}

}  // namespace

// Counts the save never writes (-10 and 100 to 245: a two-character cell
// holds -9 to 99) show as the nearest value the cell can hold, like the
// tenths below; their last two characters ("05" for 105, "10" for -10)
// would be saved back as another count.
std::string CountText(int byte) { return Last(" " + NumberText(std::clamp(byte - 10, -9, 99), Precision::Single), 2); }

// Tenths are taken from the byte as a whole number, so no rounding can move
// a digit. Bytes the save never writes (below 91, above 199) show as the
// nearest value the three-character cell can hold, keeping the fixed point.
std::string TenthsText(int byte) {
    const int tenths = byte - 100;
    if (tenths == 0) return " . ";
    if (tenths < 0) return "-." + std::to_string(std::min(-tenths, 9));
    const int t = std::min(tenths, 99);
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// Totals beyond 99.9 hours either way cannot be typed and do not fit the
// cell; they show as 99.9 or -9.9.
std::string TotalTimeText(int value) {
    if (value == 0) return "  .*";
    const auto hours = static_cast<double>(static_cast<float>(value) / 10.0f);
    if (value < -99) return "-9.9";
    if (value < 10) {
        // A whole negative number of hours keeps the cell's fixed point:
        // "-1.0", not "  -1", which would leave a digit where the point
        // stands.
        std::string text = NumberText(hours, Precision::Single);
        if (value < 0 && value % 10 == 0) text += ".0";
        return Last("  " + text, 4);
    }
    if (value <= 99) return (NumberText(hours, Precision::Single) + ".0").substr(0, 4);
    if (value > 999) return "99.9";
    return (NumberText(hours, Precision::Single) + ".0").substr(1, 4);
}

namespace {

// A cost whose number text does not fit the five-character cell. Its last
// five characters would be saved back as another amount (" 100000" shows
// as "00000", " .00012" as "00012"), so the cell shows a five-character
// text that a save stores as the same value, if there is one ("1E5",
// "12E-5", "2E38" for the largest MBF value, which a save keeps as the
// largest), else the one nearest to the value (fewer decimals, or a short
// exponent form); it shows the same again after the next load.
std::string FitCostText(double value) {
    const double target = static_cast<float>(value);
    const auto stored = MbfSingleBytes(value);
    std::string best;
    bool bestExact = false;
    double bestError = 0;
    auto consider = [&](std::string text) {
        if (text.size() > 5) return;
        const double shown = CellValue(text);
        // A value whose own number text fits is shown that way, as it
        // will be after the next load.
        const std::string own = NumberText(shown, Precision::Single);
        if (own.size() <= 5 || (own.size() == 6 && own[0] == ' '))
            text = own.substr(own.size() - std::min<std::size_t>(own.size(), 5));
        const bool exact = MbfSingleBytes(shown) == stored;
        const double error = std::fabs(shown - target);
        if (best.empty() || (exact && !bestExact) || (exact == bestExact && !exact && error < bestError)) {
            best = text;
            bestExact = exact;
            bestError = error;
        }
    };
    for (int decimals = 4; decimals >= 0; --decimals) {
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(target * scale) / scale;
        if (rounded == 0) continue;  // nothing of the value would be left
        std::string text = NumberText(rounded, Precision::Single);
        if (text.find_first_of("ED") != std::string::npos) continue;
        if (text[0] == ' ') text.erase(0, 1);
        consider(text);
    }
    const double magnitude = std::fabs(target);
    for (int digits = 1; digits <= 3 && magnitude > 0; ++digits) {
        int exponent = static_cast<int>(std::floor(std::log10(magnitude))) - (digits - 1);
        double mantissa = std::round(magnitude / std::pow(10.0, exponent));
        if (mantissa >= std::pow(10.0, digits)) {
            mantissa /= 10;
            ++exponent;
        }
        consider((target < 0 ? "-" : "") + std::to_string(static_cast<long long>(mantissa)) + "E" +
                 std::to_string(exponent));
    }
    return Last("    " + (best.empty() ? std::string("0") : best), 5);
}

}  // namespace

// A number text fits the cell once its leading blank is dropped (the value
// ShortNumberValue gives without the text).
std::string CostText(double value) {
    const std::string text = NumberText(value, Precision::Single);
    if (text.size() <= CostCellWidth || (text.size() == CostCellWidth + 1 && text[0] == ' '))
        return Last("    " + text, CostCellWidth);
    return FitCostText(value);
}

int RecordOffset(int column) {
    static const std::array<int, ColumnCount + 2> offsets = [] {
        std::array<int, ColumnCount + 2> o{};
        const ColumnLayout& layout = BuildColumnLayout();
        for (int c = 1; c <= ColumnCount; ++c)
            o[static_cast<std::size_t>(c + 1)] = o[static_cast<std::size_t>(c)] + layout[c].bytes;
        return o;
    }();
    return offsets[static_cast<std::size_t>(column)];
}

namespace {

// The number of a cell from its bytes (`b` at the cell's first byte, all of
// its bytes there). Each case is the number its text above reads as:
// CountText and TenthsText keep the value the cell can hold, TotalTimeText
// shows tenths from -9.9 to 99.9.
double CellNumber(ColumnKind kind, const unsigned char* b) {
    switch (kind) {
    case ColumnKind::Text: return 0;
    case ColumnKind::Count: return std::clamp(b[0] - 10, -9, 99);
    case ColumnKind::Tenths: {
        const int tenths = std::clamp(b[0] - 100, -9, 99);
        return tenths == 0 ? 0.0 : tenths / 10.0;
    }
    case ColumnKind::TotalTime: {
        const int v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
        return v == 0 ? 0.0 : std::clamp(v, -99, 999) / 10.0;
    }
    case ColumnKind::Cost: {
        if (b[3] == 0) return 0;  // exponent 0: zero, whatever the fraction
        const double amount = MbfSingleValue(b);
        // Most amounts show as their own number text: its value, without
        // the text.
        if (const auto shown = ShortNumberValue(amount, Precision::Single, CostCellWidth)) return *shown;
        // The others take a search for the five characters that fit; a
        // log repeats its amounts, so the last values are kept.
        struct Remembered {
            std::uint32_t bytes = 0;
            double value = 0;
        };
        static thread_local std::array<Remembered, 256> remembered{};
        const std::uint32_t key = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        Remembered& slot = remembered[(key * 2654435761u) >> 24];
        if (slot.bytes != key) slot = {key, CellValue(CostText(amount))};
        return slot.value;
    }
    }
    return 0;
}

// Where each numeric column stands in a record, and its kind.
struct NumericCell {
    ColumnKind kind = ColumnKind::Text;
    std::size_t offset = 0;
};

const std::array<NumericCell, LastColumn + 1>& NumericCells() {
    static const auto cells = [] {
        std::array<NumericCell, LastColumn + 1> t{};
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            t[static_cast<std::size_t>(c)] = {BuildColumnLayout()[c].kind, static_cast<std::size_t>(RecordOffset(c))};
        return t;
    }();
    return cells;
}

}  // namespace

double RecordValue(std::string_view record, int column) {
    if (record.size() < static_cast<std::size_t>(RecordLength)) {
        // Bytes past a record cut short read as zeros.
        std::string whole(record);
        whole.resize(RecordLength, '\0');
        return RecordValue(whole, column);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    const auto offset = static_cast<std::size_t>(RecordOffset(column));
    return CellNumber(BuildColumnLayout()[column].kind, bytes + offset);
}

void RecordValues(std::string_view record, std::array<double, LastColumn + 1>& values) {
    if (record.size() < static_cast<std::size_t>(RecordLength)) {
        std::string whole(record);
        whole.resize(RecordLength, '\0');
        RecordValues(whole, values);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    const auto& cells = NumericCells();
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const NumericCell& cell = cells[static_cast<std::size_t>(c)];
        values[static_cast<std::size_t>(c)] = CellNumber(cell.kind, bytes + cell.offset);
    }
}

namespace {

// The text of every count and tenths byte, made once: a year's 300 records
// hold 6,000 such cells.
const std::string& CountCell(int byte) {
    static const auto cells = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = CountText(b);
        return t;
    }();
    return cells[static_cast<std::size_t>(byte)];
}

const std::string& TenthsCell(int byte) {
    static const auto cells = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = TenthsText(b);
        return t;
    }();
    return cells[static_cast<std::size_t>(byte)];
}

}  // namespace

std::string EntryLineFromRecord(std::string_view record) {
    std::string rec(record.substr(0, RecordLength));
    rec.resize(RecordLength, '\0');
    const auto byte = [&](int offset) { return static_cast<unsigned char>(rec[static_cast<std::size_t>(offset)]); };
    const ColumnLayout& layout = BuildColumnLayout();
    std::string line;
    line.reserve(LineLength);
    int offset = 0;
    for (int c = 1; c <= ColumnCount; ++c) {
        const ColumnInfo& info = layout[c];
        switch (info.kind) {
        case ColumnKind::Text:
            line += rec.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(info.width));
            break;
        case ColumnKind::Count: line += CountCell(byte(offset)); break;
        case ColumnKind::Tenths: line += TenthsCell(byte(offset)); break;
        case ColumnKind::TotalTime: {
            const auto v =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(offset) | (byte(offset + 1) << 8)));
            line += TotalTimeText(v);
            break;
        }
        case ColumnKind::Cost:
            line += CostText(MbfSingleValue(reinterpret_cast<const std::uint8_t*>(rec.data()) + offset));
            break;
        }
        if (c != LastColumn) line += Bar();
        offset += info.bytes;
    }
    return line;
}

std::string RecordFromEntryLine(std::string_view line) {
    const ColumnLayout& layout = BuildColumnLayout();
    std::string rec;
    rec.reserve(RecordLength);
    for (int c = 1; c <= ColumnCount; ++c) {
        const ColumnInfo& info = layout[c];
        const std::string text = ColumnText(line, c);
        if (info.kind == ColumnKind::Text) {
            rec += text;
            continue;
        }
        const double v = CellValue(text);
        switch (info.kind) {
        case ColumnKind::Count: rec.push_back(static_cast<char>(RoundClamp(v + 10, 0, 255))); break;
        case ColumnKind::Tenths: rec.push_back(static_cast<char>(RoundClamp(10 * v + 100, 0, 255))); break;
        case ColumnKind::TotalTime: {
            const auto t = static_cast<std::uint16_t>(static_cast<std::int16_t>(RoundClamp(10 * v, -32768, 32767)));
            rec.push_back(static_cast<char>(t & 0xFF));
            rec.push_back(static_cast<char>(t >> 8));
            break;
        }
        case ColumnKind::Cost: {
            const auto b = MbfSingleBytes(v);
            rec.append(reinterpret_cast<const char*>(b.data()), b.size());
            break;
        }
        case ColumnKind::Text: break;
        }
    }
    return rec;
}

LogHeader ReadLogHeader(std::string_view record) {
    std::string rec(record.substr(0, RecordLength));
    rec.resize(RecordLength, '\0');
    LogHeader h;
    h.lastDayDate = rec.substr(0, 5);
    h.lastDayLine = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<unsigned char>(rec[72]) | (static_cast<unsigned char>(rec[73]) << 8)));
    h.ownerName = rec.substr(21, 19);
    h.ownerId = rec.substr(13, 8) + rec.substr(5, 8);
    return h;
}

namespace {

std::string RightJustify(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, n));
    return std::string(n - t.size(), ' ') + t;
}

std::string LeftJustify(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, n));
    t.resize(n, ' ');
    return t;
}

}  // namespace

void StoreOwner(std::string_view name, std::string_view id, LogHeader& header) {
    header.ownerName = RightJustify(name, 19);
    const std::string_view rest = id.size() > 8 ? id.substr(8) : std::string_view();
    header.ownerId = LeftJustify(id, 8) + RightJustify(rest, 8);
}

std::string WriteLogHeader(std::string_view previous, const LogHeader& header) {
    std::string rec(previous.substr(0, RecordLength));
    rec.resize(RecordLength, '\0');
    rec.replace(0, 5, LeftJustify(header.lastDayDate, 5));
    // The stored ID is the first part (bytes 13-20) and then the second
    // (bytes 5-12); StoreOwner keeps both eight characters wide.
    const std::string id = LeftJustify(header.ownerId, 16);
    rec.replace(5, 8, id.substr(8, 8));
    rec.replace(13, 8, id.substr(0, 8));
    rec.replace(21, 19, RightJustify(header.ownerName, 19));
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(header.lastDayLine));
    rec[72] = static_cast<char>(v & 0xFF);
    rec[73] = static_cast<char>(v >> 8);
    return rec;
}

std::string NewLogHeader(std::string_view name, std::string_view id) {
    LogHeader h;
    StoreOwner(name, id, h);
    h.lastDayDate = "#   1";
    h.lastDayLine = 1;
    std::string rec = WriteLogHeader(std::string(RecordLength, '\0'), h);
    rec[54] = '2';
    rec[55] = '1';
    return rec;
}

}  // namespace air
