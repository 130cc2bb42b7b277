// The printout commands: pdf, prints and print.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/out/escp_layout.h"
#include "airledger/out/paper_size.h"
#include "airledger/out/pdf_render.h"
#include "airledger/out/print_queue.h"
#include "airledger/out/prints.h"

namespace air::ledger {

namespace {

std::string ReadStream(const std::string& path) {
    if (path == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        return ss.str();
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw LedgerError("cannot read " + path + ": " + std::strerror(errno));
    // A printer device or a pipe that a printer program reads must not have
    // its bytes taken away.
    if (!S_ISREG(st.st_mode)) throw LedgerError(path + " is not a file (a printer device or a pipe?)");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in && !in.eof()) throw LedgerError("cannot read " + path);
    return ss.str();
}

// The paper of --paper, else the system's.
Sheet ChosenSheet(const Invocation& inv, LedgerIo& io) {
    if (inv.Has("paper")) {
        if (auto sheet = PaperNamed(inv.Option("paper"))) return *sheet;
        throw UsageError("--paper: no paper is named \"" + inv.Option("paper") + "\" (letter, a4, legal, a5, ...)");
    }
    const SystemSheet system = SystemPaper();
    if (!system.warning.empty()) io.err << "airledger: warning: " << system.warning << "\n";
    return system.sheet;
}

}  // namespace

int RunPdf(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() > 1) throw UsageError("pdf takes one stream");
    const Sheet sheet = ChosenSheet(inv, io);
    const std::string output = inv.Option("output");
    if ((output.empty() || output == "-") && io.outIsTerminal)
        throw UsageError("a PDF is not for the terminal: give -o FILE.pdf");

    std::string path;
    if (inv.operands.empty()) {
        LedgerFolder folder(FolderOption(inv), &io.err);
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
    if (title.empty() || title == "-" ||
        !std::all_of(title.begin(), title.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        title = "airledger";
    const PdfResult pdf = RenderPdf(layout, sheet.size, *font, title);
    if (pdf.missingGlyphs > 0)
        io.err << "airledger: warning: " << pdf.missingGlyphs << " character(s) have no glyph in " << *font << "\n";
    WriteOutput(inv, io, pdf.bytes);
    return ExitOk;
}

int RunPrints(const Invocation& inv, LedgerIo& io) {
    if (inv.Has("output")) throw UsageError("prints writes its PDFs into prints/ of the folder; no -o");
    const PrintsOptions options{ChosenSheet(inv, io), io.today(), nullptr};
    const PrintsResult result = ConvertNewPrintouts(FolderOption(inv), options);
    for (const std::string& w : result.warnings) io.err << "airledger: warning: " << w << "\n";
    for (const std::string& path : result.made) io.out << path << "\n";
    return ExitOk;
}

int RunPrint(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() > 1) throw UsageError("print takes one PDF");
    if (inv.Has("output")) throw UsageError("print sends to a printer; no -o");
    std::string path;
    if (inv.operands.empty()) {
        const std::string dir = FolderOption(inv);
        const std::vector<std::string> pdfs = PrintedPdfs(dir);
        if (pdfs.empty())
            throw LedgerError("no PDF in " +
                              (dir == "." ? std::string(PrintsFolderName) : dir + "/" + PrintsFolderName) +
                              " yet: print with F2 in airbook, then run airledger prints");
        path = pdfs.back();
    } else {
        path = inv.operands.front();
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw LedgerError("cannot read " + path + ": " + std::strerror(errno));
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    if (!S_ISREG(st.st_mode) || !in.read(head, sizeof head) || !LooksLikePdf(std::string_view(head, sizeof head)))
        throw LedgerError(path + " is not a PDF");
    in.seekg(0);
    auto pieces = [&](std::string& out) {
        char buffer[65536];
        in.read(buffer, sizeof buffer);
        out.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (in.bad()) throw LedgerError("cannot read " + path);
        return !in.eof();
    };
    std::optional<std::string> printer;
    if (inv.Has("printer")) {
        printer = inv.Option("printer");
        if (printer->empty()) throw UsageError("--printer needs a name");
    }
    const std::string title = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const QueuedJob job = SendToPrinter(path, pieces, printer, title);
    io.out << "Sent " << path << " to " << job.printer << " (job " << job.printer << "-" << job.job << ").\n";
    return ExitOk;
}

}  // namespace air::ledger
