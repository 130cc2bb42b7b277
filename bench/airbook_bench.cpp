// Costs of the grid's everyday work on the scripted console: one typed
// character, a page down, and a full load and save of a 301-record year.
// Run: build with -DAIR_BENCH=ON, then ./airbook_bench.
#include <benchmark/benchmark.h>

#include "airbook/airbook.h"
#include "column_layout.h"
#include "support/scripted_machine.h"
#include "year_log.h"

namespace air {
namespace {

// A year whose 300 lines all hold a flight.
std::string FullYear() {
    std::vector<std::string> lines(EntryCapacity + 1);
    for (int n = 1; n <= EntryCapacity; ++n) {
        std::string l = MakeBlankLine();
        l.replace(0, 5, "07/22");
        l.replace(67, 3, "1.5");
        lines[static_cast<std::size_t>(n)] = l;
    }
    LogHeader h;
    StoreOwner("Jo Pilot", "CFI1234567", h);
    h.lastDayDate = "07/22";
    h.lastDayLine = 1;
    return YearFileBytes(std::string(RecordLength, '\0'), h, lines);
}

struct Started {
    test::ScriptedMachine m;
    Airbook ab{m.machine};
    Started() {
        m.InstallDefaultTitles();
        m.dir.Write("LOG1988.LGG", FullYear());
        m.console.Type("1988\r");
        StartAirbook(ab);
    }
};

void BM_TypedCharacter(benchmark::State& state) {
    Started s;
    for (auto _ : state) {
        s.ab.handledKey = Key::Char('7');
        HandleCharacter(s.ab, '7');
        // Back to the same cell so every iteration types into the window.
        s.ab.screen.Locate(FirstGridRow, FirstGridCol);
    }
}
BENCHMARK(BM_TypedCharacter);

void BM_PageDown(benchmark::State& state) {
    Started s;
    for (auto _ : state) {
        s.ab.handledKey = Key::Extended(scan::PgDn);
        PageDown(s.ab);
        if (s.ab.view.topLine >= MaxTopLine) s.ab.view.topLine = 1;
    }
}
BENCHMARK(BM_PageDown);

void BM_LoadAndSaveYear(benchmark::State& state) {
    Started s;
    for (auto _ : state) {
        LoadYearLog(s.ab);
        s.ab.log.modified = true;
        SaveYearLog(s.ab);
    }
}
BENCHMARK(BM_LoadAndSaveYear);

}  // namespace
}  // namespace air

BENCHMARK_MAIN();
