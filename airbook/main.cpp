// airbook: the pilot's log-book for one year, in the log-book folder.
#include "airbook/airbook.h"
#include "host/host_main.h"

namespace {

constexpr char About[] =
    "The pilot's log-book, one year at a time, in a full-screen grid: type the\n"
    "entries, page through the year, add up selected lines, print the year's\n"
    "log with its totals. It asks for the year, and saves it on leaving.\n"
    "\n"
    "It works in the log-book folder: LOGTITLE.LGG (the column titles, made\n"
    "with airtitle; airbook does not start without it), LOGyyyy.LGG (one file\n"
    "a year), CENTURY.LGG (the totals of every year) and LPT1 (the printer).\n";
// These keys are handled in KeyLoop and also named in DrawKeyLegend; a changed key has to be
// changed in all three places.
constexpr char Keys[] =
    "Keys: arrows, Home/End (page left/right), PgUp/PgDn, Ins (insert a line),\n"
    "Alt-F1 (delete a line), Ctrl-Left (left justify), Ctrl-Right (shift the\n"
    "window left), Ctrl-Home (last day), Tab/Shift-Tab, Enter, Backspace,\n"
    "F2 (print), F3 (sums), Esc (save and leave).\n";

}  // namespace

// RunAirbook is handed over, not called, because it needs a Machine and none is made here. Its run
// ends by throwing ProgramEnd, so the exit status is whatever RunOnHost returns.
int main(int argc, char** argv) { return air::RunOnHost(argc, argv, {"airbook", About, Keys, air::RunAirbook}); }
