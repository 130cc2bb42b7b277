// Start-up and exit of the log-book: the year prompt, the titles, the fixed
// lines, loading, the first screen, and the two ways out (the menu program
// after a normal exit, or the error handler). The error handler is the only
// place that decides to retry or to end; before it ends the program on a
// failure it saves a changed year, so a failure never throws away typing.
#include <cctype>
#include <exception>
#include <string>

#include "airbook/airbook.h"
#include "title_set.h"

namespace air {

namespace {

constexpr double kSweepTones[] = {101, 601, 1101, 1601, 2101, 2601, 3101, 3601};

bool IsYear(const std::string& reply) {
    if (reply.size() != 4) return false;
    for (char c : reply)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const int year = std::stoi(reply);
    return year >= 1901 && year <= 2099;
}

// Saves a changed year once, the way Esc would, without leaving. Only while
// editing: not before the year is in memory, not through the year file that
// failed, not twice (a failure after the year file was written, in the
// century file, leaves the saved year as it is).
void SaveBeforeEnding(Airbook& ab) {
    SettleCentury(ab);
    if (ab.stage != Stage::Editing || !(ab.log.modified || ab.log.centuryBehind)) return;
    SaveYearLog(ab);
}

void ErrorTrap(Airbook& ab, int n) {
    AlertSweep(ab);
    if (n == dos::FileNotFound) {
        // A missing menu program after a normal exit is still a normal end.
        throw ProgramEnd{ab.stage == Stage::Leaving ? 0 : 1, {}};
    }
    if (n == dos::DeviceTimeout || n == dos::DeviceFault) return;  // try again
    SaveBeforeEnding(ab);
    TextScreen& s = ab.screen;
    s.SetColor(ColorRole::Error);
    s.Locate(1, 1);
    std::string message = "DOS ERROR # " + std::to_string(n) + " ";
    s.Print(message);
    s.EndLine();
    // What the failure was about, when the platform knows more than the
    // number (a year that another window holds, and who that is).
    if (const std::string& detail = ab.errors.Detail(); !detail.empty()) {
        s.Print(detail);
        s.EndLine();
        message += "\n" + detail;
    }
    s.SetColor(ColorRole::Normal);
    ab.console.SetFarewell(message);
    throw ProgramEnd{1, {}};
}

void ReadTitles(Airbook& ab) {
    const TitleSet titles = ReadTitleSet(ab.dir);
    for (int c = FirstTitledColumn; c <= LastTitledColumn; ++c)
        ab.columnTitle[static_cast<std::size_t>(c)] = FitTitle(titles.Title(c));
    ab.columnTitle[CostTotalColumn] = "TOTAL$";
}

void BuildFixedLines(Airbook& ab) {
    ab.headingLine = MakeHeadingLine(ab.columnTitle);
    ab.labelLine = MakeLabelLine(ab.log.yearText);
    ab.blankLine = MakeBlankLine();
    ab.endMarkerLine = MakeEndMarkerLine();
    ab.selectPrefix = MakeSelectPrefix();
}

std::string AskYear(Airbook& ab) {
    TextScreen& s = ab.screen;
    s.Print("The Airledger will hold 200 year's of information");
    s.EndLine();
    s.SetColor(ColorRole::Bar);
    std::string bar = " X = ABORT   [BLANK] = Current yr  1900>YR>2099 = ABORT   Max entries/yr =";
    bar += " " + std::to_string(EntryCapacity) + " ";
    bar.resize(TextScreen::Cols, ' ');
    s.Print(bar);
    s.EndLine();
    s.SetColor(ColorRole::Prompt);
    s.Print(Cp437(" INPUT YEAR.....e.g.,1988:  ▒▒▒▒\x1d\x1d\x1d\x1d"));
    std::string reply = LineInput(ab.console);
    if (reply.empty()) {
        const std::string today = ab.system.Today();
        reply = today.size() >= 4 ? today.substr(today.size() - 4) : today;
    }
    return reply;
}

}  // namespace

void StartAirbook(Airbook& ab) {
    ab.errors.Install([&ab](int n) { ErrorTrap(ab, n); });
    ab.dir.SetProgram("airbook");
    // What saves cut off by a crash left behind; the room they set aside
    // for the year and the century file is taken over rather than removed
    // and allocated again.
    ab.dir.RemoveLeftoversKeepingRoom();

    const std::string reply = AskYear(ab);
    if (reply == "X" || !IsYear(reply)) ExitToMenu(ab);
    ab.log.yearText = reply;

    ab.log.lines.assign(EndMarkerLineNumber + 1, std::string());
    ReadTitles(ab);
    BuildFixedLines(ab);
    for (int n = 1; n <= EntryCapacity; ++n) ab.Line(n) = ab.blankLine;
    ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;

    ab.screen.SetColor(ColorRole::Normal);
    ab.screen.Clear();
    ab.view.cursorRow = FirstGridRow;
    ab.view.cursorColumn = FirstGridCol;
    ab.log.lastDayLine = 1;

    LoadYearLog(ab);
    OpenCenturyFile(ab.dir);
    // The save ends by writing the year's record here: a protected file,
    // or no room for it, is told now.
    ab.dir.CheckWritable(CenturyFileName);
    ab.dir.Reserve(CenturyFileName, CenturyFileLimit);
    ab.dir.DropLeftovers();
    // Read now, so that a century file that cannot be read is told before
    // the grid; what it says shows nowhere on the first screen, so it is
    // worked out once that screen is out.
    ab.log.centuryRead = ReadCenturyFile(ab.dir);
    for (auto& m : ab.sums.marks) m.clear();

    ab.screen.SetColor(ColorRole::Normal);
    ab.screen.Clear();
    DrawKeyLegend(ab);
    ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
    ab.view.topLine = ab.log.lastDayLine;
    ab.view.leftColumn = 1;
    ab.view.viewOffset = ab.layout[1].start;
    DrawGrid(ab);
    SumsBox(ab);
    SettleCentury(ab);
    FlushKeyboard(ab);
    ab.handledKey = Key{};
}

void SettleCentury(Airbook& ab) {
    if (!ab.log.centuryRead) return;
    const std::string century = std::move(*ab.log.centuryRead);
    ab.log.centuryRead.reset();
    AddPriorYears(century, ab.log.yearText, ab.sums.priorTotals);
    ab.log.centuryBehind = !CenturyRecordMatches(century, ab.log.yearText, YearTotalsOfLines(ab.log.lines));
}

void AlertSweep(Airbook& ab) {
    ab.console.Bell();
    for (double hz : kSweepTones) ab.console.Tone(hz, 0.1);
}

void FlushKeyboard(Airbook& ab) { ab.console.FlushKeyboard(); }

void ExitToMenu(Airbook& ab) {
    // Before anything can fail: the error handler reads the stage to tell a
    // missing menu program after a normal exit from a failure.
    ab.stage = Stage::Leaving;
    AlertSweep(ab);
    for (;;) {
        if (auto path = ab.system.FindProgram("LOAFER")) throw ProgramEnd{0, *path};
        ab.errors.Fail(dos::FileNotFound);
    }
}

void RunAirbook(Machine& machine) {
    Airbook ab(machine);
    // The year and the room reserved for saving go with the run, also
    // before the menu program takes our place.
    struct EndOfRun {
        DataDir& dir;
        ~EndOfRun() { dir.EndRun(); }
    } endOfRun{ab.dir};
    try {
        StartAirbook(ab);
        KeyLoop(ab);
    } catch (const TerminationRequest& t) {
        // The terminal is gone or we were told to stop: keep the pilot's
        // typing, as Esc would, but start nothing in our place.
        SaveBeforeEnding(ab);
        throw ProgramEnd{128 + t.signal, {}};
    } catch (const std::exception&) {
        // A fault of our own (out of memory, say) ends the program too, but
        // never throws the typing away: it is saved as Esc would, then main
        // tells what happened.
        SaveBeforeEnding(ab);
        throw;
    }
}

}  // namespace air
