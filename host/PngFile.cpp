// SPDX-License-Identifier: MIT
#include "host/PngFile.h"

#include "host/AtomicOutputFile.h"
#include "host/RenderError.h"

namespace {

cairo_status_t appendToFile(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<AtomicOutputFile*>(closure)->write({data, length});
        return CAIRO_STATUS_SUCCESS;
    } catch (const RenderError&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

} // namespace

void writePngFile(cairo_surface_t* picture, AtomicOutputFile& file) {
    cairo_surface_flush(picture);
    if (cairo_surface_write_to_png_stream(picture, &appendToFile, &file) != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot write the picture " + file.target());
}
