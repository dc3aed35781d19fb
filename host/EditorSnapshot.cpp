// SPDX-License-Identifier: MIT
#include "host/EditorSnapshot.h"

#include "host/AtomicOutputFile.h"
#include "host/InterruptCleanup.h"
#include "host/PluginHost.h"
#include "host/PngFile.h"
#include "host/RenderError.h"
#include "host/ScopedVariable.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

// The editor's window is the rectangle it reports to the host; the frame behind it may be
// larger, and a host shows only that rectangle, so the picture is cut to it.
void writeEditorWindow(PluginHost& host, const std::string& framePicture, AtomicOutputFile& file) {
    using Picture = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect)
        throw RenderError("cannot picture the editor: the plug-in gives no editor size");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    const Picture frame(cairo_image_surface_create_from_png(framePicture.c_str()),
                        &cairo_surface_destroy);
    if (cairo_surface_status(frame.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot picture the editor: its picture " + framePicture +
                          " does not read (" +
                          cairo_status_to_string(cairo_surface_status(frame.get())) + ")");
    if (width <= 0 || height <= 0 || rect->right > cairo_image_surface_get_width(frame.get()) ||
        rect->bottom > cairo_image_surface_get_height(frame.get()))
        throw RenderError("cannot picture the editor: its size " + std::to_string(width) + " x " +
                          std::to_string(height) + " does not fit the picture it drew");
    const Picture window(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                         &cairo_surface_destroy);
    cairo_t* cr = cairo_create(window.get());
    cairo_set_source_surface(cr, frame.get(), -rect->left, -rect->top);
    cairo_paint(cr);
    cairo_destroy(cr);
    writePngFile(window.get(), file);
}

} // namespace

void writeEditorSnapshot(PluginHost& host, AtomicOutputFile& file) {
    if (!(host.effect()->flags & effFlagsHasEditor))
        throw RenderError("the plug-in has no editor to take a snapshot of");
    // Beside the output's own temporary file, and known to an interrupt's cleanup.
    const std::string frame = file.temporary() + ".frame";
    // The frame's picture is only a step on the way; it goes whatever happens next.
    struct FramePicture {
        const std::string& path;
        explicit FramePicture(const std::string& path) : path(path) {
            interrupt_cleanup::remember(path.c_str());
        }
        ~FramePicture() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            interrupt_cleanup::forget(path.c_str());
        }
    } framePicture(frame);
    // The backend and the picture's file are chosen when the editor's window is made, from the
    // environment; the variables are set only for the length of the snapshot.
    {
        ScopedVariable backend("KESTRA_GUI", "headless");
        ScopedVariable picture("KESTRA_GUI_SNAPSHOT", frame);
        if (host.dispatch(effEditOpen) != 1)
            throw RenderError("cannot picture the editor: the plug-in's editor did not open");
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
    }
    std::error_code error;
    if (!std::filesystem::exists(frame, error))
        throw RenderError("cannot picture the editor: the plug-in wrote no picture of it (only "
                          "Kestra's editor can be pictured without a screen, and it writes the "
                          "picture beside " +
                          file.target() + ")");
    writeEditorWindow(host, frame, file);
}
