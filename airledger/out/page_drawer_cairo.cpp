// Gathering the texts and rules of a logbook page for cairo. A PDF page
// costs time for each drawing operation on it (it is analysed operation by
// operation when it is shown) and for each text laid out through the font,
// so texts are gathered into glyph runs and laid out from a table of the
// glyphs already met: the face is monospaced and draws each character with
// one glyph, so a text's glyphs are its characters' glyphs one advance
// apart, the very positions cairo's own layout gives.
#include "airledger/out/page_drawer_cairo.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>

namespace air::ledger {

// Scaling by 256 makes the nearest integer a count of 1/256 points: 10.3 * 256 is 2636.8, which
// rounds to 2637 and gives 10.30078125.
double FixedPoint(double v) { return std::nearbyint(v * 256.0) / 256.0; }

// The pattern names the file itself and its first face (index 0). It can be destroyed here because
// cairo keeps its own hold on what it needs, while the returned pointer owns the face.
FontFace FaceOfFile(const std::string& fontFile) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(fontFile.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    FontFace face(cairo_ft_font_face_create_for_pattern(pattern), &cairo_font_face_destroy);
    FcPatternDestroy(pattern);
    return face;
}

char32_t DecodeUtf8(const std::string& s, std::size_t i, int& length) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = b;
    if (b < 0x80) {
        length = 1;
        return c;
    }
    // Lead bytes 0xC0 and 0xC1 are refused because they could only begin overlong forms. A
    // two-byte example: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (b >= 0xC2 && b < 0xE0) {
        extra = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
        extra = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
        extra = 3;
        c = b & 0x07;
    } else {
        length = 0;
        return 0;
    }
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of the string
    // is refused before any byte is read past it.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        length = 0;
        return 0;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        c = (c << 6) | (n & 0x3F);
    }
    // Smallest code point that needs each number of extra bytes. 0xE0 0x80 0x80 decodes to 0,
    // below 0x800, and so is refused as overlong.
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
        length = 0;
        return 0;
    }
    length = extra + 1;
    return c;
}

// The context comes from document_, so document_ has to be declared, and thus initialised, before
// cr_.
CairoPageDrawer::CairoPageDrawer(double width, double height, const std::string& title, const std::string& fontFile)
    : document_(width, height, title), face_(FaceOfFile(fontFile)), cr_(document_.Cairo()) {
    cairo_set_font_face(cr_, face_.get());
}

CairoPageDrawer::Size& CairoPageDrawer::SizeTable(double size) {
    for (Size& s : sizes_)
        if (s.size == size) return s;
    // Growing the vector can move the tables, so a returned reference holds only until the next
    // new size is added.
    sizes_.push_back({size, {}});
    return sizes_.back();
}

// Measures with the font size now set on cr_, which must be the table's own size; Text sets it
// before calling Gather. Failures are stored too, with single false, so a character is tried once
// per size.
const CairoPageDrawer::Glyph& CairoPageDrawer::GlyphOf(Size& table, char32_t c, std::string_view utf8) {
    const auto found = table.glyphs.find(c);
    if (found != table.glyphs.end()) return found->second;
    Glyph g;
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(font, glyphs, 1, &te);
        g = {glyphs[0].index, te.x_advance,
             te.y_advance == 0 && cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS};
    }
    cairo_glyph_free(glyphs);
    // An unordered_map keeps its elements in place when it rehashes, so the pointers gathered in
    // shaped_ survive later insertions.
    return table.glyphs.emplace(c, g).first->second;
}

// Works in two passes, since a right-aligned text needs its whole width before its first glyph can
// be placed. A false return comes before anything is added to the run.
bool CairoPageDrawer::Gather(const std::string& s, double size, bool right, double x, double y, double cellWidth) {
    Size& table = SizeTable(size);
    shaped_.clear();
    bytes_.clear();
    double width = 0;
    for (std::size_t i = 0; i < s.size();) {
        int length = 0;
        const char32_t c = DecodeUtf8(s, i, length);
        if (length == 0) return false;
        const Glyph& g = GlyphOf(table, c, std::string_view(s).substr(i, static_cast<std::size_t>(length)));
        if (!g.single) return false;
        shaped_.push_back(&g);
        bytes_.push_back(length);
        width += g.advance;
        i += static_cast<std::size_t>(length);
    }
    // Only the start is rounded; later glyphs add plain advances to it. With x 100, cellWidth 40
    // and three advances of 4.8, the start is 140 - 2 - 14.4 = 123.6, rounded to 123.6015625.
    double px = FixedPoint(right ? x + cellWidth - 2 - width : x + 2);
    const double py = FixedPoint(y);
    for (std::size_t k = 0; k < shaped_.size(); ++k) {
        glyphs_.push_back({shaped_[k]->index, px, py});
        // Each cluster ties one character's bytes to one glyph, so the clusters' byte counts must
        // add up to the length of text_.
        clusters_.push_back({bytes_[k], 1});
        px += shaped_[k]->advance;
    }
    text_ += s;
    return true;
}

