// airtitle: the column titles and previous-years totals of the log-book, in
// the log-book folder.
#include "airtitle/airtitle.h"
#include "host/host_main.h"

namespace {

// The 24 columns are numbers 7 to 30, the range the saving and printing loops run over.
constexpr char About[] =
    "The titles of the log-book: the pilot's name and identification line, the\n"
    "titles of the 24 count, hour and cost columns, and the totals carried\n"
    "forward from the years before the log. On leaving it saves them and\n"
    "prints the carried-forward totals.\n"
    "\n"
    "It works in the log-book folder: LOGTITLE.LGG (the titles; it does not\n"
    "start without it), CENTURY.LGG (record 1 holds the carried-forward\n"
    "totals) and LPT1 (the printer).\n";
// End and Esc both go on to saving; neither discards the edits.
constexpr char Keys[] = "Keys: arrows, Home, Tab, Enter, Backspace, End or Esc (save and leave).\n";

}  // namespace

// RunAirtitle leaves by throwing ProgramEnd with the status: 0 after saving, 1 after a DOS error,
// 128 plus the signal number on termination.
int main(int argc, char** argv) { return air::RunOnHost(argc, argv, {"airtitle", About, Keys, air::RunAirtitle}); }
