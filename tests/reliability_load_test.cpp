// Load held: a year of 300 lines filled to the last character with every
// numeric column at its limits, opened as 2099 over a century file of 199
// years, summed with F3, printed whole with F2 and saved. Every sum and
// total is checked against figures computed here from the bytes written,
// with an MBF coder of this file's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "airbook/airbook.h"
#include "platform/keys.h"
#include "support/airtitle_support.h"
#include "support/reliability_support.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"

namespace air::test {
namespace {

// MBF single and double of values they hold exactly: the value as m x 2^e
// with m in [0.5, 1), the exponent byte e + 128, the fraction below a sign
// bit that stands in for the implied leading 1.
std::string MbfSingle(double v) {
    if (v == 0) return std::string(4, '\0');
    int e = 0;
    const double m = std::frexp(std::fabs(v), &e);
    const auto fraction = static_cast<unsigned long>(std::ldexp(m, 24));
    std::string b(4, '\0');
    b[0] = static_cast<char>(fraction & 0xFF);
    b[1] = static_cast<char>((fraction >> 8) & 0xFF);
    b[2] = static_cast<char>(((fraction >> 16) & 0x7F) | (v < 0 ? 0x80 : 0));
    b[3] = static_cast<char>(e + 128);
    return b;
}

std::string MbfDouble(double v) {
    if (v == 0) return std::string(8, '\0');
    int e = 0;
    const double m = std::frexp(std::fabs(v), &e);
    const auto fraction = static_cast<unsigned long long>(std::ldexp(m, 56));
    std::string b(8, '\0');
    for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((fraction >> (8 * i)) & 0xFF);
    b[6] = static_cast<char>(((fraction >> 48) & 0x7F) | (v < 0 ? 0x80 : 0));
    b[7] = static_cast<char>(e + 128);
    return b;
}

double SingleValue(const std::string& b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    if (p[3] == 0) return 0;
    const double v = std::ldexp(((p[2] | 0x80) << 16) | (p[1] << 8) | p[0], p[3] - 152);
    return (p[2] & 0x80) ? -v : v;
}

double DoubleValue(const std::string& b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    if (p[7] == 0) return 0;
    unsigned long long fraction = static_cast<unsigned long long>(p[6] | 0x80) << 48;
    for (int i = 5; i >= 0; --i) fraction |= static_cast<unsigned long long>(p[i]) << (8 * i);
    const double v = static_cast<double>(std::ldexp(static_cast<long double>(fraction), p[7] - 184));
    return (p[6] & 0x80) ? -v : v;
}

// The date of line n: the n-th day of a common year, the last line 12/31.
std::string DateOf(int n) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (n == 300) return "12/31";
    int month = 0, day = n;
    while (day > days[month]) day -= days[month++];
    const auto two = [](int v) {
        return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
    };
    return two(month + 1) + "/" + two(day);
}

// Odd lines at the top of every range, even lines at the bottom.
struct Limits {
    int count;        // -9 .. 99
    int tenths;       // 10 x hours, -9 .. 99
    int totalTenths;  // -99 .. 999
    double cost;      // -9999 .. 99999
};
const Limits kHigh{99, 99, 999, 99999};
const Limits kLow{-9, -9, -99, -9999};

std::string FullLine(int n) {
    const Limits& l = n % 2 ? kHigh : kLow;
    FixtureLine f;
    f.date = DateOf(n);
    f.from = "ABCDEFGH";
    f.to = "IJKLMNOP";
    f.remarks = "QRSTUVWXYZ012345678";
    f.makeModel = "PA28-18";
    f.tail = n % 2 ? "N123A" : "N456B";
    for (auto& c : f.counts) c = static_cast<unsigned char>(l.count + 10);
    for (auto& t : f.tenths) t = static_cast<unsigned char>(l.tenths + 100);
    f.totalTenths = l.totalTenths;
    for (auto& c : f.costs) c = MbfSingle(l.cost);
    return RecordBytes(f);
}

std::string FullYear() {
    std::string file = SampleHeader("12/30", 288);
    for (int n = 1; n <= 300; ++n) file += FullLine(n);
    return file;
}

// Record r of the 199 earlier years: r landings (column 7), r + 0.5 hours
// in column 10, 2r hours of total time, 1000.25 r of fuel (and cost total).
std::string CenturyRecord(int r) {
    std::string rec;
    for (int c = 7; c <= 27; ++c) {
        const double v = c == 7 ? r : c == 10 ? r + 0.5 : c == 27 ? 2.0 * r : 0.0;
        rec += MbfSingle(v);
    }
    rec += MbfDouble(1000.25 * r) + MbfDouble(0) + MbfDouble(0) + MbfDouble(1000.25 * r);
    return rec;
}

std::string Hours(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%12.1f", x);
    return text;
}

std::string Money(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "$%9.0f.+", x);
    return text;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(LoadHeld, AFullYearAtItsLimitsOverTwoHundredYears) {
    auto trace = std::make_shared<PrinterTrace>();
    ScriptedMachine m(std::make_unique<FaultyPrinter>(trace));
    m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
    const std::vector<std::string> titles = DefaultTitles();
    m.dir.Write("LOGTITLE.LGG", TitleFile("Jo Pilot", "CFI12345", titles));
    const std::string year = FullYear();
    m.dir.Write("LOG2099.LGG", year);
    std::string century;
    for (int r = 1; r <= 199; ++r) century += CenturyRecord(r);
    m.dir.Write("CENTURY.LGG", century);

    // F3 over the whole year; F2 from the first line to 12/31 (line 300);
    // then the first character of line 288 typed again, and Esc.
    m.console.Type("2099\r");
    m.console.Extended(scan::F3).Type("\r\r\r\r\r").Snapshot("sums");
    m.console.Extended(scan::F2).Type("\r12/31\r\r\r\r");
    m.console.Type(DateOf(288).substr(0, 1)).Press(ch::Esc);
    Airbook ab(m.machine);
    bool left = false;
    try {
        StartAirbook(ab);
        KeyLoop(ab);
    } catch (const ProgramEnd& end) {
        left = end.status == 0 && end.startProgram == "/opt/menu/LOAFER";
    }
    ASSERT_TRUE(left);
    EXPECT_TRUE(m.console.ScriptDone());

    // The figures, summed here line by line from the limits.
    ColumnTotals sums{};
    for (int n = 1; n <= 300; ++n) {
        const Limits& l = n % 2 ? kHigh : kLow;
        for (int c = 7; c <= 9; ++c) sums[static_cast<std::size_t>(c)] += l.count;
        for (int c = 10; c <= 26; ++c) sums[static_cast<std::size_t>(c)] += std::strtod(n % 2 ? "9.9" : "-.9", nullptr);
        sums[27] += std::strtod(n % 2 ? "99.9" : "-9.9", nullptr);
        for (int c = 28; c <= 30; ++c) sums[static_cast<std::size_t>(c)] += l.cost;
    }
    sums[31] = sums[28] + sums[29] + sums[30];
    ColumnTotals prior{};
    for (int r = 1; r <= 199; ++r) {
        prior[7] += r;
        prior[10] += r + 0.5;
        prior[27] += 2.0 * r;
        prior[28] += 1000.25 * r;
        prior[31] += 1000.25 * r;
    }
    EXPECT_EQ(sums[7], 13500);
    EXPECT_NEAR(sums[10], 1350, 1e-9);
    EXPECT_EQ(sums[28], 13500000);
    EXPECT_EQ(prior[7], 19900);
    EXPECT_EQ(prior[28], 19904975);

    for (int c = 7; c <= 31; ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_NEAR(ab.sums.selectiveSums[static_cast<std::size_t>(c)], sums[static_cast<std::size_t>(c)], 1e-6);
        EXPECT_NEAR(ab.sums.yearTotals[static_cast<std::size_t>(c)], sums[static_cast<std::size_t>(c)], 1e-6);
        EXPECT_EQ(ab.sums.priorTotals[static_cast<std::size_t>(c)], prior[static_cast<std::size_t>(c)]);
    }

    // The sums box after F3.
    const std::string box = m.console.ShotNamed("sums").text;
    EXPECT_NE(box.find("║ LDG =13500 ║"), std::string::npos) << box;
    EXPECT_NE(box.find("║ SEL =1350  ║"), std::string::npos) << box;

    // The spool files: one line of 134 and one of 75 characters per line.
    const std::string hours = m.dir.Read("HOURS").value_or("");
    const std::string cost = m.dir.Read("COST").value_or("");
    EXPECT_EQ(hours.size(), 300u * 136);
    EXPECT_EQ(cost.size(), 300u * 77);

    // The paper: 7 pages of each listing (6 of 49 lines and one of 6), the
    // totals page, a form feed closing each; every spool line printed once,
    // in order.
    const std::string& paper = trace->bytes;
    for (int page = 1; page <= 7; ++page) {
        EXPECT_EQ(Count(paper, "HOURS Page - " + std::to_string(page) + " -"), 1u) << page;
        EXPECT_EQ(Count(paper, "COST Page - " + std::to_string(page) + " -"), 1u) << page;
    }
    EXPECT_EQ(Count(paper, "HOURS Page - 8 -") + Count(paper, "COST Page - 8 -"), 0u);
    EXPECT_EQ(Count(paper, "\x8c"), 15u);
    for (const std::string* spool : {&hours, &cost}) {
        std::size_t at = 0;
        int printed = 0;
        for (std::size_t from = 0; from < spool->size(); from = spool->find('\n', from) + 1) {
            const std::string line = spool->substr(from, spool->find('\n', from) + 1 - from);
            at = paper.find(line, at);
            if (at == std::string::npos) break;
            ++printed;
            at += line.size();
        }
        EXPECT_EQ(printed, 300);
    }

    // The totals page: selection, year, lifetime (the 199 earlier years
    // and this one) for every column.
    const std::string totals = paper.substr(paper.find("TOTALS 2099"));
    for (int c = 7; c <= 31; ++c) {
        SCOPED_TRACE("totals line of column " + std::to_string(c));
        const auto i = static_cast<std::size_t>(c);
        char label[8];
        std::snprintf(label, sizeof label, "%2d.- ", c);
        std::string title = c == 31 ? "TOTAL$" : titles[i - 7];
        title.resize(6, ' ');
        const std::string line = c <= 27 ? "      " + std::string(label) + title + " = " + Hours(sums[i]) + "  " +
                                               Hours(sums[i]) + "     " + Hours(sums[i] + prior[i])
                                         : "      " + std::string(label) + title + " = " + Money(sums[i]) + "  " +
                                               Money(sums[i]) + "     " + Money(sums[i] + prior[i]);
        EXPECT_NE(totals.find(line + "\r\n"), std::string::npos) << line;
    }

    // The save: the same 300 lines; the header takes line 288 as the last
    // day. The century file gains record 200 with the year's totals.
    std::string expected = year;
    expected.replace(0, 5, DateOf(288));
    EXPECT_EQ(m.dir.Read("LOG2099.LGG").value_or(""), expected);
    const std::string after = m.dir.Read("CENTURY.LGG").value_or("");
    ASSERT_EQ(after.size(), 200u * 116);
    EXPECT_EQ(after.substr(0, 199 * 116), century);
    const std::size_t rec = 199 * 116;
    for (int c = 7; c <= 27; ++c) {
        SCOPED_TRACE("record 200, column " + std::to_string(c));
        EXPECT_EQ(SingleValue(after, rec + static_cast<std::size_t>(c - 7) * 4),
                  static_cast<float>(sums[static_cast<std::size_t>(c)]));
    }
    for (int c = 28; c <= 31; ++c)
        EXPECT_EQ(DoubleValue(after, rec + 84 + static_cast<std::size_t>(c - 28) * 8),
                  sums[static_cast<std::size_t>(c)]);
}

}  // namespace
}  // namespace air::test