// A text the table cannot lay out (a character drawn with several glyphs or
// none, bytes that are not UTF-8) is laid out by cairo, as a text shown on
// its own would be.
void CairoPageDrawer::GatherAsCairo(const std::string& s, bool right, double x, double y, double cellWidth) {
    double at = x + 2;
    if (right) {
        cairo_text_extents_t te;
        cairo_text_extents(cr_, s.c_str(), &te);
        at = x + cellWidth - 2 - te.x_advance;
    }
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr_), FixedPoint(at), FixedPoint(y), s.data(),
                                         static_cast<int>(s.size()), &glyphs, &glyphCount, &clusters, &clusterCount,
                                         &flags) == CAIRO_STATUS_SUCCESS) {
        // These glyphs already carry page positions, because the starting point was passed to
        // cairo, and can join the run unchanged.
        glyphs_.insert(glyphs_.end(), glyphs, glyphs + glyphCount);
        clusters_.insert(clusters_.end(), clusters, clusters + clusterCount);
        text_ += s;
    } else {
        // Shown as it is, so that cairo reports what is wrong with it.
        FlushText();
        cairo_move_to(cr_, at, y);
        cairo_show_text(cr_, s.c_str());
        // Drops the current point that cairo_show_text leaves. No waiting rule is lost with the
        // path, as Text has stroked them already.
        cairo_new_path(cr_);
    }
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
}

void CairoPageDrawer::Text(double x, double y, const std::string& s, double size, bool right, double cellWidth) {
    if (s.empty()) return;
    // Must run before size_ is overwritten, because FlushText draws the waiting run in size_. An
    // empty text has returned by now and so never splits a run.
    if (!glyphs_.empty() && size != size_) FlushText();
    FlushRules();
    size_ = size;
    cairo_set_font_size(cr_, size);
    const std::size_t glyphsBefore = glyphs_.size(), clustersBefore = clusters_.size();
    if (Gather(s, size, right, x, y, cellWidth)) return;
    glyphs_.resize(glyphsBefore);
    clusters_.resize(clustersBefore);
    GatherAsCairo(s, right, x, y, cellWidth);
}

void CairoPageDrawer::Heading(double x, double y, const std::string& s, double size, double cellWidth) {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, s.c_str(), &te);
    // Text starts 2 points into the cell, and one more is kept free at the right. In size 7, a
    // heading 40 wide in a cell of 33 has room 30 and is drawn in 7 * 30 / 40 = 5.25.
    const double room = cellWidth - 3;
    Text(x, y, s, te.x_advance > room && te.x_advance > 0 ? size * room / te.x_advance : size);
}

void CairoPageDrawer::Segment(double weight, double x0, double y0, double x1, double y1) {
    // Text flushes the rules and this flushes the texts, so glyphs and rules never wait together
    // and the drawing order is kept.
    FlushText();
    // A stroke has a single line width, so rules of 0.4, 0.4 and 0.8 take two strokes, the first
    // made when the 0.8 arrives.
    if (segments_ > 0 && weight != weight_) FlushRules();
    weight_ = weight;
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    ++segments_;
}

void CairoPageDrawer::FlushRules() {
    if (segments_ == 0) return;
    cairo_set_line_width(cr_, weight_);
    // Stroking also clears cairo's path, which keeps segments_ at 0 in step with it.
    cairo_stroke(cr_);
    segments_ = 0;
}

void CairoPageDrawer::FlushText() {
    if (glyphs_.empty()) return;
    // Heading may have set another size on cr_ to measure with, so the run's own size is put back
    // before drawing.
    cairo_set_font_size(cr_, size_);
    cairo_show_text_glyphs(cr_, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t{});
    glyphs_.clear();
    clusters_.clear();
    text_.clear();
}

void CairoPageDrawer::ShowPage() {
    FlushText();
    FlushRules();
    cairo_show_page(cr_);
}

std::string CairoPageDrawer::Finish() {
    FlushText();
    FlushRules();
    return document_.Finish();
}

std::unique_ptr<PageDrawer> CairoPdfPages(double width, double height, const std::string& title,
                                          const std::string& fontFile) {
    return std::make_unique<CairoPageDrawer>(width, height, title, fontFile);
}

}  // namespace air::ledger
