// SPDX-License-Identifier: MIT
#include "host/PngFile.h"

#include "host/AtomicOutputFile.h"
#include "host/RenderError.h"

#include <string>

namespace {

// The file cairo's stream writes into, and the first write error, which names its cause.
struct PngStream {
    AtomicOutputFile& file;
    std::string failure;
};

cairo_status_t appendToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto& stream = *static_cast<PngStream*>(closure);
    try {
        stream.file.write({data, length});
        return CAIRO_STATUS_SUCCESS;
    } catch (const RenderError& error) {
        stream.failure = error.what();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

} // namespace

void writePngFile(cairo_surface_t* picture, AtomicOutputFile& file) {
    cairo_surface_flush(picture);
    PngStream stream{file, ""};
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(picture, &appendToFile, &stream);
    if (!stream.failure.empty())
        throw RenderError(stream.failure);
    if (status != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot write the picture " + file.target() + ": " +
                          cairo_status_to_string(status));
}
