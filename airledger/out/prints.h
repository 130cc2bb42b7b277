// Printouts to PDF without a manual step: what airbook and airtitle have
// appended to LPT1 since the last conversion becomes PDFs in the folder's
// prints/, one per printout, named by the date it was printed and what it
// holds ("1988-07-22_log1988.pdf", "1988-07-22_previous-years.pdf").
//
// How much of LPT1 is converted is kept beside it in LPT1.converted: its
// length, a hash of those bytes, the file's identity and its modification
// time. A LPT1 that is shorter than that, begins differently, or was
// replaced or rewritten since is converted again from its start. LPT1 is
// only read; a printer device or a named pipe there is left alone.
//
// Before the first PDF is written, the state file records the names the run
// is about to write (still with the old length): a run cut short at any
// point (killed, the window closed) leaves that record, and the next run
// takes those names as free again, so it writes the same PDFs under the same
// names instead of adding "_02" copies. The state file is written last with
// the new length and no names pending. A failure the run sees takes its PDFs
// back and leaves the folder as it was before the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/out/escp_layout.h"
#include "airledger/out/paper_size.h"
#include "platform/dos_file.h"

namespace air::ledger {

inline constexpr char ConvertedStateName[] = "LPT1.converted";
inline constexpr char PrintsFolderName[] = "prints";

// What the state file records about LPT1.
struct ConvertedState {
    std::uint64_t length = 0;  // bytes converted, from the start
    std::uint64_t hash = 0;    // FNV-1a of those bytes
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;
    // PDFs in prints/ a conversion was writing when it was cut short.
    std::vector<std::string> pending;
    bool operator==(const ConvertedState&) const = default;
};
std::string FormatState(const ConvertedState& state);
// Nothing when the text is not a state file this program wrote.
std::optional<ConvertedState> ParseState(std::string_view text);

// 64-bit FNV-1a, continued from `hash`.
inline constexpr std::uint64_t Fnv1aStart = 0xcbf29ce484222325ULL;
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = Fnv1aStart);

// One printout among the pages of a layout: pages first to last (from 1),
// the date it was printed on (from its signature line or its date line)
// and what it holds: "log1988", "previous-years", or "" when no page says.
struct Printout {
    int firstPage = 1;
    int lastPage = 1;
    std::optional<Date> printed;
    std::string holds;
};
// Splits the pages where the date of printing or what is printed changes;
// a page that shows neither (one cut off early) goes with the one before.
std::vector<Printout> SplitPrintouts(const PrintLayout& layout);
// Pages first to last of a layout, renumbered from 1.
PrintLayout PagesOf(const PrintLayout& layout, int firstPage, int lastPage);
// "1988-07-22_log1988" (without sequence number or ".pdf").
std::string PrintoutBaseName(const Printout& printout, const Date& today);
// True for a name this program gives a PDF in prints/: a base name as above,
// then "_NN" or nothing, then ".pdf"; no other name is ever removed.
bool IsPrintoutName(std::string_view name);

struct PrintsOptions {
    Sheet sheet;
    Date today;                    // for a printout that shows no date
    FileFaults* faults = nullptr;  // fault injection for the tests
    // How long the printer may stay held by a program printing a job.
    std::chrono::milliseconds lockWait = std::chrono::seconds(10);
};

struct PrintsResult {
    std::vector<std::string> made;      // paths of the new PDFs, in order
    std::vector<std::string> warnings;  // for standard error
};

// Converts what is new in LPT1 of the folder. Throws LedgerError when a
// file cannot be read or written; nothing is changed then.
PrintsResult ConvertNewPrintouts(const std::string& folder, const PrintsOptions& options);

// The PDFs of prints/ in the folder, the newest last (by modification
// time, then by name); paths joined to the folder as given.
std::vector<std::string> PrintedPdfs(const std::string& folder);

}  // namespace air::ledger
