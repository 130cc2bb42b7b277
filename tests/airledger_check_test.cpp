// The log check: one year with every kind of contradiction, and a clean
// log (with its century record as airbook stores it) that reports nothing:
// parts of a flight's time (PIC, cross-country, actual and simulated
// instrument) up to all of it, a training device's hood time with no total
// time, a solo flight (column 20 taken as solo by the roles file); and how
// its sums are rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "airledger/cli/command_line.h"
#include "airledger/log/hours_text.h"
#include "centlog.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

enum Col {
    Ldg = 7,
    NtLdg = 8,
    Pic = 10,
    Dual = 12,
    Sel = 14,
    Mel = 15,
    Solo = 20,
    Sim = 21,
    Day = 22,
    Night = 23,
    Ifr = 24,
    Hood = 25,
    Xc = 26,
    Tt = 27
};

using test::Logged;

// The century record of lines as airbook's year-end step stores it.
std::string RecordOf(const std::vector<test::FixtureLine>& lines) {
    ColumnTotals totals{};
    for (const test::FixtureLine& l : lines) {
        for (int c = 7; c <= 9; ++c) totals[static_cast<std::size_t>(c)] += l.counts[c - 7] - 10;
        for (int c = 10; c <= 26; ++c) totals[static_cast<std::size_t>(c)] += (l.tenths[c - 10] - 100) / 10.0;
        totals[27] += l.totalTenths / 10.0;
    }
    return BuildCenturyRecord(totals, 0);
}

const std::vector<test::FixtureLine>& CleanYear() {
    // clang-format off
    static const std::vector<test::FixtureLine> lines = {
        Logged("02/29", "C172", {{Ldg, 1}, {Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}}),
        Logged("03/01", "C172", {{Ldg, 3}, {NtLdg, 3}, {Sel, 0.7}, {Day, 0.2}, {Night, 0.5}, {Dual, 0.7}, {Tt, 0.7}}),
        // A training device: no total time, or counted in it; hood time in
        // it is no part of a flight's time.
        Logged("03/05", "AATD", {{Sim, 1.0}, {Dual, 1.0}, {Hood, 0.8}}),
        Logged("03/05", "AATD", {{Sim, 1.0}, {Dual, 1.0}, {Tt, 1.0}}),
        // Parts of the flight's time up to all of it; a solo flight.
        Logged("03/07", "C172", {{Ldg, 1}, {Sel, 1.2}, {Day, 1.2}, {Pic, 1.2}, {Xc, 1.2}, {Ifr, 0.4}, {Hood, 0.8},
                                 {Solo, 1.2}, {Tt, 1.2}}),
        Logged("03/09", "PA44", {{Ldg, 2}, {Mel, 0.3}, {Sel, 0.4}, {Day, 0.6}, {Night, 0.1}, {Pic, 0.7}, {Tt, 0.7}}),
    };
    // clang-format on
    return lines;
}

