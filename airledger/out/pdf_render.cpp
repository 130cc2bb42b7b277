// cairo drawing of a PrintLayout. Each run is turned into glyphs by the font
// and every glyph is then put at its character's own cell, so the columns
// line up whatever the font's own advance is; the text goes in with its
// clusters, so a PDF reader gets the characters back.
#include "airledger/out/pdf_render.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "airledger/out/pdf_document.h"
#include "cp437.h"

namespace air::ledger {

namespace {

constexpr double PointsPerInch = 72;
constexpr double Margin = PointsPerInch / 4;
constexpr double FormWidth = 8 * PointsPerInch;
constexpr double FormHeight = 11 * PointsPerInch;
constexpr double RowHeight = PointsPerInch / RowsPerInch;
// A slant for italic print, as the print head's italic set leaned.
constexpr double ItalicSlant = 0.2;

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> FontconfigMonospace() {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
    if (!pattern) {
        FcFini();
        return std::nullopt;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        FcFini();
        return std::nullopt;
    }
    std::optional<std::string> found;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    // fontconfig always answers with some font; only the one asked for has
    // the cell widths and the glyphs the pages need.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans Mono") {
        const std::string path(reinterpret_cast<const char*>(file));
        if (IsFile(path)) found = path;
    }
    FcPatternDestroy(match);
    // The configuration is needed for this one look-up only; drawing opens
    // the font by its file.
    FcFini();
    return found;
}

struct CairoFace {
    cairo_font_face_t* face = nullptr;
    explicit CairoFace(const std::string& fontFile) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(fontFile.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, 0);
        face = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        if (!face || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot load the font " + fontFile);
    }
    ~CairoFace() { cairo_font_face_destroy(face); }
    CairoFace(const CairoFace&) = delete;
    CairoFace& operator=(const CairoFace&) = delete;
};

using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)>;

ScaledFontPtr MakeScaledFont(cairo_font_face_t* face, const cairo_matrix_t& fontMatrix) {
    cairo_matrix_t ctm;
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    // Outlines as they are: hinting would move glyphs off their cells.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    ScaledFontPtr font(cairo_scaled_font_create(face, &fontMatrix, &ctm, options), &cairo_scaled_font_destroy);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot scale the font");
    return font;
}

// The glyphs of a UTF-8 text; the caller frees them.
struct Shaped {
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    ~Shaped() {
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
    }
};

void Shape(cairo_scaled_font_t* font, const std::string& utf8, Shaped& out) {
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &out.glyphs,
                                         &out.glyphCount, &out.clusters, &out.clusterCount,
                                         &out.flags) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot turn text into glyphs");
}

// The fonts of one document: the font's own em metrics, and one scaled font
// per pitch and slant.
class FontSet {
public:
    FontSet(const std::string& fontFile, double scale) : face_(fontFile) {
        cairo_matrix_t unit;
        cairo_matrix_init_identity(&unit);
        ScaledFontPtr probe = MakeScaledFont(face_.face, unit);
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(probe.get(), &fe);
        cairo_text_extents_t te;
        cairo_scaled_font_text_extents(probe.get(), "M", &te);
        if (te.x_advance <= 0 || fe.ascent + fe.descent <= 0) throw std::runtime_error("the font has no metrics");
        advance_ = te.x_advance;
        // The glyphs fill the row from the font's descent to its ascent, so
        // box-drawing characters join from one row to the next.
        emHeight_ = RowHeight * scale / (fe.ascent + fe.descent);
        ascent_ = fe.ascent * emHeight_;
        scale_ = scale;
    }

    double Ascent() const { return ascent_; }

    // Where the underscore's stroke lies (from the baseline, down positive)
    // and how thick the box-drawing rule is, in points on the sheet.
    double UnderscoreTop() { return Ink("_").y_bearing; }
    double UnderscoreBottom() {
        const cairo_text_extents_t ink = Ink("_");
        return ink.y_bearing + ink.height;
    }
    double RuleThickness() { return Ink("\u2500").height; }

    cairo_scaled_font_t* For(const PrintStyle& style) {
        const auto key = std::make_tuple(CharacterPitch(style), style.italic);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            const double pitch = CharacterPitch(style) * PointsPerInch / UnitsPerInch * scale_;
            cairo_matrix_t m;
            cairo_matrix_init(&m, pitch / advance_, 0, style.italic ? -ItalicSlant * emHeight_ : 0, emHeight_, 0, 0);
            it = fonts_.emplace(key, MakeScaledFont(face_.face, m)).first;
        }
        return it->second.get();
    }

private:
    cairo_text_extents_t Ink(const char* utf8) {
        cairo_text_extents_t te;
        cairo_scaled_font_text_extents(For(PrintStyle{}), utf8, &te);
        return te;
    }

    CairoFace face_;
    double advance_ = 1;
    double emHeight_ = 1;
    double ascent_ = 1;
    double scale_ = 1;
    std::map<std::tuple<int, bool>, ScaledFontPtr> fonts_;
};

