// The conversion of LPT1's new bytes. LPT1 is read in two passes over the
// length it had when it was opened: the first hashes it (up to the recorded
// length, and whole), the second takes the bytes from where the conversion
// starts. The printer is held for the whole run (the printer's slot of the
// folder's locks), so two conversions started at once (two terminals
// closing airbook) take turns instead of both converting the same
// printout; airbook and airtitle hold it the same way for a whole print
// job, so a conversion never takes half of one.
#include "airledger/out/prints.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "airledger/log/ledger_folder.h"
#include "platform/storage.h"
#include "text.h"

namespace air::ledger {

namespace {

constexpr char StateHeading[] =
    "# How much of LPT1 has been made into PDFs in prints/ (airledger prints).\n"
    "# Without this file the next conversion starts again from the top of LPT1.\n";

template <class Number>
bool ParseNumber(std::string_view text, Number& n, int base = 10) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n, base);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

// "mm-dd-yyyy" of a real day, as the signature line prints it.
std::optional<Date> PrintedDate(std::string_view printed) {
    const std::string trimmed = Trimmed(printed);
    const std::string_view text = trimmed;
    if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
    const std::string_view mm = text.substr(0, 2), dd = text.substr(3, 2), yyyy = text.substr(6, 4);
    int m = 0, d = 0, y = 0;
    if (!IsDigits(mm) || !IsDigits(dd) || !IsDigits(yyyy) || !ParseNumber(mm, m) || !ParseNumber(dd, d) ||
        !ParseNumber(yyyy, y) || !IsValidDate(y, m, d))
        return std::nullopt;
    return Date{y, m, d};
}

// A log year at the head of a page: the title line ("1988 " and the
// program's name) on row 3, "TOTALS 1988" on row 1 of the totals page.
std::optional<int> HeadingYear(std::string_view printed) {
    const std::string trimmed = Trimmed(printed);
    std::string_view row = trimmed;
    if (row.rfind("TOTALS ", 0) == 0) row.remove_prefix(7);
    if (row.size() < 4 || !IsDigits(row.substr(0, 4)) || (row.size() > 4 && row[4] != ' ')) return std::nullopt;
    int year = 0;
    ParseNumber(row.substr(0, 4), year);
    if (year < 1901 || year > 2099) return std::nullopt;
    return year;
}

struct PageFacts {
    std::optional<Date> printed;
    std::string holds;
};

std::vector<PageFacts> FactsOfPages(const PrintLayout& layout) {
    std::vector<PageFacts> facts(static_cast<std::size_t>(std::max(layout.pages, 0)));
    std::map<std::pair<int, int>, std::string> heads;  // rows 1 and 3, as printed
    for (const TextRun& run : layout.runs) {
        if (run.page < 1 || run.page > layout.pages) continue;
        PageFacts& page = facts[static_cast<std::size_t>(run.page - 1)];
        if (!page.printed && run.style.doubleWidth) page.printed = PrintedDate(run.text);
        if (run.row == 1 || run.row == 3) heads[{run.page, run.row}] += run.text;
    }
    for (const auto& [where, text] : heads) {
        PageFacts& page = facts[static_cast<std::size_t>(where.first - 1)];
        if (!page.holds.empty()) continue;
        if (where.second == 1 && Trimmed(text).rfind("PREVIOUS YEARS ACCUMULATED TOTALS", 0) == 0)
            page.holds = "previous-years";
        else if (auto year = HeadingYear(text)) page.holds = "log" + std::to_string(*year);
    }
    return facts;
}

// A failure of the storage module as the one line the command ends with.
[[noreturn]] void Throw(const storage::Error& e, const std::string& folder) {
    throw LedgerError(storage::Describe(e, folder));
}

// The printer's slot of the folder's locks, for the whole run. A program
// that holds it is printing a job, which takes a moment; one that holds it
// for long (stopped at an error message in the middle of a job) is not
// waited for. Where the file system has no locks the module lets the run go
// on (and says so); any other failure is the lock file's.
class PrinterHeld {
public:
    PrinterHeld(storage::Folder& folder, std::chrono::milliseconds wait) : folder_(folder) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::string holder;
        for (;;) {
            const storage::Error e = folder_.HoldSlot(storage::slot::Printer, storage::Wait::No, &holder,
                                                      "airledger prints, process " + std::to_string(::getpid()));
            if (e.code != EAGAIN) {
                if (e) Throw(e, folder_.Path());
                held_ = true;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                throw LedgerError("LPT1 in " + folder_.Path() + " is being printed to by another program (" + holder +
                                  "); convert it when that has ended");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~PrinterHeld() {
        if (held_) folder_.ReleaseSlot(storage::slot::Printer);
    }
    PrinterHeld(const PrinterHeld&) = delete;
    PrinterHeld& operator=(const PrinterHeld&) = delete;

private:
    storage::Folder& folder_;
    bool held_ = false;
};

// Reads [from, to) of LPT1 and hashes it; `keep` decides whether the bytes
// are also returned.
std::string ReadPrinter(const storage::Reader& lpt, const std::string& folder, std::uint64_t from, std::uint64_t to,
                        std::uint64_t& hash, bool keep) {
    constexpr std::size_t Piece = 1u << 16;
    std::string bytes, piece;
    for (std::uint64_t at = from; at < to; at += piece.size()) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(Piece, to - at));
        if (const storage::Error e = lpt.Read(at, want, piece)) Throw(e, folder);
        if (piece.empty()) Throw({EIO, "read", storage::PrinterName, "cut short while it was read"}, folder);
        hash = Fnv1a(piece, hash);
        if (keep) bytes += piece;
    }
    return bytes;
}

ConvertedState StateOf(const struct stat& st, std::uint64_t hash) {
    ConvertedState s;
    s.length = static_cast<std::uint64_t>(st.st_size);
    s.hash = hash;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.mtimeSeconds = st.st_mtim.tv_sec;
    s.mtimeNanoseconds = st.st_mtim.tv_nsec;
    return s;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "." ? name : folder + (folder.ends_with('/') ? "" : "/") + name;
}

}  // namespace

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string FormatState(const ConvertedState& s) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(s.hash));
    char nanos[10];
    std::snprintf(nanos, sizeof nanos, "%09lld", static_cast<long long>(s.mtimeNanoseconds));
    return std::string(StateHeading) + "length " + std::to_string(s.length) + "\nfnv1a64 " + hash + "\ndevice " +
           std::to_string(s.device) + "\ninode " + std::to_string(s.inode) + "\nmtime " +
           std::to_string(s.mtimeSeconds) + "." + nanos + "\n" + [&] {
               std::string lines;
               for (const std::string& name : s.pending) lines += "pending " + name + "\n";
               return lines;
           }();
}

