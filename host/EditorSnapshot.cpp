#include "host/EditorSnapshot.h"

#include "host/PluginHost.h"
#include "host/RenderError.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// The backend and the picture's file are chosen when the editor's window is made, from the
// environment; the variables are set only for the length of the snapshot.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) {
            previous = old;
            hadValue = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};

// The editor's window is the rectangle it reports to the host; the frame behind it may be
// larger, and a host shows only that rectangle, so the picture is cut to it.
bool cropToEditorRect(PluginHost& host, const std::string& from, const std::string& to) {
    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect)
        return false;
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    cairo_surface_t* frame = cairo_image_surface_create_from_png(from.c_str());
    bool written = false;
    if (cairo_surface_status(frame) == CAIRO_STATUS_SUCCESS && width > 0 && height > 0 &&
        rect->right <= cairo_image_surface_get_width(frame) &&
        rect->bottom <= cairo_image_surface_get_height(frame)) {
        cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(window);
        cairo_set_source_surface(cr, frame, -rect->left, -rect->top);
        cairo_paint(cr);
        cairo_destroy(cr);
        written = cairo_surface_write_to_png(window, to.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(window);
    }
    cairo_surface_destroy(frame);
    return written;
}

} // namespace

void writeEditorSnapshot(PluginHost& host, const std::string& path) {
    if (!(host.effect()->flags & effFlagsHasEditor))
        throw RenderError("the plug-in has no editor to take a snapshot of");
    const std::string frame = path + ".frame" + std::to_string(getpid());
    const std::string temporary = path + ".part" + std::to_string(getpid());
    {
        ScopedVariable backend("KESTRA_GUI", "headless");
        ScopedVariable picture("KESTRA_GUI_SNAPSHOT", frame);
        if (host.dispatch(effEditOpen) != 1)
            throw RenderError("the plug-in's editor did not open");
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
    }
    std::error_code error;
    const bool pictured = cropToEditorRect(host, frame, temporary);
    std::filesystem::remove(frame, error);
    if (!pictured) {
        std::filesystem::remove(temporary, error);
        throw RenderError("the plug-in wrote no editor picture (only Kestra's editor can be "
                          "pictured without a screen)");
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw RenderError("cannot write " + path);
    }
}
