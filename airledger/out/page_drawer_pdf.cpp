// Writing the logbook pages' PDF: the page content streams, the objects
// of the file, and the font objects and metadata copied from cairo's
// document of the glyphs used.
#include "airledger/out/page_drawer_pdf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <regex>
#include <stdexcept>

#include "airledger/out/page_drawer_deflate.h"
#include "airledger/out/page_drawer_stream.h"

namespace air::ledger {

namespace {

// Glyphs are held back and written a run at a time, at most this many.
constexpr std::size_t GlyphRun = 200;
// Closer than this (in text space) a glyph stands where the one before
// leaves off.
constexpr double PositionTolerance = 0.001;
// Further than this a glyph starts a new line of text (Td) rather than
// being moved along the line.
constexpr double MoveAlong = 10;
constexpr double MiterLimit = 10;

void AppendInt(std::string& out, long long n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// A character's code in a string of the font: printable ASCII as itself
// (the string's own delimiters and escape escaped), the rest in octal.
void AppendCode(WrappedWriter& w, unsigned char code) {
    if (code == '(' || code == ')' || code == '\\') {
        const char escaped[2] = {'\\', static_cast<char>(code)};
        w.Write(escaped, 2);
    } else if (code >= 0x20 && code <= 0x7E) {
        w.Write(static_cast<char>(code));
    } else {
        const char octal[4] = {'\\', static_cast<char>('0' + (code >> 6)), static_cast<char>('0' + ((code >> 3) & 7)),
                               static_cast<char>('0' + (code & 7))};
        w.Write(octal, 4);
    }
}

// The code of a character in the font's WinAnsi encoding, 0 for one it
// does not have: printable ASCII, Latin-1's letters and signs, and the
// typographic signs WinAnsi keeps at 0x80-0x9F. The no-break space and the
// soft hyphen, which WinAnsi also gives the space's and the hyphen's
// glyph, are drawn with glyphs of their own.
unsigned char WinAnsiCode(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF && c != 0xAD)) return static_cast<unsigned char>(c);
    static constexpr char32_t Signs[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (c != 0 && Signs[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// Halfway cases towards positive infinity.
long long RoundHalfUp(double d) { return static_cast<long long>(std::floor(d + 0.5)); }

// One object of a PDF file cairo wrote: its number and its bytes from
// "N 0 obj" to the end of "endobj\n".
struct FileObject {
    int number = 0;
    std::string bytes;
};

// The objects of a file in the order written, found through its
// cross-reference table.
std::vector<FileObject> ObjectsOf(const std::string& pdf) {
    const std::size_t xref = pdf.rfind("\nxref\n");
    if (xref == std::string::npos) throw std::runtime_error("cairo's font document has no cross-reference table");
    std::vector<std::pair<std::size_t, int>> at;
    std::size_t p = xref + 6;
    const std::size_t firstLine = pdf.find('\n', p);  // "0 count"
    const std::size_t blank = pdf.find(' ', p);
    const int count = std::stoi(pdf.substr(blank + 1, firstLine - blank - 1));
    p = firstLine + 1;
    for (int n = 0; n < count; ++n, p += 20)
        if (pdf[p + 17] == 'n') at.push_back({std::stoul(pdf.substr(p, 10)), n});
    std::sort(at.begin(), at.end());
    std::vector<FileObject> objects;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::size_t end = pdf.find("endobj\n", at[i].first);
        if (end == std::string::npos) throw std::runtime_error("cairo's font document is cut short");
        objects.push_back({at[i].second, pdf.substr(at[i].first, end + 7 - at[i].first)});
    }
    return objects;
}

// The number of the object `key` refers to in `dict` ("/Key N 0 R").
int Reference(const std::string& dict, const std::string& key) {
    const std::size_t at = dict.find(key + " ");
    if (at == std::string::npos) throw std::runtime_error("cairo's font document has no " + key);
    return std::stoi(dict.substr(at + key.size() + 1));
}

}  // namespace

PdfPageDrawer::PdfPageDrawer(double width, double height, const std::string& title, const std::string& fontFile,
                             int pages)
    : width_(width), height_(height), fontDocument_(width, height, title), face_(FaceOfFile(fontFile)),
      cr_(fontDocument_.Cairo()) {
    cairo_set_font_face(cr_, face_.get());
    // The face as its glyphs are measured for the font's subset: at size 1,
    // unhinted, in unhinted metrics.
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    unitFont_ = cairo_scaled_font_create(face_.get(), &identity, &identity, options);
    cairo_font_options_destroy(options);
    // Room for the file at once rather than copies of it as it grows: a page
    // takes about 2.5 KB, and what is not written is never touched.
    constexpr std::size_t RoomPerPage = 4096, RoomForFont = 64 * 1024;
    out_.reserve(static_cast<std::size_t>(std::max(pages, 1)) * RoomPerPage + RoomForFont);
    out_ = "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    offsets_.assign(2, 0);  // 0, and 1 for the page tree
}

PdfPageDrawer::~PdfPageDrawer() {
    if (unitFont_) cairo_scaled_font_destroy(unitFont_);
}

PdfPageDrawer::Size& PdfPageDrawer::SizeTable(double size) {
    for (Size& s : sizes_)
        if (s.size == size) return s;
    sizes_.push_back({size, {}, {}});
    return sizes_.back();
}

const PdfPageDrawer::Glyph& PdfPageDrawer::GlyphOf(Size& table, unsigned char code, std::string_view utf8) {
    if (table.known[code]) return table.glyphs[code];
    cairo_set_font_size(cr_, table.size);
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    const bool one = cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                                      &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                     count == 1 && glyphs[0].index != 0;
    Glyph g;
    if (one) {
        g.index = glyphs[0].index;
        cairo_text_extents_t te, unit;
        cairo_scaled_font_glyph_extents(font, glyphs, 1, &te);
        cairo_scaled_font_glyph_extents(unitFont_, glyphs, 1, &unit);
        g.advance = te.x_advance;
        g.textAdvance = unit.x_advance;
        if (te.y_advance != 0 || unit.y_advance != 0 || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS ||
            cairo_scaled_font_status(unitFont_) != CAIRO_STATUS_SUCCESS)
            g.index = 0;
    }
    cairo_glyph_free(glyphs);
    // A glyph shared by two characters would need the characters written
    // beside it: left to cairo.
    if (g.index != 0) {
        const auto shared = charOfGlyph_.find(g.index);
        if (shared != charOfGlyph_.end() && shared->second != code) g.index = 0;
    }
    if (g.index == 0) throw NotPlainText{};
    charOfGlyph_.emplace(g.index, code);
    utf8Of_[code] = std::string(utf8);
    table.known[code] = true;
    table.glyphs[code] = g;
    return table.glyphs[code];
}

void PdfPageDrawer::Text(double x, double y, const std::string& s, double size, bool right, double cellWidth) {
    if (s.empty()) return;
    Size& table = SizeTable(size);
    shaped_.clear();
    codes_.clear();
    double width = 0;
    for (std::size_t i = 0; i < s.size();) {
        int length = 0;
        const char32_t c = DecodeUtf8(s, i, length);
        const unsigned char code = length == 0 ? 0 : WinAnsiCode(c);
        if (code == 0) throw NotPlainText{};
        const Glyph& g = GlyphOf(table, code, std::string_view(s).substr(i, static_cast<std::size_t>(length)));
        shaped_.push_back(&g);
        codes_ += static_cast<char>(code);
        width += g.advance;
        i += static_cast<std::size_t>(length);
    }
    const double px = FixedPoint(right ? x + cellWidth - 2 - width : x + 2);
    const double py = FixedPoint(y);
    // A glyph further off the page than ten times the size could be left
    // out of it: left to cairo.
    const double margin = 10 * size;
    if (!(px >= -margin && px + width <= width_ + margin && py >= -margin && py <= height_ + margin))
        throw NotPlainText{};
    if (!pageOpen_) BeginPage();
    StrokeRules();
    ShowGlyphs(size, px, py, codes_, shaped_);
}

void PdfPageDrawer::Heading(double x, double y, const std::string& s, double size, double cellWidth) {
    // The same headings head every page: each is measured once.
    std::string& key = headingKey_;
    key.assign(s);
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(reinterpret_cast<const char*>(&cellWidth), sizeof cellWidth);
    auto found = headingSizes_.find(key);
    if (found == headingSizes_.end()) {
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t te;
        cairo_text_extents(cr_, s.c_str(), &te);
        const double room = cellWidth - 3;
        found = headingSizes_.emplace(key, te.x_advance > room && te.x_advance > 0 ? size * room / te.x_advance : size)
                    .first;
    }
    Text(x, y, s, found->second);
}

void PdfPageDrawer::Segment(double weight, double x0, double y0, double x1, double y1) {
    if (!rules_.empty() && weight != ruleWeight_) StrokeRules();
    ruleWeight_ = weight;
    rules_.push_back({FixedPoint(x0), FixedPoint(y0), FixedPoint(x1), FixedPoint(y1)});
}

int PdfPageDrawer::NewObject() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size()) - 1;
}

void PdfPageDrawer::BeginObject(int number) {
    offsets_[static_cast<std::size_t>(number)] = out_.size();
    AppendInt(out_, number);
    out_ += " 0 obj\n";
}

void PdfPageDrawer::BeginPage() {
    pageOpen_ = true;
    ++pageNumber_;
    pageObject_ = NewObject();
    resourcesObject_ = NewObject();
    contentObject_ = NewObject();
    lengthObject_ = NewObject();
    pageObjects_.push_back(pageObject_);
    page_.clear();
    page_ += "1 0 0 -1 0 ";
    AppendNumber(page_, height_);
    page_ += " cm\nq\n";
    colour_ = Colour::None;
    alphaSet_ = lineStyleSet_ = inText_ = pageText_ = false;
    buffered_.clear();
}

void PdfPageDrawer::SelectColour(bool stroke) {
    const Colour wanted = stroke ? Colour::Stroke : Colour::Fill;
    if (colour_ == wanted) return;
    colour_ = wanted;
    page_ += stroke ? "0 0 0 RG " : "0 0 0 rg ";
    if (!alphaSet_) {
        page_ += "/a0 gs\n";
        alphaSet_ = true;
    }
}

void PdfPageDrawer::StrokeRules() {
    if (rules_.empty()) return;
    if (!pageOpen_) BeginPage();
    if (inText_) {
        FlushGlyphs();
        page_ += "ET\n";
        inText_ = false;
    }
    SelectColour(true);
    if (!lineStyleSet_ || ruleWeight_ != lineWidth_) {
        AppendNumber(page_, ruleWeight_);
        page_ += " w\n";
        lineWidth_ = ruleWeight_;
    }
    if (!lineStyleSet_) {
        // Butt caps, mitred joins, no dashes.
        page_ += "0 J\n0 j\n[] 0.0 d\n";
        AppendNumber(page_, MiterLimit);
        page_ += " M ";
        lineStyleSet_ = true;
    }
    WrappedWriter w(page_);
    std::string part;
    for (const Segment4& r : rules_) {
        part.clear();
        AppendPathNumber(part, r.x0);
        part += ' ';
        AppendPathNumber(part, r.y0);
        part += " m ";
        AppendPathNumber(part, r.x1);
        part += ' ';
        AppendPathNumber(part, r.y1);
        part += " l ";
        w.Write(part);
    }
    page_ += "S\n";
    rules_.clear();
}

void PdfPageDrawer::ShowGlyphs(double size, double x, double y, const std::string& codes,
                               const std::vector<const Glyph*>& glyphs) {
    SelectColour(false);
    pageText_ = true;
    if (!inText_) {
        page_ += "BT\n";
        inText_ = true;
        newTextObject_ = true;
    }
    if (newTextObject_ || textSize_ != size) {
        FlushGlyphs();
        SetTextMatrix(size, x, y);
    }
    double gx = x;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const auto c = static_cast<unsigned char>(codes[k]);
        if (!used_[c]) {
            used_[c] = true;
            usedOrder_ += static_cast<char>(c);
            if (fontObject_ == 0) fontObject_ = NewObject();
        }
        if (newTextObject_) {
            FlushGlyphs();
            page_ += "/f-0-0 1 Tf\n";
            newTextObject_ = false;
        }
        // The glyph's place in text space.
        double tx = gx * inverseXX_ + inverseX0_;
        const double ty = y * inverseYY_ + inverseY0_;
        if (std::fabs(tx - bufferX_) > MoveAlong || std::fabs(ty - curY_) > PositionTolerance) {
            FlushGlyphs();
            SetTextPosition(gx, y);
            tx = 0;
        }
        AddGlyph(c, glyphs[k]->textAdvance, tx);
        gx += glyphs[k]->advance;
    }
}

