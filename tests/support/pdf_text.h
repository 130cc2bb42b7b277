// Reading a PDF back for the tests: pdftotext from poppler-utils (which
// ./test installs; a test that needs it fails without it, it never passes
// by skipping), and the rows a printer stream prints, in the same squeezed
// form, to compare the two.
#pragma once

#include <string>
#include <vector>

#include "airledger/out/escp_layout.h"

namespace air::test {

// Runs a program found through PATH; its exit status, or -1 when it could
// not be started or did not end normally.
int RunProgram(const std::vector<std::string>& argv);
// The output of a program found through PATH (its standard output).
std::string ProgramOutput(const std::vector<std::string>& argv);

std::string ReadText(const std::string& path);
// Blanks run together and trimmed: pdftotext spaces words by its own
// measure, the words and their order are what must survive.
std::string Squeezed(const std::string& text);
std::vector<std::string> Split(const std::string& text, char at);

// The text of each printed row of a page, runs in order of position.
std::vector<std::string> PrintedRows(const ledger::PrintLayout& layout, int page);
// Every page of a layout that way.
std::vector<std::vector<std::string>> PrintedPages(const ledger::PrintLayout& layout);

// pdftotext -layout of a PDF: per page, its non-empty lines squeezed.
// Fails the calling test (and gives nothing) when pdftotext fails.
std::vector<std::vector<std::string>> PdfPages(const std::string& pdf);

}  // namespace air::test
