// The import as a whole: read the file (a bounded read of a regular file,
// through the storage module), turn it into flights, hold every year it
// touches, lay each year out, say what cannot be held, and only then write
// the years one by one as airbook's save would.
#include "airledger/cli/runs.h"

#include <map>

#include "airledger/in/import_readers.h"
#include "airledger/in/year_import.h"
#include "airledger/log/roles_file.h"
#include "cp437.h"
#include "platform/storage.h"
#include "text.h"
#include "year_record.h"

namespace air::ledger {

namespace {

// Far more than any logbook's export of a lifetime (a flight is a few
// hundred bytes); what lies beyond is never read.
constexpr std::size_t ImportFileLimit = 256u << 20;

std::string ReadImportFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) throw LedgerError(path + " is a folder, not a file");
    storage::Folder source(folder);
    std::optional<std::string> content;
    if (const storage::Error e = source.ReadWhole(name, ImportFileLimit, content))
        throw LedgerError(Describe(e, folder));
    if (!content) throw LedgerError("cannot read " + path + ": no such file");
    return *content;
}

ImportFormat FormatOption(const Invocation& inv) {
    const std::string format = inv.Option("format", "csv");
    if (format == "csv") return ImportFormat::Csv;
    if (format == "myflightbook") return ImportFormat::MyFlightbook;
    if (format == "foreflight") return ImportFormat::ForeFlight;
    throw UsageError("--format must be csv, myflightbook or foreflight");
}

// The owner of a new year: the nearest year of the log that has one, else
// the name and identification of LOGTITLE.LGG, as airbook asks them.
std::string NewYearHeader(LedgerFolder& folder, const TitleSet& titles, int year, const std::vector<int>& years) {
    std::optional<int> nearest;
    for (int y : years)
        if (!nearest || std::abs(y - year) < std::abs(*nearest - year)) nearest = y;
    const std::string fresh = NewLogHeader(Trimmed(titles.pilotName), Trimmed(titles.pilotId));
    if (!nearest) return fresh;
    const auto bytes = folder.YearBytes(*nearest);
    if (!bytes || bytes->size() < 2 * RecordLength) return fresh;
    const LogHeader other = ReadLogHeader(*bytes);
    LogHeader h = ReadLogHeader(fresh);
    h.ownerName = other.ownerName;
    h.ownerId = other.ownerId;
    return WriteLogHeader(fresh, h);
}

std::string LineRange(const std::vector<int>& lines) {
    if (lines.empty()) return "";
    if (lines.size() == 1) return "line " + std::to_string(lines.front());
    return "lines " + std::to_string(lines.front()) + " to " + std::to_string(lines.back());
}

std::string Summary(const YearImport& y, bool dryRun) {
    std::string s = LedgerFolder::YearFileName(y.year) + (y.isNew ? " (new)" : "") + ": ";
    const auto n = y.written.size();
    s += std::to_string(n) + (n == 1 ? " flight " : " flights ") + (dryRun ? "to write" : "written");
    if (n) s += " at " + LineRange(y.written);
    if (y.alreadyThere) s += ", " + std::to_string(y.alreadyThere) + " already in the log";
    return s;
}

}  // namespace

int RunImport(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() != 1) throw UsageError("import takes one FILE");
    const ImportFormat format = FormatOption(inv);
    const bool dryRun = inv.Has("dry-run");
    const std::string path = inv.operands[0];
    LedgerFolder folder(FolderOption(inv), &io.err);
    const TitleSet titles = folder.Titles();
    const LogRoles roles = LoadRoles(folder, titles);
    const std::string content = ReadImportFile(path);
    std::map<int, std::vector<ImportedFlight>> byYear;
    for (ImportedFlight& f : ReadImportFile(format, path, content, titles, roles))
        byYear[f.date.year].push_back(std::move(f));

    // Every year is held before it is read, so nothing changes under the
    // import; a year open in airbook is refused with airbook's own words.
    DataDir& dir = folder.Dir();
    dir.SetProgram("airledger");
    const std::vector<int> years = folder.Years();
    if (!dryRun)
        for (const auto& [year, flights] : byYear)
            dir.HoldForRun(storage::slot::Year(year), LedgerFolder::YearFileName(year));

    std::vector<YearImport> plans;
    bool refused = false;
    for (auto& [year, flights] : byYear) {
        const std::optional<std::string> bytes = folder.YearBytes(year);
        const std::string header = bytes ? std::string() : NewYearHeader(folder, titles, year, years);
        plans.push_back(PlanYear(year, bytes, header, std::move(flights), titles));
        const YearImport& plan = plans.back();
        for (const ImportNote& n : plan.notes) refused |= !n.truncation;
        refused |= plan.Overflows();
    }

    for (const YearImport& plan : plans) {
        const std::string name = LedgerFolder::YearFileName(plan.year);
        if (dryRun) {
            io.out << Summary(plan, true) << "\n";
            for (int n : plan.written)
                io.out << AlignedRight(std::to_string(n), 5) << " "
                       << Cp437ToUtf8(plan.lines[static_cast<std::size_t>(n)]) << "\n";
        }
        std::ostream& notes = dryRun ? io.out : io.err;
        const std::string lead = dryRun ? "  " : "airledger: ";
        if (plan.Overflows())
            notes << lead << name << ": " << plan.usedBefore << " lines used and " << plan.wanted
                  << " flights to add: a year holds " << EntryCapacity << " lines\n";
        for (const ImportNote& n : plan.notes)
            notes << lead << (dryRun || !n.truncation ? "" : "warning: ") << path << " line " << n.sourceLine << ": "
                  << n.why << "\n";
    }
    if (dryRun) return ExitOk;
    if (refused) throw LedgerError("nothing written: " + path + " holds what the year files cannot keep (see above)");
    for (const YearImport& plan : plans) {
        if (plan.Changes()) WriteYear(dir, plan);
        io.out << Summary(plan, false) << "\n";
    }
    return ExitOk;
}

}  // namespace air::ledger
