// The cairo PDF surface written into a string, and its closing.
#include "airledger/out/pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <stdexcept>

namespace air::ledger {

namespace {

// Cairo hands over the PDF piece by piece, and AppendToString adds each piece to bytes_, whose
// address the surface keeps from construction on. Drawing goes through Cairo() until Finish, which
// closes the document once and nulls both handles, so the destructor releases only what an
// abandoned drawing left.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfDocument::PdfDocument(double width, double height, const std::string& title)
    : surface_(cairo_pdf_surface_create_for_stream(AppendToString, &bytes_, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "airledger");
    cairo_set_source_rgb(cr_, 0, 0, 0);
}

PdfDocument::~PdfDocument() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

std::string PdfDocument::Finish() {
    // The context's status must be read before the context is destroyed; a drawing error is
    // reported ahead of a surface error.
    const cairo_status_t drawn = cairo_status(cr_);
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing makes cairo write the rest of the file through AppendToString, so bytes_ is
    // complete only after this call.
    cairo_surface_finish(surface_);
    const cairo_status_t finished = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cairo: ") +
                                 cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished));
    return std::move(bytes_);
}

}  // namespace air::ledger
