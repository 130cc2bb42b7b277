// pdftotext and the printed rows of a layout, side by side.
#include "support/pdf_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "cp437.h"

// Turns a PDF and a print layout into the same shape, pages of text rows, so that a test can
// compare them. PDF text comes from running pdftotext as a child process, layout text from sorting
// its runs by row and position. Both sides drop blank rows and pass through Squeezed, so
// differences in spacing do not count.
extern char** environ;

namespace air::test {

namespace {

// Spawns argv with its standard output into `out` (when given); the status.
int Spawn(const std::vector<std::string>& argv, const std::string* out) {
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which must stay unchanged until the spawn; the null
    // after them ends the list.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number rather than setting errno, and then there is no child
    // to wait for.
    if (started != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status and also gives -1.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) { return Spawn(argv, nullptr); }

std::string ProgramOutput(const std::vector<std::string>& argv) {
    char name[] = "/tmp/air-output-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return "";
    ::close(fd);
    const std::string path = name;
    // The status is dropped: a program that cannot start leaves the file made by mkstemp empty,
    // and the result is "".
    Spawn(argv, &path);
    std::string text = ReadText(path);
    ::unlink(name);
    return text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // A run of blanks becomes one space and leading blanks vanish: "  a \t b " ends as "a
            // b" once the trailing space is cut.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> Split(const std::string& text, char at) {
    // Starting with one part means empty text gives one empty part, and a separator at the end
    // adds an empty last one.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == at) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

std::vector<std::string> PrintedRows(const ledger::PrintLayout& layout, int page) {
    // The map yields rows in ascending order; its pointers refer to the runs inside the layout.
    std::map<int, std::vector<const ledger::TextRun*>> rows;
    for (const ledger::TextRun& r : layout.runs)
        if (r.page == page) rows[r.row].push_back(&r);
    std::vector<std::string> out;
    for (auto& [row, runs] : rows) {
        // Runs that share an x keep their order in the layout.
        std::stable_sort(runs.begin(), runs.end(),
                         [](const ledger::TextRun* a, const ledger::TextRun* b) { return a->x < b->x; });
        std::string text;
        for (const ledger::TextRun* r : runs) text += Cp437ToUtf8(r->text);
        if (!Squeezed(text).empty()) out.push_back(Squeezed(text));
    }
    return out;
}

std::vector<std::vector<std::string>> PrintedPages(const ledger::PrintLayout& layout) {
    std::vector<std::vector<std::string>> pages;
    for (int page = 1; page <= layout.pages; ++page) pages.push_back(PrintedRows(layout, page));
    return pages;
}

std::vector<std::vector<std::string>> PdfPages(const std::string& pdf) {
    // The text file goes next to the PDF, replacing one of that name.
    const std::string text = pdf + ".txt";
    const int status = RunProgram({"pdftotext", "-layout", pdf, text});
    EXPECT_EQ(status, 0) << "pdftotext (Debian package poppler-utils) is missing or failed on " << pdf;
    // EXPECT_EQ records the failure but does not stop the function, so it must return here itself.
    if (status != 0) return {};
    std::vector<std::string> raw = Split(ReadText(text), '\f');
    ::unlink(text.c_str());
    // pdftotext ends every page with a form feed: the last part is empty.
    if (!raw.empty() && Squeezed(raw.back()).empty()) raw.pop_back();
    std::vector<std::vector<std::string>> pages;
    for (const std::string& page : raw) {
        // The page is added before its lines, so a blank page still counts and page numbers stay
        // in step with PrintedPages.
        pages.emplace_back();
        for (const std::string& line : Split(page, '\n'))
            if (!Squeezed(line).empty()) pages.back().push_back(Squeezed(line));
    }
    return pages;
}

}  // namespace air::test