std::optional<ConvertedState> ParseState(std::string_view text) {
    ConvertedState s;
    int seen = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut off
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
        bool ok = false;
        if (key == "length") {
            ok = ParseNumber(value, s.length);
        } else if (key == "fnv1a64") {
            ok = value.size() == 16 && ParseNumber(value, s.hash, 16);
        } else if (key == "device") {
            ok = ParseNumber(value, s.device);
        } else if (key == "inode") {
            ok = ParseNumber(value, s.inode);
        } else if (key == "pending") {
            // Only ever a name of prints/ this program gives: the run that
            // reads it may remove that file.
            if (!IsPrintoutName(value)) return std::nullopt;
            s.pending.emplace_back(value);
            continue;
        } else if (key == "mtime") {
            const std::size_t dot = value.find('.');
            ok = dot != std::string_view::npos && value.size() - dot - 1 == 9 &&
                 ParseNumber(value.substr(0, dot), s.mtimeSeconds) &&
                 ParseNumber(value.substr(dot + 1), s.mtimeNanoseconds);
        } else {
            continue;  // a later version's addition
        }
        if (!ok) return std::nullopt;
        ++seen;
    }
    if (seen != 5) return std::nullopt;
    return s;
}

std::vector<Printout> SplitPrintouts(const PrintLayout& layout) {
    std::vector<Printout> out;
    const std::vector<PageFacts> facts = FactsOfPages(layout);
    for (int page = 1; page <= layout.pages; ++page) {
        const PageFacts& f = facts[static_cast<std::size_t>(page - 1)];
        if (!out.empty()) {
            Printout& p = out.back();
            const bool otherDate = f.printed && p.printed && *f.printed != *p.printed;
            const bool otherHolds = !f.holds.empty() && !p.holds.empty() && f.holds != p.holds;
            if (!otherDate && !otherHolds) {
                p.lastPage = page;
                if (!p.printed) p.printed = f.printed;
                if (p.holds.empty()) p.holds = f.holds;
                continue;
            }
        }
        out.push_back({page, page, f.printed, f.holds});
    }
    return out;
}

PrintLayout PagesOf(const PrintLayout& layout, int firstPage, int lastPage) {
    PrintLayout part;
    part.pages = lastPage - firstPage + 1;
    for (const TextRun& run : layout.runs) {
        if (run.page < firstPage || run.page > lastPage) continue;
        part.runs.push_back(run);
        part.runs.back().page -= firstPage - 1;
    }
    return part;
}

std::string PrintoutBaseName(const Printout& printout, const Date& today) {
    return IsoText(printout.printed.value_or(today)) + "_" + (printout.holds.empty() ? "printout" : printout.holds);
}

