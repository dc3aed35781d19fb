// SPDX-License-Identifier: MIT
// Writes a cairo picture as PNG into an output file, which appears when the run commits it.
#pragma once

#include <cairo.h>

class AtomicOutputFile;

// Throws RenderError when the file cannot be written.
void writePngFile(cairo_surface_t* picture, AtomicOutputFile& file);
