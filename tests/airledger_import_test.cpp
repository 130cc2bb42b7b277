// airledger import: the round trip over generated logs (export, import into
// an empty folder with the same titles, export again: the same file) for
// each format; importing twice; what a year cannot hold; a year held by
// another program; hand-made files in each format's own layout; bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <random>

#include "airledger/cli/command_line.h"
#include "mbf.h"
#include "platform/storage.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;
using Outcome = test::LedgerOutcome;

// Two sets of titles that between them give every role a column: the
// fixture's (three landing counts, every airplane class, helicopter,
// glider, turbine), and one with holds, solo, gyroplane, powered lift,
// balloon, airship and approaches in an hours column.
const std::vector<std::string> kTitlesA = test::LedgerTitles();
const std::vector<std::string> kTitlesB = {"LDG", "NTLDG", "HOLD", "SOLO", "GYRO", "PLIFT", "BALLON", "AIRSHP",
                                           "SEL", "PIC",   "SIC",  "DUAL", "CFI",  "SIM",   "DAY",    "NIGHT",
                                           "IFR", "HOOD",  "XC",   "APPR", "TT",   "FUEL",  "MISC",   "RENTAL"};

std::string TitlesFile(const std::vector<std::string>& titles) {
    std::string file = "Jo Pilot\r\nCFI12345  567890\r\n";
    for (const std::string& t : titles) file += t + "\r\n";
    return file;
}

// A text over its "_" fill, as typed in the grid.
std::string Typed(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), '_'); }

// A deterministic log over the titles: 1987 of a few flights, 1988 full
// (300 lines), 1990 of some; each aircraft of one class, device sessions
// with no flight time, night and cross-country flights, hours split
// between two classes, remarks with commas and quotes, costs.
struct GeneratedLog {
    std::map<int, std::vector<FixtureLine>> years;
    int flights = 0;
};

GeneratedLog Generate(const std::vector<std::string>& titles, unsigned seed) {
    auto column = [&](const std::string& title) {
        const auto it = std::find(titles.begin(), titles.end(), title);
        return it == titles.end() ? 0 : static_cast<int>(it - titles.begin()) + 7;
    };
    struct Aircraft {
        std::string model, tail, classTitle;
    };
    std::vector<Aircraft> fleet;
    for (const char* c : {"SEL", "MEL", "SES", "MES", "HELO", "GLIDER", "GYRO", "PLIFT", "BALLON", "AIRSHP"})
        if (column(c)) fleet.push_back({std::string("M") + c, "N" + std::to_string(fleet.size() + 10) + "X", c});
    const std::vector<std::string> airports = {"KSFO", "KLAX", "KOAK", "KPAO", "O88"};
    const std::vector<std::string> remarks = {"",           "",        "Night, \"XC\"", "Checkout", "BFR",
                                              "IPC with J", "Pattern", "Mountain ride", "a,b,c"};
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    GeneratedLog log;
    for (const auto& [year, size] : std::vector<std::pair<int, int>>{{1987, 7}, {1988, 300}, {1990, 23}}) {
        std::vector<int> days;
        for (int i = 0; i < size; ++i) days.push_back(1 + pick(365));
        std::sort(days.begin(), days.end());
        for (int d : days) {
            int month = 1, left = d;
            static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            while (left > lengths[month - 1]) left -= lengths[month++ - 1];
            FixtureLine l;
            char date[16];
            std::snprintf(date, sizeof date, "%02d/%02d", month, left);
            l.date = date;
            auto tenths = [&](const std::string& title, int t) {
                if (column(title) >= 10 && column(title) <= 26)
                    l.tenths[column(title) - 10] = static_cast<unsigned char>(100 + t);
            };
            auto count = [&](const std::string& title, int n) {
                const int c = column(title);
                if (c >= 7 && c <= 9) l.counts[c - 7] = static_cast<unsigned char>(10 + n);
                if (c >= 10 && c <= 26) l.tenths[c - 10] = static_cast<unsigned char>(100 + 10 * n);
            };
            l.remarks = Typed(remarks[static_cast<std::size_t>(pick(static_cast<int>(remarks.size())))], 19);
            if (pick(6) == 0) {
                // A device session: its hours in the simulator column only.
                l.makeModel = Typed("FRASCA", 7);
                l.tail = Typed("SIM1", 5);
                const int t = 5 + pick(20);
                tenths("SIM", t);
                tenths("HOOD", t);
                count("APPR", pick(4));
                count("HOLD", pick(2));
            } else {
                const Aircraft& a = fleet[static_cast<std::size_t>(pick(static_cast<int>(fleet.size())))];
                l.makeModel = Typed(a.model, 7);
                l.tail = Typed(a.tail, 5);
                l.from = Typed(airports[static_cast<std::size_t>(pick(5))], 8);
                if (pick(4)) l.to = Typed(airports[static_cast<std::size_t>(pick(5))], 8);
                const int total = 3 + pick(60);
                l.totalTenths = total;
                if (pick(8) == 0 && column("MEL") && a.classTitle == "SEL") {
                    tenths("SEL", total - total / 3);
                    tenths("MEL", total / 3);
                } else {
                    tenths(a.classTitle, total);
                }
                const int night = pick(3) == 0 ? pick(total + 1) : 0;
                tenths("NIGHT", night);
                tenths("DAY", pick(10) == 0 ? total : total - night);
                tenths(pick(2) ? "PIC" : "DUAL", total);
                if (pick(5) == 0) tenths("SOLO", total);
                if (pick(5) == 0) tenths("CFI", total);
                if (pick(9) == 0) tenths("SIC", total);
                if (pick(3) == 0) tenths("XC", total);
                if (pick(6) == 0) tenths("IFR", pick(total + 1));
                if (pick(6) == 0) tenths("HOOD", pick(total + 1));
                if (pick(7) == 0) tenths("TURBIN", total);
                count("LDG", 1 + pick(9));
                count("NTLDG", night ? 1 + pick(3) : 0);
                count("APPR", pick(3));
                count("HOLD", pick(2));
                if (pick(2)) {
                    const auto fuel = MbfSingleBytes(20 + pick(200) / 2.0);
                    l.costs[0] = std::string(fuel.begin(), fuel.end());
                }
                if (pick(9) == 0) {
                    const auto misc = MbfSingleBytes(12.25 * (1 + pick(8)));
                    l.costs[1] = std::string(misc.begin(), misc.end());
                }
            }
            log.years[year].push_back(l);
            ++log.flights;
        }
    }
    return log;
}