void PdfPageDrawer::SetTextMatrix(double size, double x, double y) {
    textSize_ = size;
    // Translations too small beside the scale to matter are written as 0.
    const double least = std::fabs(size) * 1e-12;
    if (std::fabs(x) < least) x = 0;
    if (std::fabs(y) < least) y = 0;
    textX0_ = x;
    textY0_ = y;
    AppendNumber(page_, size);
    page_ += " 0 0 ";
    AppendNumber(page_, -size);
    page_ += ' ';
    AppendNumber(page_, x);
    page_ += ' ';
    AppendNumber(page_, y);
    page_ += " Tm\n";
    curX_ = curY_ = bufferX_ = 0;
    inverseXX_ = 1.0 / size;
    inverseX0_ = -x * inverseXX_;
    inverseYY_ = 1.0 / -size;
    inverseY0_ = -y * inverseYY_;
}

void PdfPageDrawer::SetTextPosition(double x, double y) {
    // The move from the line's start, in the text space of that start.
    const double tx = x * inverseXX_ + inverseX0_;
    const double ty = y * inverseYY_ + inverseY0_;
    AppendNumber(page_, tx);
    page_ += ' ';
    AppendNumber(page_, ty);
    page_ += " Td\n";
    textX0_ = x;
    textY0_ = y;
    inverseX0_ = -x * inverseXX_;
    inverseY0_ = -y * inverseYY_;
    curX_ = curY_ = bufferX_ = 0;
}

