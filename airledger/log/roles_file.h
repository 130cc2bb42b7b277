// The roles file LOGROLES.TXT in the log-book folder: read over the roles
// the titles suggest, shown by `airledger roles`, and written as a
// starting file for the pilot to edit.
#pragma once

#include <string>
#include <string_view>

#include "airledger/log/roles.h"
#include "title_set.h"

namespace air::ledger {

class LedgerFolder;

// The roles file read over the inference (a missing file gives the
// inference). A line the reader does not understand throws LedgerError
// naming the file and the line.
LogRoles ParseRoles(std::string_view text, const TitleSet& titles);
LogRoles LoadRoles(LedgerFolder& folder, const TitleSet& titles);

// What `airledger roles` prints: the roles in force in a year, where each
// came from, the lists, the event words, the personal dates and the rules.
std::string RolesReport(const LogRoles& roles, const TitleSet& titles, int year);

// A starting roles file for these titles: every column with its role
// written out, the default lists and words, and the rest as comments.
std::string StartingRolesFile(const LogRoles& roles, const TitleSet& titles);
// Writes it into the folder as LOGROLES.TXT, whole or not at all, never
// over a roles file that is there (one another program has just made
// included); its path. A failure is a LedgerError.
std::string WriteStartingRolesFile(LedgerFolder& folder, const LogRoles& roles, const TitleSet& titles);

}  // namespace air::ledger
