// The report commands: totals, progress, report, currency, status, experience and check.
#include <initializer_list>
#include <optional>

#include "airledger/cli/command_line.h"
#include "airledger/cli/output.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"
#include "airledger/out/paper_size.h"
#include "airledger/reports/check.h"
#include "airledger/reports/currency.h"
#include "airledger/reports/experience.h"
#include "airledger/reports/progress.h"
#include "airledger/reports/report.h"
#include "airledger/reports/status.h"
#include "airledger/reports/totals.h"
#include "airledger/reports/totals_by.h"

namespace air::ledger {

namespace {

// A date option (--from, --to), or nothing when it is not given.
std::optional<Date> DateOption(const Invocation& inv, const std::string& name) {
    // A missing option and an unreadable one are kept apart: nullopt says only that the option was
    // not given, while text that is no date stops the command, so a mistyped bound is not taken
    // for an open one.
    if (!inv.Has(name)) return std::nullopt;
    const auto d = ParseIsoDate(inv.Option(name));
    if (!d)
        throw UsageError("--" + name + " must be a date yyyy-mm-dd from 1901 to 2099, not \"" + inv.Option(name) +
                         "\"");
    return d;
}

// The period of --from/--to or --last (not both).
Period PeriodOption(const Invocation& inv, LedgerIo& io) {
    if (inv.Has("last")) {
        if (inv.Has("from") || inv.Has("to")) throw UsageError("--last cannot be given with --from or --to");
        // The count runs back from io.today(), so the period depends on the day the caller's io
        // supplies.
        const auto p = LastPeriod(inv.Option("last"), io.today());
        if (!p) throw UsageError("--last must be a number of days or months, such as 30d, 90d, 6m or 12m");
        return *p;
    }
    Period p{DateOption(inv, "from"), DateOption(inv, "to")};
    // Compared only when both ends are given. Equal dates pass: --from 2024-05-01 --to 2024-05-01
    // is a period of one day.
    if (p.from && p.to && *p.to < *p.from) throw UsageError("--to is before --from");
    return p;
}

// --format, one of `formats` (the first is the default); else a UsageError
// that names them all ("--format must be text, csv or json").
std::string FormatOption(const Invocation& inv, std::initializer_list<const char*> formats) {
    // The list must hold at least one word, as its first is read here without a test. The match
    // below is exact, so "CSV" is refused.
    const std::string format = inv.Option("format", *formats.begin());
    std::string names;
    std::size_t i = 0;
    for (const char* f : formats) {
        if (format == f) return format;
        // The separator goes before each word but the first, and turns to " or " at the last: of
        // three words, i = 1 gives ", " and i = 2 gives " or ", hence "text, csv or json"; of two,
        // i = 1 is already the last, hence "text or csv".
        names += i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ";
        names += f;
        ++i;
    }
    throw UsageError("--format must be " + names);
}

// What a report reads: the log-book folder, its titles and the roles in
// force. Made after the options are checked, so a usage error never waits
// on the folder.
struct ReportLog {
    ReportLog(const Invocation& inv, LedgerIo& io)
        : folder(FolderOption(inv), &io.err), titles(folder.Titles()), roles(LoadRoles(folder, titles)) {}
    // Members are initialized in the order declared here, whatever the constructor's list says:
    // the titles are read from the folder, and the roles from both, so these three lines must keep
    // their order.
    LedgerFolder folder;
    const TitleSet titles;
    const LogRoles roles;
};

}  // namespace

// Two reports share this command. Without --by, TotalsTable works from the folder alone; with it,
// the flights are grouped by way of the roles, within an optional period.
int RunTotals(const Invocation& inv, LedgerIo& io) {
    const TimeFormat time = TimeOption(inv);
    if (!inv.Has("by")) {
        // Refused rather than ignored, or totals not limited to the period would be read as those
        // of the period.
        if (inv.Has("from") || inv.Has("to") || inv.Has("last"))
            throw UsageError("--from, --to and --last go with --by");
        const std::string format = FormatOption(inv, {"text", "csv"});
        // No ReportLog here: this table needs neither titles nor roles, so LoadRoles is not run.
        LedgerFolder folder(FolderOption(inv), &io.err);
        WriteOutput(inv, io, TotalsTable(folder, format == "csv" ? TotalsFormat::Csv : TotalsFormat::Text, time));
        return ExitOk;
    }
    const auto by = GroupingFromWord(inv.Option("by"));
    if (!by) throw UsageError("--by must be month, year, model, tail, class or role");
    const std::string format = FormatOption(inv, {"text", "csv", "json"});
    const Period period = PeriodOption(inv, io);
    ReportLog log(inv, io);
    // The last arm can only mean text, as FormatOption has let through no other word.
    const GroupedFormat f = format == "csv"    ? GroupedFormat::Csv
                            : format == "json" ? GroupedFormat::Json
                                               : GroupedFormat::Text;
    WriteOutput(inv, io,
                GroupedTotalsText(BuildGroupedTotals(log.folder, log.roles, *by, period), log.titles, f, time));
    return ExitOk;
}

int RunReport(const Invocation& inv, LedgerIo& io) {
    ReportQuery q;
    q.from = DateOption(inv, "from");
    q.to = DateOption(inv, "to");
    if (q.from && q.to && *q.to < *q.from) throw UsageError("--to is before --from");
    q.on = OnOption(inv, io);
    const SystemSheet paper = SystemPaper();
    // The warning goes to io.err, apart from the page itself, and the report is still made.
    if (!paper.warning.empty()) io.err << "airledger: warning: " << paper.warning << "\n";
    // A point is 1/72 inch and an inch 25.4 mm, so a sheet 612 points wide comes to 215.9 mm.
    constexpr double MmPerPoint = 25.4 / 72;
    q.pageWidthMm = paper.sheet.size.width * MmPerPoint;
    q.pageHeightMm = paper.sheet.size.height * MmPerPoint;
    ReportLog log(inv, io);
    WriteOutput(inv, io, HtmlReport(log.folder, log.titles, log.roles, q));
    return ExitOk;
}

int RunProgress(const Invocation& inv, LedgerIo& io) {
    // Without a rating the command lists those there are and ends before it reads the options
    // below or opens the folder.
    if (inv.operands.empty()) {
        WriteOutput(inv, io, RatingsList());
        return ExitOk;
    }
    if (inv.operands.size() > 1) throw UsageError("progress takes one rating");
    const auto rating = RatingFromWord(inv.operands.front());
    if (!rating)
        throw UsageError("\"" + inv.operands.front() +
                         "\" is no rating: private, instrument, commercial, atp, easa-ppl or easa-sep");
    const std::string format = FormatOption(inv, {"text", "json"});
    const TimeFormat time = TimeOption(inv);
    const Date on = OnOption(inv, io);
    ReportLog log(inv, io);
    const ProgressReport report = BuildProgress(log.folder, log.titles, log.roles, *rating, on);
    // The --time choice reaches only the text; the JSON is made from the report alone.
    WriteOutput(inv, io, format == "json" ? ProgressJson(report) : ProgressText(report, time));
    return ExitOk;
}

int RunCurrency(const Invocation& inv, LedgerIo& io) {
    const std::string column = inv.Option("column");
    if (column.empty()) throw UsageError("currency needs --column TITLE|NUMBER");
    CurrencyQuery q;
    q.count = ParsePositive("count", inv.Option("count", "3"));
    q.days = ParseWhole("days", inv.Option("days", "90"), 1, 3660);
    q.on = OnOption(inv, io);
    // The folder is opened once the numbers and the day have passed their checks. The column has
    // to wait for it, since FindColumn looks it up among the titles.
    LedgerFolder folder(FolderOption(inv), &io.err);
    const TitleSet titles = folder.Titles();
    q.column = FindColumn(titles, column);
    WriteOutput(inv, io, CurrencyReport(folder, titles, q));
    return ExitOk;
}

int RunStatus(const Invocation& inv, LedgerIo& io) {
    const std::string format = FormatOption(inv, {"text", "json"});
    const TimeFormat time = TimeOption(inv);
    const Date on = OnOption(inv, io);
    ReportLog log(inv, io);
    // The time format is needed while the report is built, since the items' detail texts already
    // hold formatted hours; it therefore shows in the JSON details too.
    const StatusReport report = BuildStatus(log.folder, log.titles, log.roles, on, time);
    WriteOutput(inv, io, format == "json" ? StatusJson(report) : StatusText(report));
    return ExitOk;
}

int RunExperience(const Invocation& inv, LedgerIo& io) {
    const std::string format = FormatOption(inv, {"text", "csv", "json"});
    const TimeFormat time = TimeOption(inv);
    ReportLog log(inv, io);
    const ExperienceFormat f = format == "csv"    ? ExperienceFormat::Csv
                               : format == "json" ? ExperienceFormat::Json
                                                  : ExperienceFormat::Text;
    WriteOutput(inv, io, ExperienceTable(ExperienceRows(log.folder, log.roles), f, time));
    return ExitOk;
}

int RunCheck(const Invocation& inv, LedgerIo& io) {
    std::vector<int> years = YearOperands(inv);
    ReportLog log(inv, io);
    // No year named means every year the folder lists.
    if (inv.operands.empty()) years = log.folder.Years();
    int found = 0;
    // Each finding is written as CheckLog reports it, not gathered first. The count comes out
    // through the captured variable, so it is read only after StreamOutput returns.
    StreamOutput(inv, io, [&](std::ostream& out) {
        found = CheckLog(log.folder, log.titles, log.roles, years, [&](const Finding& f) { WriteFinding(out, f); });
    });
    // Findings make the exit code a failure, so a script can test the log without reading the
    // output.
    return found == 0 ? ExitOk : ExitFailed;
}

}  // namespace air::ledger