void PdfPageDrawer::AddGlyph(unsigned char code, double advance, double x) {
    buffered_.push_back({x, code, advance});
    bufferX_ += advance;
    if (buffered_.size() == GlyphRun) FlushGlyphs();
}

void PdfPageDrawer::FlushGlyphs() {
    if (buffered_.empty()) return;
    WrappedWriter w(page_);
    double x = curX_;
    bool advancing = true;
    for (const Buffered& g : buffered_) {
        if (std::fabs(g.x - x) > PositionTolerance) {
            advancing = false;
            break;
        }
        x += g.advance;
    }
    if (advancing) {
        w.Write('(');
        for (const Buffered& g : buffered_) {
            AppendCode(w, g.code);
            curX_ += g.advance;
        }
        w.Write(")Tj\n", 4);
    } else {
        // Each glyph moved to its place, in thousandths of text space;
        // the rounding is carried so that it does not add up.
        w.Write("[(", 2);
        std::string moved;
        for (const Buffered& g : buffered_) {
            if (g.x != curX_) {
                long long delta = RoundHalfUp(-1000.0 * (g.x - curX_));
                if (std::llabs(delta) < 3) delta = 0;
                if (delta != 0) {
                    moved = ")";
                    AppendInt(moved, delta);
                    moved += '(';
                    w.Write(moved);
                }
                curX_ += static_cast<double>(delta) / -1000.0;
            }
            AppendCode(w, g.code);
            curX_ += g.advance;
        }
        w.Write(")]TJ\n", 5);
    }
    buffered_.clear();
    bufferX_ = curX_;
}