// The printer strikes an underscore as a row of dots the width of its
// cell, so underscores side by side (a signature line) join into one solid
// rule. The font's own underscore is a hairline with gaps between the
// cells that comes out light grey; a filled bar, as thick as the font's
// box-drawing rule, is drawn over it. The glyphs stay, so the text of the
// page still holds the underscores.
struct UnderscoreRule {
    double top = 0;  // from the baseline, down positive
    double thickness = 0;
};

void DrawUnderscoreRules(cairo_t* cr, const TextRun& run, double x0, double pitch, double baseline,
                         const UnderscoreRule& rule) {
    std::size_t i = 0;
    while ((i = run.text.find('_', i)) != std::string::npos) {
        const std::size_t end = std::min(run.text.find_first_not_of('_', i), run.text.size());
        cairo_rectangle(cr, x0 + static_cast<double>(i) * pitch, baseline + rule.top,
                        static_cast<double>(end - i) * pitch, rule.thickness);
        i = end;
    }
    cairo_fill(cr);
}

}  // namespace

PaperSize SizeOf(Paper paper) {
    if (paper == Paper::A4) return {595.2756, 841.8898};  // 210 x 297 mm
    return {612, 792};
}

FormPlacement PlaceForm(Paper paper) { return PlaceForm(SizeOf(paper)); }

FormPlacement PlaceForm(const PaperSize& size) {
    FormPlacement p;
    p.scale = std::min({1.0, (size.width - 2 * Margin) / FormWidth, (size.height - 2 * Margin) / FormHeight});
    p.left = (size.width - FormWidth * p.scale) / 2;
    p.top = Margin;
    return p;
}

std::optional<std::string> FindMonospaceFont() {
    if (auto found = FontconfigMonospace()) return found;
    for (const char* path :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
          "/usr/share/fonts/dejavu/DejaVuSansMono.ttf", "/usr/local/share/fonts/DejaVuSansMono.ttf"})
        if (IsFile(path)) return std::string(path);
    return std::nullopt;
}

std::string MissingCp437Glyphs(const std::string& fontFile) {
    FontSet fonts(fontFile, 1);
    cairo_scaled_font_t* font = fonts.For(PrintStyle{});
    std::string missing;
    for (int b = 1; b < 256; ++b) {
        std::string utf8;
        AppendUtf8(utf8, Cp437Glyph(static_cast<std::uint8_t>(b)));
        Shaped shaped;
        Shape(font, utf8, shaped);
        for (int i = 0; i < shaped.glyphCount; ++i)
            if (shaped.glyphs[i].index == 0) {
                missing.push_back(static_cast<char>(b));
                break;
            }
    }
    return missing;
}

PdfResult RenderPdf(const PrintLayout& layout, const PaperSize& size, const std::string& fontFile,
                    const std::string& title) {
    const FormPlacement place = PlaceForm(size);
    FontSet fonts(fontFile, place.scale);

    PdfResult result;
    PdfDocument document(size.width, size.height, title);
    cairo_t* cr = document.Cairo();

    // The bar is centred on the underscore's own stroke and covers it.
    const double stroke = fonts.UnderscoreBottom() - fonts.UnderscoreTop();
    const double thickness = std::max(stroke, fonts.RuleThickness());
    const UnderscoreRule rule{fonts.UnderscoreTop() + stroke / 2 - thickness / 2, thickness};
    const double unit = PointsPerInch / UnitsPerInch * place.scale;
    const double row = RowHeight * place.scale;
    std::size_t next = 0;
    const int pages = std::max(layout.pages, 1);
    for (int page = 1; page <= pages; ++page) {
        for (; next < layout.runs.size() && layout.runs[next].page == page; ++next) {
            const TextRun& run = layout.runs[next];
            cairo_scaled_font_t* font = fonts.For(run.style);
            const std::string utf8 = Cp437ToUtf8(run.text);
            Shaped shaped;
            Shape(font, utf8, shaped);
            // Each character (one cluster, one byte of the run) gets its cell.
            const double x0 = place.left + run.x * unit;
            const double baseline = place.top + (run.row - 1) * row + fonts.Ascent();
            const double pitch = run.Pitch() * unit;
            int g = 0;
            for (int c = 0; c < shaped.clusterCount; ++c) {
                const int first = g;
                const double origin = shaped.glyphs[first].x;
                for (int k = 0; k < shaped.clusters[c].num_glyphs; ++k, ++g) {
                    if (shaped.glyphs[g].index == 0) ++result.missingGlyphs;
                    shaped.glyphs[g].x = x0 + c * pitch + (shaped.glyphs[g].x - origin);
                    shaped.glyphs[g].y += baseline;
                }
            }
            cairo_set_scaled_font(cr, font);
            cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), shaped.glyphs, shaped.glyphCount,
                                   shaped.clusters, shaped.clusterCount, shaped.flags);
            DrawUnderscoreRules(cr, run, x0, pitch, baseline, rule);
        }
        cairo_show_page(cr);
    }
    result.bytes = document.Finish();
    return result;
}

}  // namespace air::ledger
