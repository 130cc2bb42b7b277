// airledger progress, rating by rating: a log that meets every requirement
// the log can decide exactly (met), the same log a tenth of an hour or one
// landing short of one requirement (not met, with the shortfall), device
// time credited only up to the rule's limit, and the requirements the log
// can never decide (a distance, the airports, the day of the practical
// test, the instructor's rating): "not determinable", with the flights
// that might meet them, never met.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;
using test::Logged;

// The columns of the fixture titles.
enum Col {
    // clang-format off
    Ldg = 7, NtLdg = 8, Appr = 9, Pic = 10, Sic = 11, Dual = 12, Cfi = 13, Sel = 14, Mel = 15, Helo = 18,
    Glider = 19, Turbin = 20, Sim = 21, Day = 22, Night = 23, Ifr = 24, Hood = 25, Xc = 26, Tt = 27
    // clang-format on
};

// Day n of 1988 (from 0) as the year file writes it.
std::string Day1988(int n) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0;
    while (n >= days[m]) n -= days[m++];
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d", m + 1, n + 1);
    return buf;
}

struct Judged {
    std::vector<std::string> verdicts;  // in the rule's order
    nlohmann::json json;
};

Judged Judge(const std::vector<FixtureLine>& lines, const std::string& rating, const std::string& on,
             const std::string& rolesFile = "") {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOG1988.LGG", test::LedgerYearFile(lines));
    if (!rolesFile.empty()) dir.Write("LOGROLES.TXT", rolesFile);
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"progress", rating, "--format", "json", "--on", on});
    EXPECT_EQ(r.status, 0) << r.err;
    Judged j;
    j.json = nlohmann::json::parse(r.out);
    for (const auto& item : j.json["requirements"]) j.verdicts.push_back(item["verdict"]);
    return j;
}

const std::string M = "met", N = "not-met", D = "not-determinable";

// ---- private pilot, 14 CFR 61.109(a) ----

// An hours cell holds at most 9.9: the hours come in flights of 5.
std::vector<FixtureLine> PrivateLog() {
    return {
        // Night cross-country training with 10 full-stop night landings.
        Logged("03/01", "C152",
               {{Ldg, 10}, {NtLdg, 10}, {Sel, 5}, {Dual, 5}, {Xc, 3}, {Night, 3}, {Day, 2}, {Hood, 3}, {Tt, 5}}),
        Logged("03/02", "C152", {{Ldg, 8}, {Sel, 5}, {Dual, 5}, {Day, 5}, {Tt, 5}}),
        Logged("03/03", "C152", {{Ldg, 8}, {Sel, 5}, {Dual, 5}, {Day, 5}, {Tt, 5}}),
        Logged("11/15", "C152", {{Ldg, 8}, {Sel, 5}, {Dual, 5}, {Day, 5}, {Tt, 5}}),
        Logged("11/20", "C152", {{Ldg, 6}, {Sel, 5}, {Pic, 5}, {Xc, 5}, {Day, 5}, {Tt, 5}}, "SOLO"),
        Logged("11/21", "C152", {{Ldg, 6}, {Sel, 5}, {Pic, 5}, {Day, 5}, {Tt, 5}}, "SOLO"),
        Logged("12/01", "C172", {{Ldg, 4}, {Sel, 5}, {Pic, 5}, {Day, 5}, {Tt, 5}}),
        Logged("12/02", "C172", {{Ldg, 4}, {Sel, 5}, {Pic, 5}, {Day, 5}, {Tt, 5}}),
    };
}

TEST(LedgerProgress, PrivatePilotMetExactlyAndOneShortOfEach) {
    // 61.109(a): 40 h, 20 h dual; (a)(1) 3 h XC dual; (a)(2) 3 h night dual, (i) a night XC over 100 NM,
    // (ii) 10 night full-stop landings (the traffic pattern is not in the log); (a)(3) 3 h instrument;
    // (a)(4) training within 2 calendar months of the test; (a)(5) 10 h solo, (i) 5 h solo XC,
    // (ii) the 150 NM solo cross-country, (iii) 3 landings at a towered airport.
    const std::vector<std::string> exact = {M, M, M, M, D, D, M, D, M, M, D, D};
    EXPECT_EQ(Judge(PrivateLog(), "private", "1988-12-31").verdicts, exact);

    struct Short {
        const char* what;
        std::size_t row;
        void (*change)(std::vector<FixtureLine>&);
        double held;
    };
    const Short shorts[] = {
        {"39.9 h of flight time", 0,
         [](auto& l) {
             l[7] = Logged("12/02", "C172", {{Sel, 4.9}, {Pic, 4.9}, {Tt, 4.9}});
         },
         39.9},
        {"2.9 h of cross-country training", 2, [](auto& l) { l[0].tenths[Xc - 10] -= 1; }, 2.9},
        {"9 night landings", 5, [](auto& l) { l[0].counts[NtLdg - 7] -= 1; }, 9},
        {"4.9 h of solo cross-country", 9, [](auto& l) { l[4].tenths[Xc - 10] -= 1; }, 4.9},
    };
    for (const Short& s : shorts) {
        std::vector<FixtureLine> log = PrivateLog();
        s.change(log);
        const Judged j = Judge(log, "private", "1988-12-31");
        std::vector<std::string> expected = exact;
        expected[s.row] = N;
        EXPECT_EQ(j.verdicts, expected) << s.what;
        EXPECT_DOUBLE_EQ(j.json["requirements"][s.row]["held"].get<double>(), s.held) << s.what;
    }
}