void PdfPageDrawer::ShowPage() {
    StrokeRules();
    if (!pageOpen_) BeginPage();
    FlushGlyphs();
    if (inText_) page_ += "ET\n";
    inText_ = false;
    page_ += "Q\n";
    deflate_.Add(std::move(page_));
    page_ = std::string();
    waiting_.push_back(
        {pageNumber_, pageObject_, resourcesObject_, contentObject_, lengthObject_, alphaSet_, pageText_});
    pageOpen_ = false;
    // The pages deflated so far go into the file; the drawing waits only
    // when it is far ahead.
    constexpr std::size_t Ahead = 64;
    while (!waiting_.empty()) {
        std::optional<std::string> deflated = deflate_.TakeOldest(waiting_.size() > Ahead);
        if (!deflated) break;
        WritePage(waiting_.front(), *deflated);
        waiting_.pop_front();
    }
}

void PdfPageDrawer::WritePage(const PageObjects& p, const std::string& deflated) {
    BeginObject(p.content);
    out_ += "<< /Length ";
    AppendInt(out_, p.length);
    out_ += " 0 R\n   /Filter /FlateDecode\n>>\nstream\n";
    out_ += deflated;
    out_ += "\nendstream\nendobj\n";
    BeginObject(p.length);
    out_ += "   ";
    AppendInt(out_, static_cast<long long>(deflated.size()));
    out_ += "\nendobj\n";
    // The resources the page uses: the graphics state of its colour, the font
    // of its texts.
    BeginObject(p.resources);
    out_ += "<<\n";
    if (p.colour) out_ += "   /ExtGState <<\n      /a0 << /CA 1 /ca 1 >>\n   >>\n";
    if (p.text) {
        out_ += "   /Font <<\n      /f-0-0 ";
        AppendInt(out_, fontObject_);
        out_ += " 0 R\n   >>\n";
    }
    out_ += ">>\nendobj\n";
    BeginObject(p.page);
    out_ += "<< /Type /Page % ";
    AppendInt(out_, p.number);
    out_ += "\n   /Parent 1 0 R\n   /MediaBox [ 0 0 ";
    AppendNumber(out_, width_);
    out_ += ' ';
    AppendNumber(out_, height_);
    out_ += " ]\n   /Contents ";
    AppendInt(out_, p.content);
    out_ +=
        " 0 R\n   /Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n      /CS /DeviceRGB\n"
        "   >>\n   /Resources ";
    AppendInt(out_, p.resources);
    out_ += " 0 R\n>>\nendobj\n";
}