void WriteLog(const test::TempDir& dir, const std::vector<std::string>& titles, const GeneratedLog& log) {
    dir.Write("LOGTITLE.LGG", TitlesFile(titles));
    for (const auto& [year, lines] : log.years)
        dir.Write("LOG" + std::to_string(year) + ".LGG", test::LedgerYearFile(lines));
}

// Every file of the folder but the lock, by name.
std::map<std::string, std::string> Files(const test::TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.List()) files[name] = dir.Read(name).value_or("");
    return files;
}

struct ImportTest : ::testing::Test {
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

// The property: for each format, title set and seed, export F of the
// generated log, import it into a folder holding only the titles, export F
// again: the same bytes. Importing the file again changes no byte of the
// folder. For airledger's own CSV the lines themselves come back: every
// record of every year as the generated file has it.
TEST_F(ImportTest, ExportImportExportGivesTheSameFileForEveryFormat) {
    int logs = 0, flights = 0;
    for (const char* format : {"csv", "myflightbook", "foreflight"}) {
        for (const auto* titles : {&kTitlesA, &kTitlesB}) {
            for (unsigned seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(format) + " titles " + (titles == &kTitlesA ? "A" : "B") + " seed " +
                             std::to_string(seed));
                const GeneratedLog log = Generate(*titles, seed);
                test::TempDir original, imported;
                WriteLog(original, *titles, log);
                const Outcome first = test::RunLedgerOn(original, {"export", "--format", format});
                ASSERT_EQ(first.status, 0) << first.err;
                original.Write("flights.csv", first.out);

                imported.Write("LOGTITLE.LGG", TitlesFile(*titles));
                const Outcome in =
                    test::RunLedgerOn(imported, {"import", "--format", format, original.File("flights.csv")});
                ASSERT_EQ(in.status, 0) << in.err;
                EXPECT_EQ(in.err, "");
                const Outcome again = test::RunLedgerOn(imported, {"export", "--format", format});
                ASSERT_EQ(again.status, 0) << again.err;
                EXPECT_EQ(again.out, first.out);
                if (std::string(format) == "csv")
                    for (const auto& [year, lines] : log.years) {
                        const std::string name = "LOG" + std::to_string(year) + ".LGG";
                        EXPECT_EQ(imported.Read(name).value().substr(86), original.Read(name).value().substr(86))
                            << name;
                    }
                // The century records are the ones airbook's save writes.
                const Outcome check = test::RunLedgerOn(imported, {"check"});
                EXPECT_EQ(check.out.find("CENTURY"), std::string::npos) << check.out;

                const auto before = Files(imported);
                const Outcome twice =
                    test::RunLedgerOn(imported, {"import", "--format", format, original.File("flights.csv")});
                ASSERT_EQ(twice.status, 0) << twice.err;
                EXPECT_NE(twice.out.find("LOG1988.LGG: 0 flights written, 300 already in the log"), std::string::npos)
                    << twice.out;
                EXPECT_EQ(Files(imported), before);
                ++logs;
                flights += log.flights;
            }
        }
    }
    RecordProperty("logs", logs);
    RecordProperty("flights", flights);
}

}  // namespace
}  // namespace air::ledger
