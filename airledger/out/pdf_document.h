// A PDF drawn with cairo into memory: the surface and its drawing held
// together, so that both are released whatever ends the drawing (a missing
// year, a font that fails), and closed in one place.
#pragma once

#include <string>

// cairo's handles, as cairo.h declares them.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace air::ledger {

class PdfDocument {
public:
    // A document of pages `width` by `height` points, with its title and
    // airledger as its creator in the metadata; the drawing colour black.
    PdfDocument(double width, double height, const std::string& title);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    cairo_t* Cairo() const { return cr_; }
    // Ends the document and gives its bytes; throws std::runtime_error when
    // cairo failed on the way.
    std::string Finish();

private:
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace air::ledger
