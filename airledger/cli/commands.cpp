// The commands of airledger: one row each in LedgerCommands(), naming the
// command, its help and options, and the function that runs it. A new
// command is a row here and its run function, which stands beside the
// feature it runs and is declared in runs.h.
#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"

namespace air::ledger {

namespace {

// clang-format off
const Command CommandRows[] = {
    {"prints", "the new printouts of LPT1 as PDFs in prints/", "[--paper NAME] [--dir DIR]",
     "Makes what airbook and airtitle have printed to LPT1 since the last time\n"
     "into PDFs in the folder prints/ (made when needed), one per printout,\n"
     "named by the day it was printed and what it holds, such as\n"
     "prints/1988-07-22_log1988.pdf or prints/1988-07-22_previous-years.pdf\n"
     "(_02, _03, ... when the name is taken). Prints the path of each new PDF,\n"
     "one a line, and nothing when nothing is new. LPT1 is only read; how much\n"
     "of it is converted is kept in LPT1.converted beside it. A LPT1 that was\n"
     "renamed, truncated or replaced is converted from its start; a printer\n"
     "device or a named pipe as LPT1 is left alone.\n",
     {{"paper", "NAME", PaperHelp}}, false, RunPrints},
    {"print", "send a PDF (default: the newest in prints/) to a printer",
     "[--printer NAME] [FILE.pdf] [--dir DIR]",
     "Sends a PDF (default: the newest in the folder's prints/) to a printer\n"
     "through the system's printing service (CUPS), with the options kept for\n"
     "it (lpoptions); lpstat(1) lists the printers.\n",
     {{"printer", "NAME", "the printer (default: the default printer)"}}, true, RunPrint},
    {"pdf", "render a printout (default: LPT1 in the folder) as PDF",
     "[STREAM] [-o FILE.pdf] [--paper NAME] [--dir DIR]",
     "Renders a printer stream, as airbook and airtitle send it to LPT1, into a\n"
     "PDF: one page per form feed; normal print at 10 characters per inch,\n"
     "condensed at 17.14, double width at 5, italic; 6 lines per inch. The\n"
     "printer's form of 80 columns by 66 lines (8 by 11 inches) is scaled as a\n"
     "whole into 1/4-inch margins (95.5% on letter, 97.1% on A4), so no line is\n"
     "cut. Bytes the printer would not understand are skipped and counted in a\n"
     "warning.\n"
     "\n"
     "  STREAM               the stream file, - for standard input\n"
     "                       (default: LPT1 in the folder)\n"
     "The PDF goes to standard output unless -o names a file; it is not sent to\n"
     "a terminal.\n",
     {{"paper", "NAME", PaperHelp}, OutputSpec}, true, RunPdf},
    {"export", "the entries of the years as CSV or JSON, or for another logbook",
     "[YEAR...] [--format csv|json|myflightbook|foreflight] [-o FILE]\n"
     "                        [--dir DIR]",
     "The entries of the years (default: every LOGyyyy.LGG of 1901 to 2099 in\n"
     "the folder; a name left out is said with the reason), one row per line\n"
     "that holds something: Year and Line (where the entry stands in its\n"
     "file), Date (yyyy-mm-dd when the date field is a real mm/dd of that\n"
     "year, else the field as it stands), From, To, Remarks, Make & Model,\n"
     "Tail, then one column per numeric column named by its title in\n"
     "LOGTITLE.LGG (\"Column N\" when blank, \"TITLE (N)\" when repeated), as\n"
     "numbers (hours in tenths: 1.5). A year file cut short is warned of.\n"
     "\n"
     "--format myflightbook and foreflight write the import file of those\n"
     "logbooks (CSV, UTF-8), each field read through the column roles\n"
     "(airledger roles): date yyyy-mm-dd; the aircraft by TAIL and MAKE &\n"
     "MODEL (the log keeps one field for both: ForeFlight gets it as make and\n"
     "as model); route FROM TO; total, pic, sic, night, cross-country, solo\n"
     "(a solo column, else the flight where REMARKS say solo), actual- and\n"
     "simulated-instrument, dual-received, instructor (MyFlightbook: CFI;\n"
     "ForeFlight: DualGiven) hours; landings, night-landings (full stops at\n"
     "night), day full stops from a full-stop-landings column, else every day\n"
     "landing taken as to a full stop, as status takes them; holding (a holds\n"
     "column or the REMARKS words); approaches (ForeFlight: Approach1 with the\n"
     "count and the arrival airport, as the log keeps no type); flight review\n"
     "and IPC (ForeFlight) from the REMARKS words. A session in a training\n"
     "device (simulator hours and no aircraft class hours) is no flight: no\n"
     "total time, its hours as Ground Simulator (on a tail that begins with\n"
     "SIM, MyFlightbook's simulator) or SimulatedFlight (an aircraft of\n"
     "equipType ffs, ftd, aatd or batd by the roles file's lists of those\n"
     "names; ftd for a device on none). ForeFlight: an aircraft table with one\n"
     "row per aircraft, its Category/Class from the class column that holds\n"
     "most of its hours, GearType FC (RC when also on the complex list) for\n"
     "the tailwheel list, complexAircraft and highPerformance TRUE for those\n"
     "lists; what the lists do not say stays empty. Whatever else a line holds\n"
     "(costs, turbine, hours split between classes, any column the target has\n"
     "no field for) goes into its remarks as \"[TITLE value, ...]\". A line\n"
     "whose date is no day is left out, with a warning naming it.\n",
     {{"format", "FORMAT", "csv (default; RFC 4180, UTF-8), json, myflightbook or\n"
                           "                       foreflight"},
      OutputSpec},
     true, RunExport},
    {"import", "flights of another logbook's CSV file into the year files",
     "FILE [--format csv|myflightbook|foreflight] [--dry-run] [--dir DIR]",
     "The flights of FILE written into LOGyyyy.LGG of each flight's year, after\n"
     "the year's last used line, in date order, each line as airbook would\n"
     "leave it had it been typed; every field through the column roles\n"
     "(airledger roles), the inverse of export --format. csv is airledger's\n"
     "own CSV export (columns by their names); myflightbook and foreflight\n"
     "are those logbooks' CSV files (ForeFlight's aircraft table gives the\n"
     "model and the category/class, whose column takes the flight's time).\n"
     "A field the log has no column for goes into REMARKS as \"[NAME value]\";\n"
     "\"[TITLE value, ...]\" at the end of the remarks, as the exports write it,\n"
     "goes back into those columns. A flight the year holds already (same\n"
     "date, tail, route and total time) is skipped and counted, so importing a\n"
     "file twice changes nothing. A new year takes its owner from the log's\n"
     "other years, else from LOGTITLE.LGG.\n"
     "\n"
     "Nothing is written when a year would need more than its 300 lines, a\n"
     "number does not fit its cell (hours 9.9, total time 99.9, counts 99), or\n"
     "a character is not in the DOS character set; text longer than its field\n"
     "is cut, written and listed. A year open in airbook is refused. Each year\n"
     "is written whole, then its CENTURY.LGG record, as airbook's save does.\n"
     "--dry-run writes nothing: per year the lines that would be written, as\n"
     "the grid shows them, and every flight that cannot be held exactly, with\n"
     "why. A bad file (another format, a missing column, a date that is no\n"
     "day, an unknown category) is one line naming the file, line and field.\n",
     {{"format", "FORMAT", "csv (default: airledger's export), myflightbook or foreflight"},
      {"dry-run", nullptr, "write nothing; show what would be written and what cannot be held"}},
     true, RunImport},
    {"totals", "carried-forward, yearly and lifetime totals, or totals by group",
     "[--format text|csv] [-o FILE] [--dir DIR]\n"
     "       airledger totals --by month|year|model|tail|class|role\n"
     "                        [--from DATE] [--to DATE] [--last 30d|90d|6m|12m]\n"
     "                        [--format text|csv|json] [--time decimal|hhmm]",
     "The totals of CENTURY.LGG: the record carried forward from before the\n"
     "log, the record of each year, and the lifetime sum, under the column\n"
     "titles of LOGTITLE.LGG (TOTAL$ is the sum of the three cost columns).\n"
     "A year's record is what airbook stored when the year was last left after\n"
     "a change.\n"
     "\n"
     "With --by, the lines of the year files in a period (default: the whole\n"
     "log), summed per month, year, make & model, tail number or class: the\n"
     "flights and their flight time, the training-device sessions and their\n"
     "time apart (never flight time), and every numeric column as logged, with\n"
     "a total row. --by role gives the hours of each crew role and condition\n"
     "(PIC, SIC, solo, dual received, instruction given, day, night,\n"
     "cross-country, actual and simulated instrument, turbine). --last ends on\n"
     "today: 30d is the 30 days up to today, both ends included; 6m starts the\n"
     "day after the same day 6 months before. Totals carried forward from\n"
     "before the log are in no period.\n",
     {{"format", "FORMAT", "text (default) or csv; with --by also json"},
      TimeSpec,
      {"by", "GROUP", "month, year, model, tail, class or role"},
      {"from", "DATE", "the first day of the period (with --by)"},
      {"to", "DATE", "the last day of the period (with --by)"},
      {"last", "N", "the last N days (30d) or months (6m), up to today"},
      OutputSpec},
     false, RunTotals},
    {"report", "the log as one HTML page with charts",
     "[--from DATE] [--to DATE] [--on yyyy-mm-dd] [-o FILE.html] [--dir DIR]",
     "One self-contained HTML file (no network resource, no script; inline SVG\n"
     "charts) of the pilot and the period: the lifetime totals (as totals), flight\n"
     "time per month over the period (training devices apart) and per year over\n"
     "the whole log, flight time by make & model and by class, the last flights,\n"
     "the standing on the day (as status) with the days each currency has left,\n"
     "the experience table (as experience) and the shortfalls of the next FAA\n"
     "rating (as progress). Every chart has its numbers in a table under it. The\n"
     "print styles fit the page to the system's paper size. The period is the\n"
     "first to the last month of the log unless --from or --to say otherwise.\n",
     {{"from", "DATE", "the first day of the period"},
      {"to", "DATE", "the last day of the period"},
      {"on", "DATE", "the day of the standing (default: today)"},
      OutputSpec},
     false, RunReport},
    {"progress", "how far the log is from a certificate or rating",
     "[RATING] [--on yyyy-mm-dd] [--format text|json] [--time decimal|hhmm]\n"
     "                          [-o FILE] [--dir DIR]",
     "Each requirement of a rating's aeronautical experience with its\n"
     "paragraph: what the log holds up to the day (default: today), what is\n"
     "needed, and met or not met. RATING: private (14 CFR 61.109(a)),\n"
     "instrument (61.65(d)), commercial (61.129(a), single-engine), atp\n"
     "(61.159(a)), easa-ppl (FCL.210.A) or easa-sep (revalidation of the\n"
     "single-engine piston class rating by experience, FCL.740.A(b)(1), over\n"
     "the 12 months before the expiry a \"rating SEP yyyy-mm-dd\" line of\n"
     "LOGROLES.TXT gives). A requirement the log cannot decide (a distance,\n"
     "the airports landed at, the day of the practical test, an instructor's\n"
     "rating) is \"not determinable from the log\", with the flights that might\n"
     "meet it; it is never shown as met. Training-device time counts only\n"
     "where the rule credits it, up to its limit. Without RATING, the list of\n"
     "ratings.\n",
     {{"on", "DATE", "the day to judge (default: today)"},
      {"format", "FORMAT", "text (default) or json"},
      TimeSpec,
      OutputSpec},
     true, RunProgress},
    {"currency", "how much of a column the last N days hold",
     "--column TITLE|NUMBER [--count N] [--days N]\n"
     "                          [--on yyyy-mm-dd] [-o FILE] [--dir DIR]",
     "Adds up a column (landings, say) over the N days that end on the date,\n"
     "both ends included, reading the previous year's file when the days reach\n"
     "back into it; says whether the count is met and through which day it\n"
     "stays met if nothing more is flown (an entry of day D counts through day\n"
     "D + N - 1). Lines whose date cannot be read are listed, not counted.\n",
     {{"column", "C",
       "the column's title (any case), the name export\n"
       "                       gives it, the start of one title, or its number\n"
       "                       (7 to 30)"},
      {"count", "N", "the count required (default 3)"},
      {"days", "N", "the length of the window in days (default 90)"},
      {"on", "DATE", "the day to judge (default: today)"},
      OutputSpec},
     false, RunCurrency},
    {"roles", "what each column means (LOGROLES.TXT or inferred)", "[--year YEAR] [--write] [-o FILE] [--dir DIR]",
     "What each numeric column means in a year (default: the latest year of the\n"
     "folder), and where that comes from: the roles file LOGROLES.TXT in the\n"
     "folder, or, for a column it does not name or when there is none, the\n"
     "column's title in LOGTITLE.LGG (\"inferred from the title\"); then the\n"
     "make & model lists, the REMARKS words that mark an event, the personal\n"
     "dates and the rules of the roles file. airbook and airtitle never read\n"
     "LOGROLES.TXT.\n"
     "\n"
     "Roles: landings night-landings full-stop-landings approaches holds (count\n"
     "columns 7-9; full-stop-landings: landings to a full stop, day and night);\n"
     "airplane-sel airplane-mel airplane-ses airplane-mes helicopter gyroplane\n"
     "powered-lift glider balloon airship simulator turbine day night\n"
     "actual-instrument simulated-instrument cross-country pic sic solo\n"
     "dual-received instructor total (hours columns 10-27); fuel cost (28-30);\n"
     "none.\n",
     {{"year", "YEAR", "the year whose roles to show"},
      {"write", nullptr,
       "write a starting LOGROLES.TXT into the folder, with\n"
       "                       the roles now in force (an existing one is kept)"},
      OutputSpec},
     false, RunRoles},
    {"status", "currency, flight review and medical on a day",
     "[--on yyyy-mm-dd] [--format text|json] [--time decimal|hhmm]\n"
     "                        [-o FILE] [--dir DIR]",
     "The pilot's standing on a day (default: today) from every year file of the\n"
     "folder, as the columns' roles say (airledger roles): passenger currency by\n"
     "category and class, day and night to a full stop, in tailwheel airplanes\n"
     "by the tailwheel list (by day only, to a full stop: a full-stop-landings\n"
     "column, else every landing taken as one, as the item says) and per model\n"
     "by the type-rating list (14 CFR 61.57(a), (b)); a line with hours in two\n"
     "classes gives its landings to the class with the most hours, which the\n"
     "item says; instrument currency by category, the tasks counted only on\n"
     "lines with actual or simulated instrument time or in a training device\n"
     "(61.57(c)(1), (2); the ones left out are said), gliders by 3 hours of\n"
     "instrument time in flight (61.57(c)(6)), with the grace period of 6 more\n"
     "calendar months and the proficiency check (61.57(d)); the\n"
     "flight review (61.56); the medical by class and age at examination\n"
     "(61.23); and the rules of LOGROLES.TXT. Each item says through which day\n"
     "it holds if nothing more is flown, with a warning inside 30 days.\n"
     "Takeoffs are not logged: every landing is taken as a takeoff too.\n",
     {{"on", "DATE", "the day to judge (default: today)"},
      {"format", "FORMAT", "text (default) or json"},
      TimeSpec,
      OutputSpec},
     false, RunStatus},
    {"experience", "the experience table of a certificate application",
     "[--format text|csv|json] [--time decimal|hhmm] [-o FILE] [--dir DIR]",
     "The record of pilot time in the layout of FAA form 8710-1, from every line\n"
     "of every year file, by category: airplanes, rotorcraft, powered lift,\n"
     "gliders, lighter than air; below the total (a session in a training device\n"
     "is no flight time) the devices: FFS, FTD and ATD by the roles file's\n"
     "lists ffs, ftd, aatd and batd, FFS/FTD/ATD for a device on none. Columns:\n"
     "total, instruction received, solo, PIC, SIC, cross-country instruction,\n"
     "solo, PIC and SIC, instrument, night instruction received, night\n"
     "takeoffs/landings, night PIC and SIC, night takeoffs/landings as PIC,\n"
     "number of flights (lines with hours). A crossed column (cross-country\n"
     "PIC, say) takes the smaller of the two columns on each line. The totals\n"
     "carried forward in CENTURY.LGG record 1, and a year that is only a\n"
     "century record, are rows of their own: they cannot be split by category.\n"
     "A line whose total-time cell is empty counts its class hours.\n",
     {{"format", "FORMAT", "text (default), csv or json"}, TimeSpec, OutputSpec}, false, RunExperience},
    {"check", "where the log contradicts itself", "[YEAR...] [-o FILE] [--dir DIR]",
     "Lists the lines where the log contradicts itself, one a line with the year\n"
     "and the line number: class hours that do not add up to total time (time\n"
     "in a training device may be in it or not), day plus night not equal to\n"
     "total time, PIC + SIC + dual received below total time, PIC,\n"
     "cross-country, actual or simulated instrument time above total time (not\n"
     "in a training device), more night landings than landings, night landings\n"
     "on a line with no night time, solo time with instruction received, a date\n"
     "that cannot be read or goes backwards, and a century record that does not\n"
     "equal its year file's totals. A check\n"
     "whose columns have no role (airledger roles) is left out. Nothing is\n"
     "printed for a log without contradictions; the exit status is 1 when\n"
     "anything is found.\n",
     {OutputSpec}, true, RunCheck},
    {"backup", "a dated archive of the data files, with their digests",
     "[--keep N] [--to DIR] [--daily] [--dir DIR]\n"
     "       airledger backup --check FILE.tar",
     "Writes the data files of the folder as they are (every LOGyyyy.LGG,\n"
     "CENTURY.LGG, LOGTITLE.LGG and LOGROLES.TXT) into one tar archive,\n"
     "airledger-yyyy-mm-dd-hhmmss.tar, in DIR (default: backups in the\n"
     "log-book folder), with MANIFEST.SHA256 holding the SHA-256 digest of\n"
     "each. The archive is written whole under a temporary name and then\n"
     "renamed, never over another archive, so a backups folder holds only\n"
     "complete archives. The files are read while no program has a year\n"
     "open or is changing CENTURY.LGG (a backup waits a few seconds for\n"
     "that, then gives up), so the archive is one picture of the log. Of the\n"
     "archives so named in DIR the last N are kept (default 30); no other\n"
     "file there is ever removed.\n"
     "\n"
     "--check FILE.tar reads an archive back: every file must be in the\n"
     "manifest with its digest, nothing missing, nothing cut short.\n"
     "\n"
     "To restore, into an empty folder (the archive is plain tar):\n"
     "  mkdir restored && cd restored\n"
     "  tar -xf ../backups/airledger-1989-01-10-093015.tar\n"
     "  sha256sum -c MANIFEST.SHA256\n",
     {{"keep", "N", "how many of its archives to keep (default 30)"},
      {"to", "DIR", "where the archives go (default: backups in the folder)"},
      {"daily", nullptr, "make one only when there is none of today yet"},
      {"check", "FILE.tar", "verify an archive instead of making one"},
      OutputSpec},
     false, RunBackup},
    {"pages", "the years as the pages of a paper pilot logbook (PDF)",
     "[YEAR...] [--layout easa|faa] [--time decimal|hhmm] [--lines N]\n"
     "                       [-o FILE.pdf] [--dir DIR]",
     "The entries of the years (default: every LOGyyyy.LGG of the folder) as the\n"
     "pages of a paper pilot logbook: N lines a page (18 by default), then the\n"
     "rows \"Total this page\", \"Total from previous pages\" and \"Total time\", and\n"
     "a line for the pilot's signature. Pages are numbered on through the years.\n"
     "Each year's first page carries on from the lines of the years before\n"
     "(CENTURY.LGG only for the totals carried forward and for years kept\n"
     "without a file), so every page follows from the one before; a century\n"
     "record that disagrees with its year file is warned of.\n"
     "\n"
     "--layout easa (default; A4 across): the columns of the EASA pilot logbook\n"
     "(AMC1 FCL.050): date, departure and arrival place, type (MAKE & MODEL),\n"
     "registration (TAIL), single-pilot SE time (the airplane-sel,\n"
     "airplane-ses, helicopter and gyroplane columns) and ME time\n"
     "(airplane-mel, airplane-mes), total time, day landings (landings less\n"
     "night landings), night landings, night and IFR (actual-instrument) time,\n"
     "PIC, co-pilot (sic), dual and instructor time, the FSTD session (date,\n"
     "type and number from MAKE & MODEL and TAIL, time), remarks. A session in\n"
     "a training device (simulator hours and no aircraft class hours) is no\n"
     "flight: it fills only the FSTD columns, its instruction goes into the\n"
     "remarks. The times of day, multi-pilot time and the name of the PIC are\n"
     "not kept by the log and stay empty.\n"
     "--layout faa (letter across): the log's own columns, the counts and hours\n"
     "of columns 7 to 27 under their titles.\n",
     {{"layout", "LAYOUT", "easa (default) or faa"},
      TimeSpec,
      {"lines", "N", "lines a page, 5 to 30 (default 18)"},
      OutputSpec},
     true, RunPages},
    {"help", "the help of airledger, or of one command", "[COMMAND]",
     "The help of the command named: what it does, its operands and its\n"
     "options. Without a command: the list of commands and the options every\n"
     "command takes, as 'airledger --help' gives it.\n",
     {}, true, RunHelp},
};
// clang-format on

}  // namespace

// Hands out a view of the static table, not a copy, so the row pointers that FindCommand takes
// from it stay good until the program ends. The rows hold vectors built at start-up, so call this
// only once main is running, not from another file's static initializer. Row order matters beyond
// the help listing: FindCommand returns the first row whose name matches exactly, so a second row
// of the same name would never run, and MisplacedOption falls back to the first row taking the
// option. 'airledger --format json' with no command word after it thus suggests export, the first
// row with a format option.
std::span<const Command> LedgerCommands() { return CommandRows; }

}  // namespace air::ledger
