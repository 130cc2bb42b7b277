// The pages drawn through cairo: texts that follow one another in the same
// size go out as one glyph run, rules that follow one another in the same
// weight as one path; texts and rules keep their order, and every glyph
// stands exactly where a text drawn on its own would have put it, with its
// characters beside it, so the PDF reads back as if each text had been
// shown by itself. It draws any text, the ones PdfPageDrawer leaves.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "airledger/out/page_drawer.h"
#include "airledger/out/pdf_document.h"

namespace air::ledger {

using FontFace = std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)>;
// The face of a font file, as the printouts' PDF opens it: the font is not
// looked up by name at drawing time.
FontFace FaceOfFile(const std::string& fontFile);

class CairoPageDrawer final : public PageDrawer {
public:
    CairoPageDrawer(double width, double height, const std::string& title, const std::string& fontFile);

    void Text(double x, double y, const std::string& s, double size, bool right = false, double cellWidth = 0) override;
    void Heading(double x, double y, const std::string& s, double size, double cellWidth) override;
    void ShowPage() override;
    std::string Finish() override;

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
    void Segment(double weight, double x0, double y0, double x1, double y1) override;
    void FlushRules();
    void FlushText();

    PdfDocument document_;
    FontFace face_;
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

// The code point at s[i] and its length in bytes; 0 bytes when the bytes
// there are not UTF-8 (overlong forms, surrogates and values past Unicode
// included).
char32_t DecodeUtf8(const std::string& s, std::size_t i, int& length);

// A point as cairo keeps the current point, in 24.8 fixed point rounded to
// nearest (ties to even): a text shown at (x, y) starts there.
double FixedPoint(double v);

}  // namespace air::ledger
