// The drawing layer of the logbook pages: texts and rules on the pages of a
// PDF. Two drawers give the same pages: PdfPageDrawer writes the PDF itself
// (texts in the characters of the font's WinAnsi encoding) and
// CairoPageDrawer draws through cairo (every text). A page's rules are gathered and stroked
// together when a text follows them or the page ends.
#pragma once

#include <memory>
#include <string>

namespace air::ledger {

class PageDrawer {
public:
    virtual ~PageDrawer() = default;

    // `s` (UTF-8) from x + 2, or ending 2 points before x + cellWidth when
    // `right`, on the baseline y.
    virtual void Text(double x, double y, const std::string& s, double size, bool right = false,
                      double cellWidth = 0) = 0;
    // A heading in its cell: in `size`, or smaller when the text is wider
    // than the cell ("Instructor") rather than into the next heading.
    virtual void Heading(double x, double y, const std::string& s, double size, double cellWidth) = 0;
    void Rule(double x0, double y, double x1, double weight) { Segment(weight, x0, y, x1, y); }
    void Upright(double x, double y0, double y1) { Segment(0.4, x, y0, x, y1); }
    // Ends the page, with every text and rule drawn on it.
    virtual void ShowPage() = 0;
    // Ends the document and gives its bytes; throws std::runtime_error
    // when the drawing failed on the way.
    virtual std::string Finish() = 0;

protected:
    virtual void Segment(double weight, double x0, double y0, double x1, double y1) = 0;
};

// What the PDF writer of airledger's own does not draw (a character
// outside WinAnsi, a glyph far off the page); the pages are then drawn
// with cairo.
struct NotPlainText {};

// Pages `width` by `height` points in the monospace font of `fontFile`,
// with `title` and airledger as creator in the metadata: written by
// airledger (PdfPageDrawer; room is made at once for about `pages` pages)
// or drawn through cairo (CairoPageDrawer).
std::unique_ptr<PageDrawer> OwnPdfPages(double width, double height, const std::string& title,
                                        const std::string& fontFile, int pages = 1);
std::unique_ptr<PageDrawer> CairoPdfPages(double width, double height, const std::string& title,
                                          const std::string& fontFile);

}  // namespace air::ledger
