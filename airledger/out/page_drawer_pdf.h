// The pages written as PDF by airledger itself, a content stream a page,
// in the operators, numbers and order cairo's PDF surface writes for the
// same drawing (the text positioned glyph by glyph as it positions it), so
// that the file reads and renders as the one cairo makes. The font, its
// subset of the glyphs the pages use, and the document's metadata are
// still made by cairo: a one-page cairo document showing those glyphs in
// the order the pages first used them gives the very font objects a cairo
// document of all the pages has, and they are copied from it.
//
// Texts of the characters of the font's WinAnsi encoding (printable ASCII,
// Latin-1's letters and signs, the typographic signs), each drawn with one
// glyph of its own, not far off the page: any other text throws
// NotPlainText, and the pages are then drawn with CairoPageDrawer.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "airledger/out/page_drawer.h"
#include "airledger/out/page_drawer_cairo.h"
#include "airledger/out/page_drawer_deflate.h"
#include "airledger/out/pdf_document.h"

namespace air::ledger {

class PdfPageDrawer final : public PageDrawer {
public:
    PdfPageDrawer(double width, double height, const std::string& title, const std::string& fontFile, int pages);
    ~PdfPageDrawer() override;
    PdfPageDrawer(const PdfPageDrawer&) = delete;
    PdfPageDrawer& operator=(const PdfPageDrawer&) = delete;

    void Text(double x, double y, const std::string& s, double size, bool right = false, double cellWidth = 0) override;
    void Heading(double x, double y, const std::string& s, double size, double cellWidth) override;
    void ShowPage() override;
    std::string Finish() override;

private:
    // A character's glyph: its advance in user space at one size (for the
    // layout) and in text space (the font at size 1, for the positions).
    struct Glyph {
        unsigned long index = 0;
        double advance = 0;
        double textAdvance = 0;
    };
    // The glyphs met so far in one size, by WinAnsi code.
    struct Size {
        double size = 0;
        std::array<Glyph, 256> glyphs{};
        std::array<bool, 256> known{};
    };
    struct Buffered {
        double x = 0;  // in text space
        unsigned char code = 0;
        double advance = 0;
    };
    struct Segment4 {
        double x0, y0, x1, y1;
    };

    const Glyph& GlyphOf(Size& table, unsigned char code, std::string_view utf8);
    Size& SizeTable(double size);
    void Segment(double weight, double x0, double y0, double x1, double y1) override;
    void BeginPage();
    void StrokeRules();
    void SelectColour(bool stroke);
    // `codes`: the WinAnsi codes of the glyphs.
    void ShowGlyphs(double size, double x, double y, const std::string& codes, const std::vector<const Glyph*>& glyphs);
    void SetTextMatrix(double size, double x, double y);
    void SetTextPosition(double x, double y);
    void AddGlyph(unsigned char code, double advance, double x);
    void FlushGlyphs();
    int NewObject();
    void BeginObject(int number);
    // The objects of a page drawn: numbers of its page, resources, content
    // stream and the stream's length.
    struct PageObjects {
        int number, page, resources, content, length;
        bool colour, text;  // whether the page sets a colour, shows a text
    };
    void WritePage(const PageObjects& p, const std::string& deflated);

    double width_, height_;
    PdfDocument fontDocument_;  // gives the metrics, at the end the font and the metadata
    FontFace face_;
    cairo_t* cr_;
    cairo_scaled_font_t* unitFont_ = nullptr;  // the face at size 1, unhinted
    std::vector<Size> sizes_;
    std::unordered_map<std::string, double> headingSizes_;  // by text, size and cell width
    std::string headingKey_;                                // scratch
    std::array<bool, 256> used_{};
    std::string usedOrder_;                  // the codes, in the order first drawn
    std::array<std::string, 256> utf8Of_{};  // the character of each code
    std::unordered_map<unsigned long, unsigned char> charOfGlyph_;
    std::vector<const Glyph*> shaped_;  // scratch: the glyphs of a text
    std::string codes_;                 // scratch: their codes

    // The page being written.
    std::string page_;
    bool pageOpen_ = false;
    enum class Colour { None, Fill, Stroke } colour_ = Colour::None;
    bool alphaSet_ = false, lineStyleSet_ = false;
    double lineWidth_ = 0;
    bool inText_ = false, newTextObject_ = false;
    double textSize_ = 0, textX0_ = 0, textY0_ = 0;  // the text matrix
    double inverseXX_ = 0, inverseX0_ = 0, inverseYY_ = 0, inverseY0_ = 0;
    double curX_ = 0, curY_ = 0, bufferX_ = 0;
    std::vector<Buffered> buffered_;
    bool pageText_ = false;  // the page shows a text
    double ruleWeight_ = 0;
    std::vector<Segment4> rules_;

    // The file.
    BackgroundDeflate deflate_;
    std::deque<PageObjects> waiting_;  // pages drawn, their stream not yet deflated
    std::string out_;
    std::vector<std::size_t> offsets_;  // by object number
    std::vector<int> pageObjects_;
    int fontObject_ = 0;
    int pageNumber_ = 0, pageObject_ = 0, resourcesObject_ = 0, contentObject_ = 0, lengthObject_ = 0;
};

}  // namespace air::ledger
