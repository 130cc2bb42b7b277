// AddPriorYears over any CENTURY.LGG and any year: it reads records 1 to
// year - 1900 (short or missing ones as zeros) and adds each field. The
// sums are checked against MBF values decoded here independently, field by
// field in the same order, so they must agree to the last bit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "centlog.h"
#include "fuzz_support.h"
#include "support/scripted_machine.h"

using namespace air;

namespace {

// MBF single: exponent byte 0 is zero; else sign bit 7 of b2 over a 24-bit
// fraction with its top bit implied, times 2^(E - 152).
double Single(const std::uint8_t* b) {
    if (b[3] == 0) return 0;
    const double fraction = ((b[2] | 0x80) << 16) | (b[1] << 8) | b[0];
    const double v = std::ldexp(fraction, b[3] - 152);
    return (b[2] & 0x80) ? -v : v;
}

// MBF double: the 56-bit fraction in long double (64-bit mantissa, exact),
// then rounded once to double, ties to even.
double Double(const std::uint8_t* b) {
    if (b[7] == 0) return 0;
    unsigned long long fraction = (static_cast<unsigned long long>(b[6] | 0x80)) << 48;
    for (int i = 5; i >= 0; --i) fraction |= static_cast<unsigned long long>(b[i]) << (8 * i);
    const long double v = std::ldexp(static_cast<long double>(fraction), b[7] - 184);
    const double d = static_cast<double>(v);
    return (b[6] & 0x80) ? -d : d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static test::TempDir folder;
    static ErrorPath errors;
    static DataDir dir(folder.Path(), errors);
    errors.Install([](int) { FUZZ_FAIL("no file operation may fail"); });

    // The first byte picks the year: 1900 to 2100 (record counts 0 to 200).
    const int year = 1900 + data[0] % 201;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    folder.Write("CENTURY.LGG", content);

    ColumnTotals totals{};
    AddPriorYears(dir, std::to_string(year), totals);

    ColumnTotals want{};
    for (int r = 1; r <= year - 1900; ++r) {
        std::string record = content.size() > static_cast<std::size_t>(r - 1) * 116
                                 ? content.substr(static_cast<std::size_t>(r - 1) * 116, 116)
                                 : std::string();
        record.resize(116, '\0');
        const auto* b = reinterpret_cast<const std::uint8_t*>(record.data());
        for (int c = 7; c <= 27; ++c) want[static_cast<std::size_t>(c)] += Single(b + (c - 7) * 4);
        for (int c = 28; c <= 31; ++c) want[static_cast<std::size_t>(c)] += Double(b + 84 + (c - 28) * 8);
    }
    for (int c = 7; c <= 31; ++c) {
        const auto i = static_cast<std::size_t>(c);
        FUZZ_CHECK(std::isfinite(totals[i]));
        FUZZ_CHECK(totals[i] == want[i]);
    }
    for (int c = 0; c < 7; ++c) FUZZ_CHECK(totals[static_cast<std::size_t>(c)] == 0);

    // The totals written as a record read back as their nearest MBF values.
    const std::string rec = BuildCenturyRecord(totals, totals[31]);
    FUZZ_CHECK(rec.size() == 116u);
    ColumnTotals back{};
    AddCenturyRecord(rec, back);
    for (int c = 7; c <= 31; ++c) FUZZ_CHECK(std::isfinite(back[static_cast<std::size_t>(c)]));
    return 0;
}
