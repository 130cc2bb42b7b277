// Parsing the command line and running one command. Options may stand before
// or after the command word, as --name VALUE or --name=VALUE; "--" ends the
// options. Every failure becomes one line on standard error.
#include "airledger/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "airledger/currency.h"
#include "airledger/escp_layout.h"
#include "airledger/export.h"
#include "airledger/ledger_folder.h"
#include "airledger/pdf_render.h"
#include "airledger/roles.h"
#include "airledger/totals.h"

namespace air::ledger {

namespace {

// Printed for --help without a command. The command list here is plain text, so a row added to
// Commands() must be added here by hand, and the exit codes must agree with what RunLedger
// returns.
constexpr char OverallHelp[] =
    "Usage: airledger [--dir DIR] COMMAND [OPTIONS]\n"
    "\n"
    "The log-book folder of airbook and airtitle outside the grid: printouts as\n"
    "PDF, the entries as a table, the totals of every year, and recency of\n"
    "experience.\n"
    "\n"
    "Commands:\n"
    "  pdf [STREAM]         render a printout (default: LPT1 in the folder) as PDF\n"
    "  export [YEAR...]     the entries of the years as CSV or JSON\n"
    "  totals               carried-forward, yearly and lifetime totals\n"
    "  currency --column C  how much of a column the last N days hold\n"
    "  roles                what each column means (LOGROLES.TXT or inferred)\n"
    "\n"
    "Options of every command:\n"
    "  --dir DIR            the log-book folder (default: the current directory)\n"
    "  -o, --output FILE    write to FILE instead of standard output\n"
    "  -h, --help           help; 'airledger COMMAND --help' for one command\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// The percentages are the tighter of two ratios. Letter less its margins is 8 by 10.5 inches, and
// 10.5 / 11 gives 95.5%; A4 less its margins is about 7.77 inches wide, and 7.77 / 8 gives 97.1%.
// They change if the margins or the form do.
constexpr char PdfHelp[] =
    "Usage: airledger pdf [STREAM] [-o FILE.pdf] [--paper letter|a4] [--dir DIR]\n"
    "\n"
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
    "  -o, --output FILE    the PDF (default: standard output, not a terminal)\n"
    "  --paper SIZE         letter (default) or a4\n";

// The formats and the default named here are checked in RunExport, not derived from this text, so
// both places change together.
constexpr char ExportHelp[] =
    "Usage: airledger export [YEAR...] [--format csv|json] [-o FILE] [--dir DIR]\n"
    "\n"
    "The entries of the years (default: every LOGyyyy.LGG in the folder), one\n"
    "row per line that holds something: Date (yyyy-mm-dd when the date field\n"
    "is a real mm/dd of that year, else the field as it stands), From, To,\n"
    "Remarks, Make & Model, Tail, then one column per numeric column named by\n"
    "its title in LOGTITLE.LGG, as numbers (hours in tenths: 1.5).\n"
    "\n"
    "  --format FORMAT      csv (default; RFC 4180, UTF-8) or json\n";

constexpr char TotalsHelp[] =
    "Usage: airledger totals [--format text|csv] [-o FILE] [--dir DIR]\n"
    "\n"
    "The totals of CENTURY.LGG: the record carried forward from before the\n"
    "log, the record of each year, and the lifetime sum, under the column\n"
    "titles of LOGTITLE.LGG (TOTAL$ is the sum of the three cost columns).\n"
    "A year's record is what airbook stored when the year was last left after\n"
    "a change.\n"
    "\n"
    "  --format FORMAT      text (default) or csv\n";

// The defaults 3 and 90 are repeated as fallbacks in RunCurrency. As an example of the last rule,
// with 90 days an entry of 1 January 2023 counts through day 1 + 89, which is 31 March 2023.
constexpr char CurrencyHelp[] =
    "Usage: airledger currency --column TITLE|NUMBER [--count N] [--days N]\n"
    "                          [--on yyyy-mm-dd] [-o FILE] [--dir DIR]\n"
    "\n"
    "Adds up a column (landings, say) over the N days that end on the date,\n"
    "both ends included, reading the previous year's file when the days reach\n"
    "back into it; says whether the count is met and through which day it\n"
    "stays met if nothing more is flown (an entry of day D counts through day\n"
    "D + N - 1). Lines whose date cannot be read are listed, not counted.\n"
    "\n"
    "  --column C           the column's title (any case) or number (7 to 30)\n"
    "  --count N            the count required (default 3)\n"
    "  --days N             the length of the window in days (default 90)\n"
    "  --on DATE            the day to judge (default: today)\n";

// The --write described here takes no value, which Parse learns from FlagOptions, not from this
// text.
constexpr char RolesHelp[] =
    "Usage: airledger roles [--year YEAR] [--write] [-o FILE] [--dir DIR]\n"
    "\n"
    "What each numeric column means in a year (default: the latest year of the\n"
    "folder), and where that comes from: the roles file LOGROLES.TXT in the\n"
    "folder, or, for a column it does not name or when there is none, the\n"
    "column's title in LOGTITLE.LGG (\"inferred from the title\"); then the\n"
    "make & model lists, the REMARKS words that mark an event, the personal\n"
    "dates and the rules of the roles file. airbook and airtitle never read\n"
    "LOGROLES.TXT.\n"
    "\n"
    "  --year YEAR          the year whose roles to show\n"
    "  --write              write a starting LOGROLES.TXT into the folder, with\n"
    "                       the roles now in force (an existing one is kept)\n"
    "\n"
    "Roles: landings night-landings approaches holds (count columns 7-9);\n"
    "airplane-sel airplane-mel airplane-ses airplane-mes helicopter gyroplane\n"
    "powered-lift glider balloon airship simulator turbine day night\n"
    "actual-instrument simulated-instrument cross-country pic sic solo\n"
    "dual-received instructor total (hours columns 10-27); fuel cost (28-30);\n"
    "none.\n";

// Marks a mistake in how the command was typed. RunLedger answers it with a hint at --help and
// ExitUsage, while other exceptions end in ExitFailed, so the type thrown decides the exit status.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row of the command table. RunLedger checks the parsed line against it before a run function
// is called, so those functions need not look for stray options or, where positional is false, for
// operands.
struct CommandInfo {
    const char* help;
    // Names are written without the leading dashes, as Parse stores them. A name left out here is
    // refused even if the run function reads it.
    std::set<std::string> options;  // besides dir and output
    bool positional;                // takes operands
};

// Built on the first call and shared afterwards; since the reference is to one static map, an
// iterator from one call may be compared with end() from another, as RunLedger does.
const std::map<std::string, CommandInfo>& Commands() {
    static const std::map<std::string, CommandInfo> commands = {
        {"pdf", {PdfHelp, {"paper"}, true}},
        {"export", {ExportHelp, {"format"}, true}},
        {"totals", {TotalsHelp, {"format"}, false}},
        {"currency", {CurrencyHelp, {"column", "count", "days", "on"}, false}},
        {"roles", {RolesHelp, {"year", "write"}, false}},
    };
    return commands;
}

// The command line after Parse, split but not yet judged: the command may be empty or unknown, and
// the options may be ones it does not take.
struct Invocation {
    std::string command;
    std::vector<std::string> operands;
    // Keyed by long name without dashes, so -o is found under "output". A flag holds "yes", and an
    // option given twice keeps its last value.
    std::map<std::string, std::string> options;
    bool help = false;
};

// Options that stand alone, without a value.
const std::set<std::string>& FlagOptions() {
    // Parse does not yet know which command it serves, so a name here is a flag for every command.
    // If "write" were missing, "roles --write --year 2024" would take "--year" as the value of
    // --write and 2024 as an operand.
    static const std::set<std::string> flags = {"write"};
    return flags;
}

// Goes through the words once, from left to right. The first plain word becomes the command and
// later ones its operands; options are stored wherever they stand. It throws UsageError for a
// malformed option but leaves unknown long names to RunLedger, which has the table.
Invocation Parse(const std::vector<std::string>& args) {
    Invocation inv;
    // Takes the next word as the value and moves the loop's index past it, so that it is not read
    // again as a command or operand. The word may begin with a dash, which lets "-o -" name
    // standard output.
    auto value = [&](std::size_t& i, const std::string& name) {
        if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
        return args[++i];
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is a plain word because it stands for standard input or output. The test for
        // an empty word must come before a[0] is looked at.
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            if (inv.command.empty())
                inv.command = a;
            else
                inv.operands.push_back(a);
        } else if (a == "--") {
            // The marker itself is dropped. Every later word is plain, even a second "--", so a
            // stream whose name begins with a dash can be given.
            optionsEnded = true;
        } else if (a == "-h" || a == "--help") {
            inv.help = true;
        } else if (a == "-o") {
            inv.options["output"] = value(i, "output");
        } else if (a.rfind("-o", 0) == 0 && a.size() > 2 && a[1] != '-') {
            // The value may be joined to the letter: "-oout.pdf" writes to out.pdf.
            inv.options["output"] = a.substr(2);
        } else if (a.rfind("--", 0) == 0) {
            const std::size_t eq = a.find('=');
            // In "--format=csv" the sign is at 8, so the name is the 6 characters from 2 on and
            // the value begins at 9. The first sign splits the word; later ones belong to the
            // value.
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (FlagOptions().count(name)) {
                if (eq != std::string::npos) throw UsageError("option --" + name + " takes no value");
                inv.options[name] = "yes";
                continue;
            }
            inv.options[name] = eq == std::string::npos ? value(i, name) : a.substr(eq + 1);
        } else {
            // Reached by single-dash words other than -h and -o, such as "-x".
            throw UsageError("unknown option " + a);
        }
    }
    return inv;
}

// Reads a whole number in low to high, both included. Trailing characters, a leading plus sign,
// blanks, an empty text and a number too large for int are all refused with the same message.
int ParseWhole(const std::string& name, const std::string& text, int low, int high) {
    int n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use and still reports success, so "90d" is
    // caught by the end pointer and not by the error code.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < low || n > high)
        throw UsageError("--" + name + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + text + "\"");
    return n;
}

// Like ParseWhole, but fractions are allowed, since a required count may be hours such as 1.5. The
// largest value accepted is 1e9.
double ParsePositive(const std::string& name, const std::string& text) {
    double x = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
    // Written as !(x > 0) and not x <= 0 so that "nan", which from_chars accepts, is refused as
    // well; "inf" falls to the upper limit.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(x > 0) || x > 1e9)
        throw UsageError("--" + name + " must be a number above 0, not \"" + text + "\"");
    return x;
}

// The fallback stands in for an option that was not given, not for an empty one: "--format="
// yields an empty text, which the caller's own check then refuses.
std::string Option(const Invocation& inv, const std::string& name, const std::string& fallback) {
    auto it = inv.options.find(name);
    return it == inv.options.end() ? fallback : it->second;
}

std::string ReadStream(const std::string& path) {
    if (path == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        return ss.str();
    }
    struct stat st {};
    // The kind of file is settled by name before anything is opened, because opening a pipe could
    // already block or disturb its other end.
    if (::stat(path.c_str(), &st) != 0) throw LedgerError("cannot read " + path + ": " + std::strerror(errno));
    // A printer device or a pipe that a printer program reads must not have
    // its bytes taken away.
    if (!S_ISREG(st.st_mode)) throw LedgerError(path + " is not a file (a printer device or a pipe?)");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // Copying through rdbuf() does not set flags on the ifstream, so what shows here is a failed
    // open, for example a file without read permission.
    if (!in && !in.eof()) throw LedgerError("cannot read " + path);
    return ss.str();
}

// Takes the finished bytes, so a command that fails while computing them has not yet touched the
// -o file. An empty path and "-" both mean standard output.
void WriteOutput(const Invocation& inv, LedgerIo& io, const std::string& bytes) {
    const std::string path = Option(inv, "output", "");
    if (path.empty() || path == "-") {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Without the flush a full disk or closed pipe could stay hidden in the buffer, and the
        // test below would pass too early.
        io.out.flush();
        if (!io.out) throw LedgerError("cannot write to standard output");
        return;
    }
    // Opening already empties an existing file, so a failure after this point does not bring back
    // its old contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw LedgerError("cannot write " + path + ": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered and sets the fail state if that does not succeed,
    // so the last test has to follow it.
    out.close();
    if (!out) throw LedgerError("cannot write " + path + ": " + std::strerror(errno));
}

// Checks the options first, then reads the stream, lays it out, finds a font and renders. Warnings
// go to io.err because the PDF itself may be on io.out.
int RunPdf(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() > 1) throw UsageError("pdf takes one stream");
    const std::string paperName = Option(inv, "paper", "letter");
    if (paperName != "letter" && paperName != "a4") throw UsageError("--paper must be letter or a4");
    const std::string output = Option(inv, "output", "");
    // Refused before the stream is read, so the user is not left typing into standard input for a
    // PDF that could not be shown.
    if ((output.empty() || output == "-") && io.outIsTerminal)
        throw UsageError("a PDF is not for the terminal: give -o FILE.pdf");