TEST(LedgerCheck, ACleanLogReportsNothing) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOGROLES.TXT", "column 20 solo\n");
    dir.Write("LOG1988.LGG", test::LedgerYearFile(CleanYear()));
    dir.Write("CENTURY.LGG", std::string(88 * 116, '\0') + RecordOf(CleanYear()));
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"check"});
    EXPECT_EQ(r.status, ExitOk) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(LedgerCheck, EveryKindOfContradiction) {
    // clang-format off
    const std::vector<test::FixtureLine> y1988 = {
        Logged("07/01", "C172", {{Ldg, 1}, {Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}}),
        Logged("07/02", "C172", {{Sel, 1.0}, {Mel, 0.5}, {Day, 1.2}, {Pic, 1.2}, {Tt, 1.2}}),
        Logged("07/03", "C172", {{Sel, 1.5}, {Day, 1.0}, {Night, 0.3}, {Pic, 1.5}, {Tt, 1.5}}),
        Logged("07/04", "C172", {{Sel, 2.0}, {Day, 2.0}, {Pic, 0.5}, {Dual, 1.0}, {Tt, 2.0}}),
        Logged("07/05", "C172", {{Ldg, 1}, {NtLdg, 2}, {Sel, 1.0}, {Night, 1.0}, {Pic, 1.0}, {Tt, 1.0}}),
        Logged("7/6  ", "C172", {{Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}}),
        Logged("06/30", "C172", {{Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}}),
        // PIC, XC, IFR and hood above the total; night landings by day;
        // solo with instruction received.
        Logged("07/07", "C172", {{Sel, 1.0}, {Day, 1.0}, {Pic, 1.2}, {Xc, 1.1}, {Ifr, 1.3}, {Hood, 1.4}, {Tt, 1.0}}),
        Logged("07/08", "C172", {{Ldg, 2}, {NtLdg, 2}, {Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}}),
        Logged("07/09", "C172", {{Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Dual, 1.0}, {Solo, 0.5}, {Tt, 1.0}}),
    };
    // clang-format on
    const std::vector<test::FixtureLine> y1989 = {
        Logged("02/29", "C172", {{Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}})};
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOGROLES.TXT", "column 20 solo\n");
    dir.Write("LOG1988.LGG", test::LedgerYearFile(y1988));
    dir.Write("LOG1989.LGG", test::LedgerYearFile(y1989));
    // 1988's record was stored before the last line was typed; 1989 has none.
    std::vector<test::FixtureLine> stored(y1988.begin(), y1988.end() - 1);
    dir.Write("CENTURY.LGG", std::string(88 * 116, '\0') + RecordOf(stored));

    const std::string want1988 =
        "1988 line 2: class hours SEL 1.0 + MEL 0.5 = 1.5, but TT 1.2\n"
        "1988 line 3: day and night DAY 1.0 + NIGHT 0.3 = 1.3, but TT 1.5\n"
        "1988 line 4: PIC, SIC and dual PIC 0.5 + DUAL 1.0 = 1.5, below TT 2.0\n"
        "1988 line 5: more night landings (NTLDG 2) than landings (LDG 1)\n"
        "1988 line 6: the date \"7/6  \" cannot be read as mm/dd of 1988\n"
        "1988 line 7: the date 1988-06-30 goes back before 1988-07-05 of line 5\n"
        "1988 line 8: PIC 1.2 above TT 1.0\n"
        "1988 line 8: XC 1.1 above TT 1.0\n"
        "1988 line 8: IFR 1.3 above TT 1.0\n"
        "1988 line 8: HOOD 1.4 above TT 1.0\n"
        "1988 line 9: night landings (NTLDG 2) on a line with no night time\n"
        "1988 line 10: solo TURBIN 0.5 with instruction received DUAL 1.0\n"
        "1988: CENTURY.LGG record 89 does not equal the year's totals: PIC 9.4 in the record, 10.4 in the log; "
        "DUAL 1.0 in the record, 2.0 in the log; SEL 10.5 in the record, 11.5 in the log; TURBIN 0.0 in the record, "
        "0.5 in the log; DAY 9.2 in the record, 10.2 in the log; TT 10.7 in the record, 11.7 in the log\n";
    const std::string want1989 =
        "1989 line 1: the date \"02/29\" cannot be read as mm/dd of 1989\n"
        "1989: CENTURY.LGG record 90 is empty, but the log holds totals (airbook writes it when the year is left after "
        "a change)\n";
    const test::LedgerOutcome all = test::RunLedgerOn(dir, {"check"});
    EXPECT_EQ(all.status, ExitFailed);
    EXPECT_EQ(all.out, want1988 + want1989);
    EXPECT_EQ(all.err, "");

    const test::LedgerOutcome one = test::RunLedgerOn(dir, {"check", "1989"});
    EXPECT_EQ(one.status, ExitFailed);
    EXPECT_EQ(one.out, want1989);

    const test::LedgerOutcome missing = test::RunLedgerOn(dir, {"check", "1987"});
    EXPECT_EQ(missing.status, ExitFailed);
    EXPECT_EQ(missing.err, "airledger: no LOG1987.LGG in " + dir.Path() + "\n");
}

// The sums check compares are rounded as llround rounds them: halves away
// from zero, the double just below a half down; far values at the clamp,
// NaN as 0.
TEST(LedgerCheck, SumsRoundHalvesAwayFromZero) {
    // clang-format off
    const std::pair<double, long long> rounded[] = {
        {0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {0.49999999999999994, 0}, {-0.49999999999999994, 0},
        {4503599627370495.5, 1000000000000000}, {999999999999999.5, 1000000000000000}, {1e300, 1000000000000000},
        {-1e300, -1000000000000000}, {std::nan(""), 0}, {-0.0, 0}, {12.4999, 12}, {-7.5000001, -8},
    };
    // clang-format on
    for (const auto& [value, whole] : rounded) EXPECT_EQ(RoundedClamped(value), whole) << value;
}

}  // namespace
}  // namespace air::ledger