TEST(LedgerProgress, UndeterminableRequirementsListCandidatesAndAreNeverMet) {
    const Judged j = Judge(PrivateLog(), "private", "1988-12-31");
    const auto& rows = j.json["requirements"];
    // 61.109(a)(4): only dual flights of the 2 calendar months before the day.
    ASSERT_EQ(rows[7]["paragraph"], "14 CFR 61.109(a)(4)");
    ASSERT_EQ(rows[7]["candidates"].size(), 1u);
    EXPECT_EQ(rows[7]["candidates"][0]["date"], "1988-11-15");
    // 61.109(a)(5)(ii): the solo cross-country is a candidate, with its route and time.
    ASSERT_EQ(rows[10]["candidates"].size(), 1u);
    EXPECT_EQ(rows[10]["candidates"][0]["date"], "1988-11-20");
    EXPECT_EQ(rows[10]["candidates"][0]["route"], "KPAO-KPAO");
    EXPECT_EQ(rows[10]["candidates"][0]["hours"], 5.0);
    // 61.109(a)(2)(ii): enough landings, but the traffic pattern is not in the log.
    EXPECT_EQ(rows[5]["held"], 10.0);
    EXPECT_NE(rows[5]["why"].get<std::string>().find("traffic pattern"), std::string::npos);

    // The text names the paragraph and the words of the verdict.
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOG1988.LGG", test::LedgerYearFile(PrivateLog()));
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"progress", "private", "--on", "1988-12-31"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("14 CFR 61.109(a)(5)(ii)  a solo cross-country of 150 NM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  not determinable from the log\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    1988-11-20  KPAO-KPAO           5.0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("7 met, 0 not met, 5 not determinable from the log."), std::string::npos) << r.out;
}

TEST(LedgerProgress, AFlightAfterTheDayDoesNotCount) {
    // --on 1988-11-30: the December flights are not yet flown, 30 h of 40.
    const Judged j = Judge(PrivateLog(), "private", "1988-11-30");
    EXPECT_EQ(j.verdicts[0], N);
    EXPECT_DOUBLE_EQ(j.json["requirements"][0]["held"].get<double>(), 30.0);
}

// ---- instrument rating, 14 CFR 61.65(d) ----

std::vector<FixtureLine> InstrumentLog(double lastHood, int deviceSessions) {
    std::vector<FixtureLine> log;
    for (int i = 0; i < 10; ++i)
        log.push_back(Logged(Day1988(i), "C172",
                             {{Sel, 5}, {Pic, 5}, {Xc, 5}, {Hood, i < 9 ? 3 : lastHood}, {Dual, 1}, {Tt, 5}}));
    // Training-device sessions of 6 h: instrument time with an instructor.
    for (int i = 0; i < deviceSessions; ++i)
        log.push_back(Logged(Day1988(20 + i), "AATD", {{Appr, 6}, {Sim, 6}, {Hood, 6}, {Dual, 6}}));
    return log;
}

TEST(LedgerProgress, InstrumentRatingCreditsDeviceTimeOnlyUpToItsLimit) {
    // (d)(1) 50 h XC PIC, 10 in airplanes; (d)(2) 40 h instrument, 15 h of it with an instructor;
    // (d)(2)(i) within 2 calendar months of the test and (d)(2)(ii) the 250 NM IFR cross-country.
    // 30 h in flight and 12 h in a device: 61.65(j) credits 10 h of the device.
    const Judged met = Judge(InstrumentLog(3, 2), "instrument", "1988-12-31");
    EXPECT_EQ(met.verdicts, (std::vector<std::string>{M, M, M, M, D, D}));
    EXPECT_DOUBLE_EQ(met.json["requirements"][2]["held"].get<double>(), 40.0);
    EXPECT_NE(met.json["requirements"][2]["why"].get<std::string>().find("61.65(j)"), std::string::npos);
    // 29.9 h in flight: more device time does not make up for it.
    const Judged short1 = Judge(InstrumentLog(2.9, 3), "instrument", "1988-12-31");
    EXPECT_EQ(short1.verdicts, (std::vector<std::string>{M, M, N, M, D, D}));
    EXPECT_DOUBLE_EQ(short1.json["requirements"][2]["held"].get<double>(), 39.9);
}

// ---- commercial pilot, 14 CFR 61.129(a) ----

std::vector<FixtureLine> CommercialLog() {
    std::vector<FixtureLine> log;
    int d = 0;
    auto add = [&](int times, const std::string& model, std::initializer_list<std::pair<int, double>> cells,
                   const std::string& remarks = "") {
        for (int i = 0; i < times; ++i) log.push_back(Logged(Day1988(d++), model, cells, remarks));
    };
    add(10, "C172", {{Sel, 5}, {Pic, 5}, {Xc, 5}, {Tt, 5}});
    add(1, "C172", {{Ldg, 10}, {Sel, 5}, {Pic, 5}, {Night, 5}, {Tt, 5}}, "SOLO");
    add(8, "C172", {{Sel, 5}, {Pic, 5}, {Tt, 5}});
    add(1, "C172", {{Sel, 5}, {Pic, 5}, {Tt, 5}}, "SOLO");  // line 19
    add(2, "C172", {{Sel, 5}, {Dual, 5}, {Hood, 5}, {Tt, 5}});
    add(2, "C172RG", {{Sel, 5}, {Dual, 5}, {Tt, 5}});
    add(26, "C172", {{Sel, 5}, {Tt, 5}});
    return log;  // 250 h
}

TEST(LedgerProgress, CommercialPilotSingleEngine) {
    const std::string roles = "list complex C172RG\n";
    // 250 total, 100 powered, 50 airplanes, 100 PIC, 50 PIC airplanes, 50 XC PIC, 10 of it airplanes,
    // 20 training, 10 instrument training, 5 in a single-engine airplane, 10 complex, (iii)-(v) undecidable,
    // (a)(4) 10 h solo, (i) the 300 NM cross-country, (ii) 5 h night solo, the towered night landings.
    const std::vector<std::string> exact = {M, M, M, M, M, M, M, M, M, M, M, D, D, D, M, D, M, D};
    EXPECT_EQ(Judge(CommercialLog(), "commercial", "1988-12-31", roles).verdicts, exact);
    // Without the complex airplane on its list, the 10 h may still have been in a technically
    // advanced airplane, which the log does not mark: not determinable, never "not met".
    std::vector<std::string> noList = exact;
    noList[10] = D;
    EXPECT_EQ(Judge(CommercialLog(), "commercial", "1988-12-31").verdicts, noList);
    // One solo flight a tenth short of 10 h.
    std::vector<FixtureLine> log = CommercialLog();
    log[19].tenths[Sel - 10] -= 1, log[19].tenths[Pic - 10] -= 1, log[19].totalTenths -= 1;
    std::vector<std::string> expected = exact;
    expected[0] = N, expected[3] = N, expected[14] = N;
    EXPECT_EQ(Judge(log, "commercial", "1988-12-31", roles).verdicts, expected);
}

// ---- airline transport pilot, 14 CFR 61.159(a) ----

TEST(LedgerProgress, AirlineTransportPilot) {
    auto atpLog = [](double lastNight) {
        std::vector<FixtureLine> log;
        // A full year of 300 flights of 5 h.
        for (int i = 0; i < 300; ++i)
            log.push_back(Logged(Day1988(i), "PA44",
                                 {{Mel, 5},
                                  {Xc, i < 100 ? 5 : 0},
                                  {Night, i < 99    ? 1
                                          : i == 99 ? lastNight
                                                    : 0},
                                  {Ifr, i < 75 ? 1 : 0},
                                  {Pic, i < 50 ? 5 : 0},
                                  {Tt, 5}}));
        return log;
    };
    // 1500 total, 500 XC, 100 night, 50 in the class, 75 instrument, 250 PIC, 100 XC PIC, 25 night PIC.
    const Judged met = Judge(atpLog(1), "atp", "1988-12-31");
    EXPECT_EQ(met.verdicts, (std::vector<std::string>{M, M, M, M, M, M, M, M}));
    EXPECT_EQ(met.json["requirements"][3]["text"].get<std::string>().substr(0, 30), "flight time in the class of ai");
    EXPECT_NE(met.json["requirements"][3]["text"].get<std::string>().find("airplane multiengine land"),
              std::string::npos);
    // 99.9 h of night.
    EXPECT_EQ(Judge(atpLog(0.9), "atp", "1988-12-31").verdicts, (std::vector<std::string>{M, M, N, M, M, M, M, M}));
}

// ---- EASA PPL(A), FCL.210.A ----

TEST(LedgerProgress, EasaPplCreditsFiveHoursOfFstd) {
    auto ppl = [](double device) {
        std::vector<FixtureLine> log = {
            Logged("03/01", "C152", {{Sel, 5}, {Dual, 5}, {Tt, 5}}),
            Logged("03/02", "C152", {{Sel, 5}, {Dual, 5}, {Tt, 5}}),
            Logged("03/03", "C152", {{Sel, 5}, {Dual, 5}, {Tt, 5}}),
            Logged("03/04", "C152", {{Sel, 5}, {Dual, 5}, {Tt, 5}}),
            Logged("03/05", "C152", {{Sel, 5}, {Dual, 5}, {Tt, 5}}),
            Logged("03/06", "C152", {{Sel, 5}, {Dual, 5}, {Tt, 5}}),
            Logged("03/07", "C152", {{Sel, 5}, {Pic, 5}, {Xc, 5}, {Tt, 5}}, "SOLO"),
            Logged("03/08", "C152", {{Sel, 5}, {Pic, 5}, {Tt, 5}}, "SOLO"),
        };
        if (device > 0) log.push_back(Logged("03/09", "FNPT2", {{Sim, device}, {Dual, device}}));
        return log;
    };
    // FCL.210.A(a): 45 h instruction (5 may be FSTD); (a)(1) 25 dual; (a)(2) 10 solo, 5 solo XC, the 150 NM.
    EXPECT_EQ(Judge(ppl(5), "easa-ppl", "1988-12-31").verdicts, (std::vector<std::string>{M, M, M, M, D}));
    const Judged more = Judge(ppl(8), "easa-ppl", "1988-12-31");
    EXPECT_DOUBLE_EQ(more.json["requirements"][0]["held"].get<double>(), 45.0);
    const Judged none = Judge(ppl(0), "easa-ppl", "1988-12-31");
    EXPECT_EQ(none.verdicts, (std::vector<std::string>{N, M, M, M, D}));
    EXPECT_DOUBLE_EQ(none.json["requirements"][0]["held"].get<double>(), 40.0);
}

// ---- EASA SEP revalidation, FCL.740.A(b)(1)(ii) ----

TEST(LedgerProgress, EasaSepCountsTheTwelveMonthsBeforeExpiry) {
    // The rating expires 1989-06-30: the window is 1988-07-01 to 1989-06-30; on 1988-12-31 it
    // holds what has been flown since 1988-07-01.
    auto sep = [](const std::string& firstDay) {
        return std::vector<FixtureLine>{
            Logged(firstDay, "C172", {{Ldg, 6}, {Sel, 6}, {Pic, 6}, {Tt, 6}}),
            Logged("08/01", "C172", {{Ldg, 6}, {Sel, 5}, {Dual, 1}, {Tt, 5}}),
            // A turbine single-engine airplane is not in the piston class.
            Logged("09/01", "PC12", {{Ldg, 5}, {Sel, 5}, {Turbin, 5}, {Pic, 5}, {Tt, 5}}),
            Logged("12/05", "C172", {{Sel, 1}, {Tt, 1}}),
        };
    };
    const std::string roles = "rating SEP 1989-06-30\n";
    const Judged in = Judge(sep("07/01"), "easa-sep", "1988-12-31", roles);
    EXPECT_EQ(in.json["windowFrom"], "1988-07-01");
    EXPECT_EQ(in.json["windowTo"], "1989-06-30");
    EXPECT_EQ(in.verdicts, (std::vector<std::string>{M, M, M, D}));
    EXPECT_EQ(in.json["requirements"][3]["candidates"][0]["date"], "1988-08-01");
    // A day earlier the first flight is outside the 12 months.
    const Judged out = Judge(sep("06/30"), "easa-sep", "1988-12-31", roles);
    EXPECT_EQ(out.verdicts, (std::vector<std::string>{N, N, N, D}));
    // Without the expiry, the 12 months up to the day are shown and the roles file line is named.
    const Judged none = Judge(sep("07/01"), "easa-sep", "1988-12-31");
    EXPECT_EQ(none.json["windowFrom"], "1988-01-01");
    EXPECT_NE(none.json["window"].get<std::string>().find("rating SEP YYYY-MM-DD"), std::string::npos);
}

TEST(LedgerProgress, RatingsListAndBadRating) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    const test::LedgerOutcome list = test::RunLedgerOn(dir, {"progress"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("  easa-sep    SEP class rating"), std::string::npos) << list.out;
    const test::LedgerOutcome bad = test::RunLedgerOn(dir, {"progress", "glider"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("\"glider\" is no rating"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace air::ledger