    std::string path;
    if (inv.operands.empty()) {
        // The folder is needed just for the default stream; with an operand, --dir plays no part.
        LedgerFolder folder(Option(inv, "dir", "."));
        path = folder.Dir().PathFor("LPT1");
    } else {
        path = inv.operands.front();
    }
    const PrintLayout layout = LayOutStream(ReadStream(path));
    if (layout.pages == 0) throw LedgerError(path + " holds nothing to print");
    if (layout.skippedBytes > 0)
        io.err << "airledger: warning: skipped " << layout.skippedBytes << " byte"
               << (layout.skippedBytes == 1 ? "" : "s") << " the printer does not understand (the first at offset "
               << layout.firstSkippedAt << ")\n";
    if (layout.wrappedLines > 0)
        io.err << "airledger: warning: " << layout.wrappedLines
               << " line(s) longer than the 8-inch carriage went on on the next line\n";

    const std::optional<std::string> font = FindMonospaceFont();
    if (!font) throw LedgerError("the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)");
    // The document's title is the stream's file name, when it is plain text.
    std::string title = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // The title falls back for standard input, for a path ending in a slash, and for names with
    // control or non-ASCII characters. "/books/LPT1" gives "LPT1".
    if (title.empty() || title == "-" ||
        !std::all_of(title.begin(), title.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        title = "airledger";
    const PdfResult pdf = RenderPdf(layout, paperName == "a4" ? Paper::A4 : Paper::Letter, *font, title);
    if (pdf.missingGlyphs > 0)
        io.err << "airledger: warning: " << pdf.missingGlyphs << " character(s) have no glyph in " << *font << "\n";
    WriteOutput(inv, io, pdf.bytes);
    return ExitOk;
}

int RunExport(const Invocation& inv, LedgerIo& io) {
    const std::string format = Option(inv, "format", "csv");
    if (format != "csv" && format != "json") throw UsageError("--format must be csv or json");
    std::vector<int> years;
    for (const std::string& y : inv.operands) {
        int year = 0;
        const auto r = std::from_chars(y.data(), y.data() + y.size(), year);
        // The same test as in ParseYear: exactly four characters, all used, within the range. It
        // runs before the folder is opened, so a mistyped year is a usage error whatever the
        // folder holds.
        if (y.size() != 4 || r.ec != std::errc() || r.ptr != y.data() + y.size() || year < 1901 || year > 2099)
            throw UsageError("a year is four digits from 1901 to 2099, not \"" + y + "\"");
        years.push_back(year);
    }
    LedgerFolder folder(Option(inv, "dir", "."));
    if (inv.operands.empty()) {
        years = folder.Years();
        // An empty folder is a warning and not a failure: the export goes on with no years and
        // still returns ExitOk.
        if (years.empty()) io.err << "airledger: warning: no LOGyyyy.LGG in " << folder.Directory() << "\n";
    }
    WriteOutput(inv, io, ExportEntries(folder, years, format == "json" ? ExportFormat::Json : ExportFormat::Csv));
    return ExitOk;
}

int RunTotals(const Invocation& inv, LedgerIo& io) {
    const std::string format = Option(inv, "format", "text");
    if (format != "text" && format != "csv") throw UsageError("--format must be text or csv");
    LedgerFolder folder(Option(inv, "dir", "."));
    WriteOutput(inv, io, TotalsTable(folder, format == "csv" ? TotalsFormat::Csv : TotalsFormat::Text));
    return ExitOk;
}

// Gathers the query piece by piece. Count, days and date are checked before the folder is opened;
// the column comes last because a title can be matched only against the folder's own titles.
int RunCurrency(const Invocation& inv, LedgerIo& io) {
    const std::string column = Option(inv, "column", "");
    if (column.empty()) throw UsageError("currency needs --column TITLE|NUMBER");
    CurrencyQuery q;
    q.count = ParsePositive("count", Option(inv, "count", "3"));
    q.days = ParseWhole("days", Option(inv, "days", "90"), 1, 3660);
    if (inv.options.count("on")) {
        const auto on = ParseIsoDate(inv.options.at("on"));
        if (!on) throw UsageError("--on must be a date yyyy-mm-dd from 1901 to 2099, not \"" + inv.options.at("on") + "\"");
        q.on = *on;
    } else {
        // io.today is a member of io and not a direct call to the clock, so the caller decides
        // what day it is.
        q.on = io.today();
    }
    LedgerFolder folder(Option(inv, "dir", "."));
    const TitleSet titles = folder.Titles();
    q.column = FindColumn(titles, column);
    WriteOutput(inv, io, CurrencyReport(folder, titles, q));
    return ExitOk;
}

int ParseYear(const std::string& y) {
    int year = 0;
    const auto r = std::from_chars(y.data(), y.data() + y.size(), year);
    if (y.size() != 4 || r.ec != std::errc() || r.ptr != y.data() + y.size() || year < 1901 || year > 2099)
        throw UsageError("a year is four digits from 1901 to 2099, not \"" + y + "\"");
    return year;
}

// With --write it creates the roles file and returns; otherwise it reports the roles of one year.
// Both start from the same loaded roles, so the file written states what the report would be based
// on.
int RunRoles(const Invocation& inv, LedgerIo& io) {
    LedgerFolder folder(Option(inv, "dir", "."));
    const TitleSet titles = folder.Titles();
    const LogRoles roles = LoadRoles(folder, titles);
    if (inv.options.count("write")) {
        const std::string path = folder.Dir().PathFor(RolesFileName);
        // This check gives the friendlier message in the usual case. O_EXCL below is what holds if
        // the file appears between the check and the open.
        if (folder.Dir().Exists(RolesFileName))
            throw LedgerError(path + " already exists; it is kept as it is (airledger roles shows what it says)");
        // A new name, never over a file another program just made.
        const std::string bytes = StartingRolesFile(roles, titles);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) throw LedgerError("cannot write " + path + ": " + std::strerror(errno));
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write may take fewer bytes than offered, so the loop goes on from done: if 4096 of
            // 5000 bytes go out, the next call offers the remaining 904. An interrupted call is
            // simply repeated.
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // errno is saved first because close and unlink may change it before the message
                // is made. The partial file is removed; left in place, it would make the next
                // --write refuse.
                const int err = errno;
                ::close(fd);
                ::unlink(path.c_str());
                throw LedgerError("cannot write " + path + ": " + std::strerror(err));
            }
            done += static_cast<std::size_t>(n);
        }
        // Errors that write did not report can surface when the data is forced to disk, so success
        // is announced after this test and not before.
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            const int err = errno;
            ::unlink(path.c_str());
            throw LedgerError("cannot write " + path + ": " + std::strerror(err));
        }
        io.out << "Wrote " << path << ": the roles now in force, to be edited.\n";
        return ExitOk;
    }
    int year = 0;
    if (inv.options.count("year")) {
        year = ParseYear(inv.options.at("year"));
    } else {
        const std::vector<int> years = folder.Years();
        // Takes the last element as the latest year, which relies on Years() being in ascending
        // order. A folder without years falls back to the current one.
        year = years.empty() ? io.today().year : years.back();
    }
    WriteOutput(inv, io, RolesReport(roles, titles, year));
    return ExitOk;
}

}  // namespace

