// Writes a generated log-book into FOLDER for the whole-log benchmarks
// (bench/lifetime.sh): LOGTITLE.LGG (the first titles file), one full year
// file for each year of FIRST to LAST with 300 different flights (places,
// aircraft, remarks, counts, hours and costs vary line by line and year by
// year, the same on every run), and CENTURY.LGG holding the totals carried
// forward in record 1 and each year's totals as a save leaves them.
// Run: lifetime_log FOLDER [FIRST LAST]   (default 1901 2099)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "centlog.h"
#include "column_layout.h"
#include "year_log.h"
#include "year_record.h"

namespace air {
namespace {

// The same sequence of numbers for the same year and line on every run.
struct Dice {
    std::uint64_t state;
    explicit Dice(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    int Roll(int n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>(state % static_cast<std::uint64_t>(n));
    }
};

const char* const Places[] = {"KBOS", "KBED", "KORH", "KPVD", "KHPN", "KALB", "KPWM", "KMHT",
                              "KASH", "KBDL", "KJFK", "KACK", "KMVY", "KHYA", "KEWB", "KPSM"};
const char* const Models[] = {"C172", "C152", "PA28", "SR22", "BE58", "PA34", "R44", "ASK21", "FRASCA", "J3"};
const char* const Tails[] = {"N123A", "N45B", "N7781", "N302C", "N9Z", "N66KX", "N1CP", "N404J"};
const char* const Remarks[] = {"PATTERN WORK",  "XC PRACTICE", "NIGHT LDGS", "IPC WITH CFI",      "FLIGHT REVIEW",
                               "HOLDS AND ILS", "SIGHTSEEING", "CHECKRIDE",  "STALLS, STEEP TRN", ""};

int Column(int c) { return BuildColumnLayout()[c].start - 1; }

void Put(std::string& line, int c, const std::string& text) {
    line.replace(static_cast<std::size_t>(Column(c)), text.size(), text);
}

// Line n of a year: a flight on the n-th of 300 days spread over the year.
std::string Flight(int year, int n) {
    Dice d(static_cast<std::uint64_t>(year) * 1000 + static_cast<std::uint64_t>(n));
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = (n - 1) * 365 / EntryCapacity;
    int month = 0;
    while (day >= monthDays[month]) day -= monthDays[month++];
    char date[6];
    std::snprintf(date, sizeof date, "%02d/%02d", month + 1, day + 1);

    std::string line = MakeBlankLine();
    auto text = [&](int c, const std::string& s) {
        std::string t = s.substr(0, static_cast<std::size_t>(BuildColumnLayout()[c].width));
        t.resize(static_cast<std::size_t>(BuildColumnLayout()[c].width), ' ');
        Put(line, c, t);
    };
    const int model = d.Roll(std::size(Models));
    text(1, date);
    text(2, Places[d.Roll(std::size(Places))]);
    text(3, Places[d.Roll(std::size(Places))]);
    text(4, Remarks[d.Roll(std::size(Remarks))]);
    text(5, Models[model]);
    text(6, Tails[d.Roll(std::size(Tails))]);

    // Hours in tenths: the class, day and night, PIC or dual, and the total agree.
    const int total = 3 + d.Roll(40);
    const int night = d.Roll(4) == 0 ? d.Roll(total + 1) : 0;
    const int landings = 1 + d.Roll(8);
    const int nightLandings = night > 0 ? d.Roll(landings + 1) : 0;
    const int approaches = d.Roll(3) == 0 ? d.Roll(5) : 0;
    Put(line, 7, CountText(landings + 10));
    Put(line, 8, CountText(nightLandings + 10));
    Put(line, 9, CountText(approaches + 10));
    auto hours = [&](int c, int tenths) { Put(line, c, TenthsText(tenths + 100)); };
    const int classColumn = model == 4 || model == 5 ? 11 : model == 6 ? 14 : model == 7 ? 15 : model == 8 ? 17 : 10;
    hours(classColumn, total);
    hours(18, total - night);
    hours(19, night);
    if (approaches > 0) hours(d.Roll(2) ? 20 : 21, 1 + d.Roll(total));
    if (d.Roll(3) == 0) hours(22, total);
    if (d.Roll(5) == 0) hours(25, total);
    else hours(23, total);
    if (d.Roll(10) == 0) hours(26, total);
    Put(line, TotalTimeColumn, TotalTimeText(total));
    Put(line, 28, CostText(20 + d.Roll(9000) / 100.0));
    if (d.Roll(4) == 0) Put(line, 29, CostText(d.Roll(500) / 10.0));
    Put(line, 30, CostText(static_cast<double>(60 + d.Roll(200))));
    return line;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace
}  // namespace air

int main(int argc, char** argv) {
    using namespace air;
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: lifetime_log FOLDER [FIRST LAST]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int first = argc == 4 ? std::atoi(argv[2]) : 1901;
    const int last = argc == 4 ? std::atoi(argv[3]) : 2099;
    if (first < 1901 || last > 2099 || first > last) {
        std::cerr << "lifetime_log: years 1901 to 2099\n";
        return 2;
    }
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(AIR_SOURCE_DIR) / "data" / "LOGTITLE.LGG", folder / "LOGTITLE.LGG",
                               std::filesystem::copy_options::overwrite_existing);

    // Record 1: the hours carried forward from before the log.
    ColumnTotals carried{};
    carried[7] = 812;
    carried[10] = 1460.3;
    carried[18] = 1390.1;
    carried[19] = 70.2;
    carried[23] = 1200.5;
    carried[25] = 259.8;
    carried[TotalTimeColumn] = 1460.3;
    carried[28] = 18234.55;
    std::string century = BuildCenturyRecord(carried, carried[28]);
    century.resize(static_cast<std::size_t>(first - 1900) * CenturyRecordLength, '\0');

    for (int year = first; year <= last; ++year) {
        std::vector<std::string> lines(EntryCapacity + 1);
        for (int n = 1; n <= EntryCapacity; ++n) lines[static_cast<std::size_t>(n)] = Flight(year, n);
        LogHeader h;
        StoreOwner("Jo Pilot", "CFI1234567", h);
        h.lastDayDate = lines[EntryCapacity].substr(0, 5);
        h.lastDayLine = EntryCapacity;
        const std::string name = "LOG" + std::to_string(year) + ".LGG";
        if (!WriteFile(folder / name, YearFileBytes(std::string(RecordLength, '\0'), h, lines))) {
            std::cerr << "lifetime_log: cannot write " << name << "\n";
            return 1;
        }
        const ColumnTotals totals = YearTotalsOfLines(lines);
        century += BuildCenturyRecord(totals, totals[CostTotalColumn]);
    }
    if (!WriteFile(folder / CenturyFileName, century)) {
        std::cerr << "lifetime_log: cannot write " << CenturyFileName << "\n";
        return 1;
    }
    return 0;
}
