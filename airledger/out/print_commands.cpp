// The printout commands: pdf, prints and print.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/out/escp_layout.h"
#include "airledger/out/paper_size.h"
#include "airledger/out/pdf_render.h"
#include "airledger/out/print_queue.h"
#include "airledger/out/prints.h"
#include "platform/storage.h"

namespace air::ledger {

namespace {

// A file named on the command line, open through the storage module in the
// folder it lies in (the folder outlives the reader that reads from it).
struct NamedFile {
    // Members are destroyed in reverse order, so the reader goes before its folder; keep this one
    // first. Held by pointer, the folder also stays at one address when a NamedFile is moved.
    std::unique_ptr<storage::Folder> folder;
    storage::Reader reader;
};

// Opens `path` for reading; a printer device or a pipe is never opened, so
// that no bytes are taken from the printer program that reads it.
NamedFile OpenNamed(const std::string& path) {
    NamedFile f;
    const std::size_t slash = path.find_last_of('/');
    // "LPT1" gives ".", "/LPT1" gives "/" and "out/LPT1" gives "out"; without the middle case a
    // file in the root would get an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    f.folder = std::make_unique<storage::Folder>(folder);
    bool missing = false;
    storage::Error e = f.folder->Open();
    if (!e) e = f.folder->OpenRead(slash == std::string::npos ? path : path.substr(slash + 1), f.reader, missing);
    // A missing file comes back as a flag and not as an error, so it is given a code here for the
    // last throw to put into words.
    if (!e && missing) e.code = ENOENT;
    if (e.code == storage::NotAFile) throw LedgerError(path + " is not a file (a printer device or a pipe?)");
    if (e) throw LedgerError("cannot read " + path + ": " + std::strerror(e.code));
    return f;
}

// A printer stream to lay out: standard input ("-") or a file, never more
// than a printout can hold (MaxStreamBytes). A bigger file (a sparse LPT1
// of a gigabyte) is refused before it is read, rather than laid out in
// memory.
std::string ReadStream(const std::string& path) {
    auto tooBig = [&] {
        return LedgerError(path + " holds more than " + std::to_string(MaxStreamBytes >> 20) +
                           " MB: that is no printout of airbook or airtitle");
    };
    std::string bytes;
    if (path == "-") {
        char buffer[65536];
        // The last, short block makes read fail yet still counts its bytes, hence the second test:
        // 70000 bytes arrive as 65536, then 4464, then none, which ends the loop. The limit is
        // tested after each block, so endless input is stopped at most one buffer past it.
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            bytes.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
            if (bytes.size() > MaxStreamBytes) throw tooBig();
        }
        return bytes;
    }
    const NamedFile f = OpenNamed(path);
    // A file of exactly MaxStreamBytes still passes, and the read below is capped at the same
    // figure.
    if (f.reader.Size() > MaxStreamBytes) throw tooBig();
    if (const storage::Error e = f.reader.Read(0, MaxStreamBytes, bytes))
        throw LedgerError("cannot read " + path + ": " + std::strerror(e.code));
    return bytes;
}

// The paper of --paper, else the system's.
Sheet ChosenSheet(const Invocation& inv, LedgerIo& io) {
    // An unknown name given to --paper stops the command, while an unknown system setting only
    // warns and goes on with letter.
    if (inv.Has("paper")) {
        if (auto sheet = PaperNamed(inv.Option("paper"))) return *sheet;
        throw UsageError("--paper: no paper is named \"" + inv.Option("paper") + "\" (letter, a4, legal, a5, ...)");
    }
    const SystemSheet system = SystemPaper();
    if (!system.warning.empty()) io.err << "airledger: warning: " << system.warning << "\n";
    return system.sheet;
}

}  // namespace

// Turns one stream into a PDF: the bytes are read whole, laid out, then rendered in memory, and
// WriteOutput comes last, so an error on the way leaves the output unwritten. Skipped bytes,
// wrapped lines and missing glyphs only warn on io.err.
int RunPdf(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() > 1) throw UsageError("pdf takes one stream");
    const Sheet sheet = ChosenSheet(inv, io);
    const std::string output = inv.Option("output");
    if ((output.empty() || output == "-") && io.outIsTerminal)
        throw UsageError("a PDF is not for the terminal: give -o FILE.pdf");

    std::string path;
    if (inv.operands.empty()) {
        // The folder is needed only to find LPT1's path and is closed again at the end of this
        // block, before the stream is opened.
        LedgerFolder folder(FolderOption(inv), &io.err);
        path = folder.Dir().PathFor("LPT1");
    } else {
        path = inv.operands.front();
    }
    const PrintLayout layout = LayOutStream(ReadStream(path));
    // RenderPdf would make one blank page out of an empty layout, so the empty stream has to be
    // refused here.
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
    // "out/LPT1" is titled "LPT1", while standard input's "-" falls back to "airledger". Bytes
    // from 0x80 up fail the test whether char is signed (below 0x20) or unsigned (above 0x7F).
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
    const PrintsOptions options{ChosenSheet(inv, io), io.today(), nullptr};
    const PrintsResult result = ConvertNewPrintouts(FolderOption(inv), options);
    // Warnings go to io.err and io.out carries just the paths made, one to a line, so the list can
    // be piped on.
    for (const std::string& w : result.warnings) io.err << "airledger: warning: " << w << "\n";
    for (const std::string& path : result.made) io.out << path << "\n";
    return ExitOk;
}

// Sends one PDF to the print queue: the operand, or else the last one PrintedPdfs lists. The file
// is opened once, and both the check of its head and the sending read through that same reader.
int RunPrint(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() > 1) throw UsageError("print takes one PDF");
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
    const NamedFile pdf = OpenNamed(path);
    std::string head;
    // Five bytes are just enough for the "%PDF-" that LooksLikePdf wants; a shorter file fails the
    // test as well.
    if (pdf.reader.Read(0, 5, head) || !LooksLikePdf(head)) throw LedgerError(path + " is not a PDF");
    std::uint64_t at = 0;
    // SendToPrinter calls this until it returns false. With full reads, 150000 bytes go out as
    // 65536, 65536 and 18928, and the empty fourth read ends the document. A throw from here makes
    // SendToPrinter cancel the job. The offset lives outside the lambda and is never reset, so the
    // pieces can be drawn only once.
    auto pieces = [&](std::string& out) {
        if (const storage::Error e = pdf.reader.Read(at, 1u << 16, out))
            throw LedgerError("cannot read " + path + ": " + std::strerror(e.code));
        at += out.size();
        return !out.empty();
    };
    // Left unset, it lets CUPS pick the default destination; an empty name is refused so that it
    // cannot pass for a printer.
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