// Today in the local time zone, not UTC, so near midnight the day is the one on the user's own
// calendar.
Date SystemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 5 March 2024 arrives as 124, 2, 5 and leaves as
    // 2024, 3, 5.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Parses, checks the line against the table, then runs one command and returns its exit status.
// Exceptions derived from std::exception end here as a message on io.err.
int RunLedger(const std::vector<std::string>& args, LedgerIo& io) {
    // Declared outside the try so that the usage handler can name the command in its hint. It is
    // still empty if Parse itself throws.
    std::string command;
    try {
        const Invocation inv = Parse(args);
        command = inv.command;
        if (command.empty()) {
            if (inv.help) {
                io.out << OverallHelp;
                return ExitOk;
            }
            throw UsageError("no command given");
        }
        const auto info = Commands().find(command);
        if (info == Commands().end()) {
            // Cleared so that the hint points at the general help; help for a command that does
            // not exist would fail again.
            command.clear();
            throw UsageError("unknown command \"" + inv.command + "\"");
        }
        // Comes before the option and operand checks, so "totals --help extra" still shows the
        // help.
        if (inv.help) {
            io.out << info->second.help;
            return ExitOk;
        }
        // dir and output are accepted for every command and so are not listed in the table. The
        // map is sorted, so of several unknown options the first by name is reported.
        for (const auto& [name, value] : inv.options)
            if (name != "dir" && name != "output" && !info->second.options.count(name))
                throw UsageError("the " + command + " command has no option --" + name);
        if (!info->second.positional && !inv.operands.empty())
            throw UsageError("the " + command + " command takes no operand \"" + inv.operands.front() + "\"");
        if (command == "pdf") return RunPdf(inv, io);
        if (command == "export") return RunExport(inv, io);
        if (command == "totals") return RunTotals(inv, io);
        if (command == "roles") return RunRoles(inv, io);
        // Currency is what remains after the tests above. A command added to Commands() needs its
        // own line before this one, or it would run as currency.
        return RunCurrency(inv, io);
    } catch (const UsageError& e) {
        // This handler must stand before the one for std::exception, from which UsageError
        // derives; the other way round, wrong usage would return ExitFailed without the hint.
        io.err << "airledger: " << e.what() << "\n"
               << "Try 'airledger " << (command.empty() ? "" : command + " ") << "--help'.\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        io.err << "airledger: " << e.what() << "\n";
        return ExitFailed;
    }
}

}  // namespace air::ledger