std::string PdfPageDrawer::Finish() {
    // A document has a page at least, and the last page drawn on is shown.
    if (pageOpen_ || !rules_.empty() || pageNumber_ == 0) ShowPage();
    for (; !waiting_.empty(); waiting_.pop_front()) WritePage(waiting_.front(), *deflate_.TakeOldest(true));
    // cairo's document of the glyphs used, in the order first used.
    if (!usedOrder_.empty()) {
        cairo_set_font_size(cr_, 10);
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        std::string text;
        double x = 10;
        for (char used : usedOrder_) {
            const auto c = static_cast<unsigned char>(used);
            unsigned long index = 0;
            for (const Size& s : sizes_)
                if (s.known[c]) index = s.glyphs[c].index;
            glyphs.push_back({index, x, 20});
            clusters.push_back({static_cast<int>(utf8Of_[c].size()), 1});
            text += utf8Of_[c];
            x += 6;
        }
        cairo_show_text_glyphs(cr_, text.data(), static_cast<int>(text.size()), glyphs.data(),
                               static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                               cairo_text_cluster_flags_t{});
    }
    cairo_scaled_font_destroy(unitFont_);
    unitFont_ = nullptr;
    const std::string font = fontDocument_.Finish();
    const std::vector<FileObject> objects = ObjectsOf(font);
    std::map<int, const FileObject*> byNumber;
    for (const FileObject& o : objects) byNumber[o.number] = &o;
    const std::size_t trailer = font.rfind("trailer");
    const int root = Reference(font.substr(trailer), "/Root");
    const int info = Reference(font.substr(trailer), "/Info");
    const int tree = Reference(byNumber.at(root)->bytes, "/Pages");
    const std::string& kids = byNumber.at(tree)->bytes;
    const int pageOf = std::stoi(kids.substr(kids.find("/Kids [") + 7));
    const std::string& pageDict = byNumber.at(pageOf)->bytes;
    const int resources = Reference(pageDict, "/Resources");
    const int contents = Reference(pageDict, "/Contents");
    const int contentLength = Reference(byNumber.at(contents)->bytes, "/Length");
    // The font's and the metadata's objects, numbered on from the pages'.
    std::map<int, int> renumber{{tree, 1}};
    if (!usedOrder_.empty()) renumber[Reference(byNumber.at(resources)->bytes, "/f-0-0")] = fontObject_;
    for (const auto& [number, object] : byNumber)
        if (number != tree && number != pageOf && number != resources && number != contents &&
            number != contentLength && !renumber.count(number))
            renumber[number] = NewObject();
    static const std::regex reference("(\\d+) 0 R");
    for (const FileObject& o : objects) {
        if (o.number == pageOf || o.number == resources || o.number == contents || o.number == contentLength) continue;
        if (o.number == tree) {
            BeginObject(1);
            out_ += "<< /Type /Pages\n   /Kids [ ";
            for (int p : pageObjects_) {
                AppendInt(out_, p);
                out_ += " 0 R ";
            }
            out_ += "]\n   /Count ";
            AppendInt(out_, pageNumber_);
            out_ += "\n>>\nendobj\n";
            continue;
        }
        // The dictionary's references renumbered; a stream's bytes as they are.
        const std::size_t head = o.bytes.find(" 0 obj\n") + 7;
        std::size_t body = o.bytes.find("stream\n", head);
        if (body == std::string::npos) body = o.bytes.size();
        const std::string dict = o.bytes.substr(head, body - head);
        BeginObject(renumber.at(o.number));
        std::sregex_iterator it(dict.begin(), dict.end(), reference), end;
        std::size_t at = 0;
        for (; it != end; ++it) {
            out_.append(dict, at, static_cast<std::size_t>(it->position()) - at);
            AppendInt(out_, renumber.at(std::stoi((*it)[1].str())));
            out_ += " 0 R";
            at = static_cast<std::size_t>(it->position() + it->length());
        }
        out_.append(dict, at);
        out_.append(o.bytes, body);
    }
    const std::size_t xref = out_.size();
    out_ += "xref\n0 ";
    AppendInt(out_, static_cast<long long>(offsets_.size()));
    out_ += "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n < offsets_.size(); ++n) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[n]);
        out_ += line;
    }
    out_ += "trailer\n<< /Size ";
    AppendInt(out_, static_cast<long long>(offsets_.size()));
    out_ += "\n   /Root ";
    AppendInt(out_, renumber.at(root));
    out_ += " 0 R\n   /Info ";
    AppendInt(out_, renumber.at(info));
    out_ += " 0 R\n>>\nstartxref\n";
    AppendInt(out_, static_cast<long long>(xref));
    out_ += "\n%%EOF\n";
    return std::move(out_);
}

std::unique_ptr<PageDrawer> OwnPdfPages(double width, double height, const std::string& title,
                                        const std::string& fontFile, int pages) {
    return std::make_unique<PdfPageDrawer>(width, height, title, fontFile, pages);
}

}  // namespace air::ledger