bool IsPrintoutName(std::string_view name) {
    if (!name.ends_with(".pdf")) return false;
    name.remove_suffix(4);
    // "_NN" of a second printout of the same day and kind.
    if (name.size() > 3 && name[name.size() - 3] == '_' && IsDigits(name.substr(name.size() - 2)))
        name.remove_suffix(3);
    if (name.size() < 12 || name[10] != '_') return false;
    const std::string_view date = name.substr(0, 10), holds = name.substr(11);
    const bool dateShape = IsDigits(date.substr(0, 4)) && date[4] == '-' && IsDigits(date.substr(5, 2)) &&
                           date[7] == '-' && IsDigits(date.substr(8, 2));
    return dateShape && std::all_of(holds.begin(), holds.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

PrintsResult ConvertNewPrintouts(const std::string& folder, const PrintsOptions& options) {
    storage::Folder store(folder);
    if (const storage::Error e = store.Open())
        throw LedgerError(e.code == ENOENT || e.code == ENOTDIR ? "no log-book folder " + folder
                                                                : storage::Describe(e, folder));
    store.SetFaults(options.faults);
    PrintsResult result;

    const PrinterHeld held(store, options.lockWait);
    // What conversions cut short left (temporary PDFs and state files): no
    // other conversion runs while the printer is held.
    store.Sweep();
    storage::Reader lpt;
    bool missing = false;
    if (const storage::Error e = store.OpenRead(storage::PrinterName, lpt, missing)) {
        // A printer device or a named pipe is left alone.
        if (e.code == storage::NotAFile) return result;
        Throw(e, folder);
    }
    if (missing) return result;
    struct stat lptStat {};
    if (::fstat(lpt.Fd(), &lptStat) != 0) Throw({errno, "read", storage::PrinterName, {}}, folder);
    const std::uint64_t size = lpt.Size();
    lptStat.st_size = static_cast<off_t>(size);

    std::optional<ConvertedState> was;
    std::optional<std::string> oldText;
    if (const storage::Error e = store.ReadWhole(ConvertedStateName, TextFileLimit, oldText)) Throw(e, folder);
    if (oldText) {
        was = ParseState(*oldText);
        if (!was)
            result.warnings.push_back(std::string(ConvertedStateName) +
                                      " is damaged; LPT1 is converted from its start");
    }

    // Where the new bytes begin: after the converted ones when LPT1 still
    // begins with them, is the same file and was not rewritten since.
    const ConvertedState now0 = StateOf(lptStat, 0);
    std::uint64_t start = 0;
    std::uint64_t hash = Fnv1aStart;
    if (was && was->length <= size && size - was->length <= MaxStreamBytes) {
        ReadPrinter(lpt, folder, 0, was->length, hash, false);
        const bool sameTime = was->mtimeSeconds == now0.mtimeSeconds && was->mtimeNanoseconds == now0.mtimeNanoseconds;
        const bool sameFile = was->device == now0.device && was->inode == now0.inode;
        const bool rewritten = !sameTime && (!sameFile || size == was->length);
        if (hash == was->hash && !rewritten) {
            start = was->length;
        } else {
            hash = Fnv1aStart;
        }
    }
    if (size - start > MaxStreamBytes)
        throw LedgerError("LPT1 in " + folder + " holds " + std::to_string((size - start) >> 20) +
                          " MB not yet converted: that is no printout of airbook or airtitle");
    const std::string fresh = ReadPrinter(lpt, folder, start, size, hash, true);
    const ConvertedState now = StateOf(lptStat, hash);
    if (was && *was == now) return result;

    const PrintLayout layout = LayOutStream(fresh);
    std::vector<std::pair<std::string, std::string>> pdfs;  // base name, bytes
    if (layout.pages > 0) {
        const std::optional<std::string> font = FindMonospaceFont();
        if (!font) throw LedgerError("the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)");
        std::size_t missingGlyphs = 0;
        for (const Printout& p : SplitPrintouts(layout)) {
            const std::string base = PrintoutBaseName(p, options.today);
            PdfResult pdf = RenderPdf(PagesOf(layout, p.firstPage, p.lastPage), options.sheet.size, *font, base);
            missingGlyphs += pdf.missingGlyphs;
            pdfs.emplace_back(base, std::move(pdf.bytes));
        }
        if (layout.skippedBytes > 0)
            result.warnings.push_back("skipped " + std::to_string(layout.skippedBytes) +
                                      " byte(s) of LPT1 the printer does not understand");
        if (missingGlyphs > 0)
            result.warnings.push_back(std::to_string(missingGlyphs) + " character(s) have no glyph in " + *font);
    }

    // prints/ as it is now (nothing there yet when it is missing).
    const std::vector<std::string> interrupted = was ? was->pending : std::vector<std::string>();
    const std::string printsPath = JoinPath(folder, PrintsFolderName);
    std::unique_ptr<storage::Folder> prints;
    if (!pdfs.empty() || !interrupted.empty())
        if (const storage::Error e = store.SubFolder(PrintsFolderName, false, prints); e && e.code != ENOENT) {
            if (e.code == storage::NotAFile)
                throw LedgerError(printsPath + " is not a folder; the PDFs of the printouts go there");
            Throw(e, folder);
        }

    // Names for the PDFs: the first of "base.pdf", "base_02.pdf", ... that
    // is free. What a run cut short was writing counts as free: this run
    // writes the same printouts again, under the same names.
    auto isInterrupted = [&](const std::string& name) {
        return std::find(interrupted.begin(), interrupted.end(), name) != interrupted.end();
    };
    std::vector<std::string> names;
    for (const auto& [base, bytes] : pdfs) {
        std::string name = base + ".pdf";
        for (int seq = 2; std::find(names.begin(), names.end(), name) != names.end() ||
                          (!isInterrupted(name) && prints && prints->Exists(name));
             ++seq) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_%02d.pdf", seq);
            name = base + suffix;
        }
        names.push_back(name);
    }

    // The record of what is about to be written: the old state (nothing
    // converted, when there was none) with every name this run and the one
    // cut short write.
    ConvertedState nothing;
    nothing.hash = Fnv1aStart;
    ConvertedState journal = was.value_or(nothing);
    journal.pending = interrupted;
    for (const std::string& name : names)
        if (!isInterrupted(name)) journal.pending.push_back(name);

    // Everything is written or nothing: a PDF already made is taken back
    // when a later step fails, so the next run makes it again, once.
    std::vector<std::string> made;
    bool journalWritten = false;
    try {
        if (!pdfs.empty()) {
            journalWritten = true;  // a failure on the way may still have put it in place
            if (const storage::Error e = store.WriteWhole(ConvertedStateName, FormatState(journal))) Throw(e, folder);
            if (!prints)
                if (const storage::Error e = store.SubFolder(PrintsFolderName, true, prints)) Throw(e, folder);
        }
        // What the run cut short wrote and this one does not write again.
        for (const std::string& name : interrupted)
            if (prints && std::find(names.begin(), names.end(), name) == names.end())
                if (const storage::Error e = prints->Remove(name)) Throw(e, printsPath);
        for (std::size_t i = 0; i < pdfs.size(); ++i) {
            if (const storage::Error e = prints->WriteWhole(names[i], pdfs[i].second)) Throw(e, printsPath);
            made.push_back(names[i]);
        }
        if (const storage::Error e = store.WriteWhole(ConvertedStateName, FormatState(now))) Throw(e, folder);
    } catch (...) {
        // Only the flush of the folder after the state file's rename failed:
        // the state already records these PDFs as made, so they stay (the
        // next run would not make them again). Otherwise the PDFs go and the
        // old state comes back; should that fail too, the record of the
        // names makes the next run write them again in their place.
        std::optional<std::string> recorded;
        if (store.ReadWhole(ConvertedStateName, TextFileLimit, recorded)) recorded.reset();
        if (recorded != FormatState(now)) {
            for (const std::string& name : made) prints->Remove(name);
            if (journalWritten) {
                if (oldText) {
                    store.WriteWhole(ConvertedStateName, *oldText);
                } else {
                    store.Remove(ConvertedStateName);
                }
            }
        }
        throw;
    }
    for (const std::string& name : made) result.made.push_back(printsPath + "/" + name);
    for (const std::string& notice : store.Notices()) result.warnings.push_back(notice);
    return result;
}

std::vector<std::string> PrintedPdfs(const std::string& folder) {
    storage::Folder store(folder);
    std::unique_ptr<storage::Folder> prints;
    std::vector<std::string> names;
    if (store.SubFolder(PrintsFolderName, false, prints) || prints->List(names)) return {};
    std::vector<std::tuple<std::int64_t, long, std::string>> found;
    for (const std::string& name : names) {
        if (name.size() < 5 || name.front() == '.') continue;
        std::string ext = name.substr(name.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".pdf") continue;
        storage::Reader pdf;
        bool missing = false;
        struct stat st {};
        if (prints->OpenRead(name, pdf, missing) || missing || ::fstat(pdf.Fd(), &st) != 0) continue;
        found.emplace_back(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, JoinPath(folder, PrintsFolderName) + "/" + name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(std::get<2>(f));
    return paths;
}

}  // namespace air::ledger
