// The year's lines as the pages of a paper pilot logbook, drawn with cairo
// into a PDF: a fixed number of lines a page, under each page the rows
// "Total this page", "Total from previous pages" and "Total time", and a
// line for the pilot's signature.
//
// Two layouts: the EASA one, with the columns its acceptable means of
// compliance for pilot logbooks draws (those the log does not keep stay
// empty), and a US one with the log's own columns. A page column is read
// through the column roles as a sum of log columns, so the same sum of
// CENTURY.LGG's records gives the totals carried into the year, and every
// page's previous total starts from them.
#pragma once

#include <string>
#include <vector>

#include "airledger/log/hours_text.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"

namespace air::ledger {

enum class PageLayout { Easa, Faa };

struct PagesOptions {
    PageLayout layout = PageLayout::Easa;
    TimeFormat hours = TimeFormat::Decimal;
    int linesPerPage = 18;
};

struct PagesResult {
    std::string pdf;
    int pages = 0;
};

PagesResult LogbookPages(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years,
                         const PagesOptions& options);

}  // namespace air::ledger
