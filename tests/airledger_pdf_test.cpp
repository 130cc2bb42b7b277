// The PDF end to end: the streams airbook and airtitle print, rendered by
// `airledger pdf` and read back with pdftotext from poppler-utils (which
// ./test installs; without it these tests fail, they never pass by
// skipping): one page per sheet, every printed row's text in order, and no
// character outside the margins. Also the sheet geometry and the font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "airledger/cli/command_line.h"
#include "airledger/out/escp_layout.h"
#include "airledger/out/pdf_render.h"
#include "cp437.h"
#include "support/airledger_fixtures.h"
#include "support/pdf_text.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::PrintedRows;
using test::ReadText;
using test::RunProgram;
using test::Split;
using test::Squeezed;

struct Rendered {
    test::TempDir dir;
    int status = -1;
    std::string err;
    int toText = -1;
    std::vector<std::string> pages;  // pdftotext -layout, page by page
    std::string boxes;               // pdftotext -bbox
};

// airledger pdf over LPT1 of a folder, then pdftotext over the result.
void Render(Rendered& r, const std::string& stream, const std::string& paper) {
    r.dir.Write("LPT1", stream);
    std::ostringstream out, err;
    LedgerIo io{out, err, [] { return Date{1988, 7, 22}; }, false};
    r.status = RunLedger({"pdf", "--dir", r.dir.Path(), "--paper", paper, "-o", r.dir.File("LPT1.pdf")}, io);
    r.err = err.str();
    r.toText = RunProgram({"pdftotext", "-layout", r.dir.File("LPT1.pdf"), r.dir.File("LPT1.txt")});
    ASSERT_EQ(r.toText, 0) << "pdftotext (Debian package poppler-utils) is missing or failed; ./test installs it";
    r.pages = Split(ReadText(r.dir.File("LPT1.txt")), '\f');
    if (!r.pages.empty() && Squeezed(r.pages.back()).empty()) r.pages.pop_back();
    ASSERT_EQ(RunProgram({"pdftotext", "-bbox", r.dir.File("LPT1.pdf"), r.dir.File("LPT1.html")}), 0);
    r.boxes = ReadText(r.dir.File("LPT1.html"));
}

TEST(LedgerPdf, EveryPrintedRowOfAirbookAndAirtitleComesBackInOrder) {
    const std::string stream = test::AirbookPrintout() + test::AirtitlePrintout();
    const PrintLayout layout = LayOutStream(stream);
    for (const std::string paper : {"letter", "a4"}) {
        SCOPED_TRACE(paper);
        Rendered r;
        Render(r, stream, paper);
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.pages.size(), 4u);  // HOURS, COST, totals, previous years
        for (int page = 1; page <= 4; ++page) {
            std::vector<std::string> got;
            for (const std::string& line : Split(r.pages[static_cast<std::size_t>(page - 1)], '\n'))
                if (!Squeezed(line).empty()) got.push_back(Squeezed(line));
            EXPECT_EQ(got, PrintedRows(layout, page)) << "page " << page;
        }
    }
}

TEST(LedgerPdf, NothingLiesOutsideTheMargins) {
    const std::string stream = test::AirbookPrintout() + test::AirtitlePrintout();
    for (const Paper paper : {Paper::Letter, Paper::A4}) {
        Rendered r;
        Render(r, stream, paper == Paper::A4 ? "a4" : "letter");
        const PaperSize size = SizeOf(paper);
        const std::regex word(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)")re");
        int words = 0;
        double right = 0;
        for (std::sregex_iterator it(r.boxes.begin(), r.boxes.end(), word), end; it != end; ++it, ++words) {
            const double xMin = std::stod((*it)[1]), yMin = std::stod((*it)[2]);
            const double xMax = std::stod((*it)[3]), yMax = std::stod((*it)[4]);
            EXPECT_GE(xMin, 18 - 0.5);
            EXPECT_GE(yMin, 18 - 6);  // the ascent of the first row
            EXPECT_LE(xMax, size.width - 18 + 0.5);
            EXPECT_LE(yMax, size.height - 18);
            right = std::max(right, xMax);
        }
        EXPECT_GT(words, 400);
        // The widest line, the rule of 79 characters before the expenses,
        // reaches 7.9 of the 8 inches of the scaled form.
        const FormPlacement place = PlaceForm(paper);
        EXPECT_NEAR(right, place.left + 7.9 * 72 * place.scale, 1.0);
    }
}

