// The drawing layer of the logbook pages: texts and rules on a cairo PDF
// page, gathered so that a page takes few drawing operations. Texts that
// follow one another in the same size go out as one glyph run, rules that
// follow one another in the same weight as one path; texts and rules keep
// their order, and every glyph stands exactly where a text drawn on its own
// would have put it, with its characters beside it, so the PDF is written
// and reads back as if each text had been shown by itself.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace air::ledger {

class PageDrawer {
public:
    explicit PageDrawer(cairo_t* cr) : cr_(cr) {}
    PageDrawer(const PageDrawer&) = delete;
    PageDrawer& operator=(const PageDrawer&) = delete;

    // `s` (UTF-8) from x + 2, or ending 2 points before x + cellWidth when
    // `right`, on the baseline y.
    void Text(double x, double y, const std::string& s, double size, bool right = false, double cellWidth = 0);
    // A heading in its cell: in `size`, or smaller when the text is wider
    // than the cell ("Instructor") rather than into the next heading.
    void Heading(double x, double y, const std::string& s, double size, double cellWidth);
    void Rule(double x0, double y, double x1, double weight) { Segment(weight, x0, y, x1, y); }
    void Upright(double x, double y0, double y1) { Segment(0.4, x, y0, x, y1); }
    // Draws what is gathered and ends the page.
    void ShowPage();

private:
    struct Glyph {
        unsigned long index = 0;
        double advance = 0;
        bool single = false;  // the character is drawn with one glyph
    };
    // The glyph of each character met so far, in one size.
    struct Size {
        double size = 0;
        std::unordered_map<char32_t, Glyph> glyphs;
    };

    const Glyph& GlyphOf(Size& table, char32_t c, std::string_view utf8);
    Size& SizeTable(double size);
    bool Gather(const std::string& s, double size, bool right, double x, double y, double cellWidth);
    void GatherAsCairo(const std::string& s, bool right, double x, double y, double cellWidth);
    void Segment(double weight, double x0, double y0, double x1, double y1);
    void FlushRules();
    void FlushText();

    cairo_t* cr_;
    double size_ = 0;  // of the texts gathered
    std::vector<cairo_glyph_t> glyphs_;
    std::vector<cairo_text_cluster_t> clusters_;
    std::string text_;
    double weight_ = 0;  // of the rules in the current path
    int segments_ = 0;
    std::vector<Size> sizes_;
    std::vector<const Glyph*> shaped_;  // scratch: the glyphs of one text
    std::vector<int> bytes_;            // scratch: the UTF-8 length of each of its characters
};

}  // namespace air::ledger
