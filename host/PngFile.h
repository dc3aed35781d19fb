// Writes a cairo picture as a PNG file that appears whole or not at all.
#pragma once

#include <cairo.h>

#include <string>

// Throws RenderError when the file cannot be written; no partial file is left behind.
void writePngFile(cairo_surface_t* picture, const std::string& path);