// The form of 80 columns by 66 rows fits each sheet inside 1/4 inch on every
// side, as large as it can be; the HOURS listing's 134 condensed characters
// with it.
// A stream far larger than any printout (a gigabyte of holes before a real
// printout, as a disk image copied over LPT1 leaves it) is refused before it
// is read, whether it is the folder's LPT1 or a file named: the command ends
// at once, with nothing written and no memory taken for it.
TEST(LedgerPdf, AStreamLargerThanAnyPrintoutIsRefusedUnread) {
    test::TempDir d;
    d.Write("LPT1", "");
    ASSERT_EQ(::truncate(d.File("LPT1").c_str(), 1L << 30), 0);
    std::ofstream(d.File("LPT1"), std::ios::binary | std::ios::app) << test::AirtitlePrintout();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pdf", "--dir", d.Path(), "-o", d.File("out.pdf")},
          std::vector<std::string>{"pdf", d.File("LPT1"), "-o", d.File("out.pdf")}}) {
        SCOPED_TRACE(args[1]);
        std::ostringstream out, err;
        LedgerIo io{out, err, [] { return Date{1988, 7, 22}; }, false};
        EXPECT_EQ(RunLedger(args, io), ExitFailed);
        EXPECT_EQ(err.str(), "airledger: " + d.File("LPT1") +
                                 " holds more than 32 MB: that is no printout of airbook or airtitle\n");
        EXPECT_FALSE(d.Exists("out.pdf"));
    }
}

TEST(LedgerPdf, TheFormIsScaledIntoTheSheet) {
    // clang-format off
    struct Case {
        Paper paper;
        double scale, left, top;
    } const cases[] = {
        {Paper::Letter, 756.0 / 792, (612 - 576 * 756.0 / 792) / 2, 18},
        {Paper::A4, (595.2756 - 36) / 576, 18, 18},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FormPlacement p = PlaceForm(c.paper);
        EXPECT_NEAR(p.scale, c.scale, 1e-9);
        EXPECT_NEAR(p.left, c.left, 1e-9);
        EXPECT_NEAR(p.top, c.top, 1e-9);
        const PaperSize size = SizeOf(c.paper);
        const double unit = 72.0 / UnitsPerInch * p.scale;
        EXPECT_LE(p.left + 134 * 7 * unit, size.width - 18 + 1e-9);
        EXPECT_LE(p.left + LineUnits * unit, size.width - 18 + 1e-9);
        EXPECT_LE(p.top + FormRows * 12 * p.scale, size.height - 18 + 1e-9);
    }
}

TEST(LedgerPdf, TheFontHasEveryGlyphOfCodePage437) {
    const std::optional<std::string> font = FindMonospaceFont();
    ASSERT_TRUE(font) << "DejaVu Sans Mono (fonts-dejavu-core) is not installed";
    EXPECT_EQ(MissingCp437Glyphs(*font), "");
}

// The pixels of page 1 of a PDF, grey 0 (black) to 255, as pdftoppm draws it.
struct Raster {
    int width = 0, height = 0;
    std::string pixels;
    int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]); }
};

Raster RasterOf(const std::string& pdf, int dpi) {
    test::TempDir dir;
    dir.Write("page.pdf", pdf);
    Raster r;
    if (RunProgram({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-singlefile",
                    dir.File("page.pdf"), dir.File("page")}) != 0)
        return r;
    const std::string pgm = ReadText(dir.File("page.pgm"));
    std::istringstream in(pgm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> r.width >> r.height >> maxValue;
    in.get();
    if (magic != "P5" || maxValue != 255) return Raster{};
    r.pixels = pgm.substr(static_cast<std::size_t>(in.tellg()));
    return r;
}

// A signature line of underscores prints as one solid black rule, as thick
// as the rules of box-drawing characters, with no gap between its cells.
TEST(LedgerPdf, UnderscoresJoinIntoASolidRule) {
    const PrintLayout layout = LayOutStream("Signed " + std::string(30, '_') + "\r\n\r\n" + std::string(30, '\xC4'));
    const auto font = FindMonospaceFont();
    ASSERT_TRUE(font);
    const int dpi = 300;
    const Raster page = RasterOf(RenderPdf(layout, SizeOf(Paper::Letter), *font, "rule").bytes, dpi);
    ASSERT_GT(page.width, 0) << "pdftoppm (poppler-utils) did not draw the page";
    const FormPlacement place = PlaceForm(Paper::Letter);
    const double pixelsPerUnit = dpi * place.scale / UnitsPerInch;
    const double pixelsPerRow = dpi * place.scale / RowsPerInch;
    auto column = [&](int units) { return static_cast<int>((place.left * dpi / 72) + units * pixelsPerUnit); };
    auto row = [&](int r) { return static_cast<int>(place.top * dpi / 72 + (r - 1) * pixelsPerRow); };
    // How many pixel rows of the printed row are black under every cell
    // between the first and the last (inset by a pixel at both ends).
    auto blackRows = [&](int printedRow, int firstUnit, int lastUnit) {
        int rows = 0;
        // The printed row, and the descent of the glyphs below it.
        for (int y = row(printedRow); y < row(printedRow + 1) + static_cast<int>(pixelsPerRow / 4); ++y) {
            bool black = true;
            for (int x = column(firstUnit) + 1; x < column(lastUnit) - 1 && black; ++x) black = page.At(x, y) < 32;
            rows += black;
        }
        return rows;
    };
    const int underscore = blackRows(1, 7 * 12, 37 * 12);
    const int boxRule = blackRows(3, 0, 30 * 12);
    EXPECT_GT(boxRule, 0);
    EXPECT_GE(underscore, boxRule);
}

}  // namespace
}  // namespace air::ledger
