// Draws a laid-out printer stream into a PDF with cairo: one PDF page per
// sheet, every character at the place the layout gave it, in a monospace
// font stretched to the character's pitch (condensed characters narrow,
// double-width ones wide, as the print head made them).
//
// The printer's form, 80 columns by 66 rows (8 by 11 inches), is scaled as a
// whole to fit the sheet inside margins of 1/4 inch: 95.5% on US letter
// (the form is as tall as the sheet), 97.1% on A4 (it is narrower). Every
// line a printer could print therefore fits, the 134 condensed characters
// of the hours listing included, and nothing is ever cut at an edge.
#pragma once

#include <optional>
#include <string>

#include "airledger/out/escp_layout.h"

namespace air::ledger {

enum class Paper { Letter, A4 };

struct PaperSize {
    double width = 0;  // points
    double height = 0;
};
PaperSize SizeOf(Paper paper);

// Where the form lands on the sheet: as large as the sheet allows inside
// the margins, never enlarged, centred across.
struct FormPlacement {
    double scale = 1;
    double left = 0;  // points from the sheet's left edge
    double top = 0;
};
FormPlacement PlaceForm(const PaperSize& sheet);
FormPlacement PlaceForm(Paper paper);

// The monospace font file: DejaVu Sans Mono through fontconfig, else one of
// the places Debian-like systems keep it. Nothing when it is not installed.
std::optional<std::string> FindMonospaceFont();

// The CP437 byte values (1 to 255) whose glyph the font lacks.
std::string MissingCp437Glyphs(const std::string& fontFile);

struct PdfResult {
    std::string bytes;              // the PDF file
    std::size_t missingGlyphs = 0;  // characters drawn as the font's blank box
};

// The PDF of a layout; a layout of no page gives one empty page, so the
// file is always a valid document. Throws std::runtime_error when cairo or
// the font fails.
PdfResult RenderPdf(const PrintLayout& layout, const PaperSize& sheet, const std::string& fontFile,
                    const std::string& title);

}  // namespace air::ledger
