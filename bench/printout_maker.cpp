// Writes the printout of a full year into FOLDER/LPT1, for timing
// `airledger prints` on it (bench/prints.sh): airbook on the scripted
// console, 300 flights, F2 over every line. The HOURS and COST listings take
// seven pages each (49 lines a page) and the totals page one: 15 pages.
// Run: printout_maker FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "airbook/airbook.h"
#include "column_layout.h"
#include "platform/keys.h"
#include "support/scripted_machine.h"
#include "year_log.h"

int main(int argc, char** argv) {
    using namespace air;
    if (argc != 2) {
        std::cerr << "usage: printout_maker FOLDER\n";
        return 2;
    }
    std::vector<std::string> lines(EntryCapacity + 1);
    for (int n = 1; n <= EntryCapacity; ++n) {
        std::string l = MakeBlankLine();
        char date[6];
        std::snprintf(date, sizeof date, "%02d/%02d", 1 + (n - 1) / 28, 1 + (n - 1) % 28);
        l.replace(0, 5, date);
        l.replace(67, 3, "1.5");
        lines[static_cast<std::size_t>(n)] = l;
    }
    LogHeader h;
    StoreOwner("Jo Pilot", "CFI1234567", h);
    h.lastDayDate = "11/20";
    h.lastDayLine = EntryCapacity;

    test::ScriptedMachine m;
    m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
    m.InstallDefaultTitles();
    m.dir.Write("LOG1988.LGG", YearFileBytes(std::string(RecordLength, '\0'), h, lines));
    // F2: from the beginning to the last line's day, no filter, no marks.
    m.console.Type("1988\r").Extended(scan::F2).Type("\r11/20\r\r\r").Type("\r").Press(ch::Esc);
    m.Run(RunAirbook);
    std::ofstream out(std::filesystem::path(argv[1]) / "LPT1", std::ios::binary | std::ios::trunc);
    out << m.Printed();
    return out ? 0 : 1;
}
