// SPDX-License-Identifier: MIT
#include "formats/clap/ClapEditor.h"

#include <cstring>

ClapEditor::ClapEditor(PluginEditor& instance, const ClapParameters& parameters,
                       const std::atomic<bool>& processing)
    : instance(instance), parameters(parameters), processing(processing) {}

ClapEditor::~ClapEditor() {
    // The plug-in is going: its timer is given back, but no flush is asked for.
    hostParams = nullptr;
    destroy();
}

void ClapEditor::connect(const clap::Host* newHost) {
    host = newHost;
    hostParams = static_cast<const clap::HostParams*>(host->extension(host, clap::kExtParams));
    hostTimers =
        static_cast<const clap::HostTimerSupport*>(host->extension(host, clap::kExtTimerSupport));
    if (hostParams && !hostParams->requestFlush)
        hostParams = nullptr;
    if (hostTimers && (!hostTimers->registerTimer || !hostTimers->unregisterTimer))
        hostTimers = nullptr;
}

bool ClapEditor::isApiSupported(const char* api, bool floating) const {
    // Embedded only: the editor is a child window of the host's.
    return !floating && api && std::strcmp(api, kWindowApi) == 0;
}

bool ClapEditor::create(const char* api, bool floating) {
    if (created || !isApiSupported(api, floating))
        return false;
    created = true;
    return true;
}

void ClapEditor::destroy() {
    if (!created)
        return;
    hide();
    // Closing ends a gesture the window left open, so the host's touch ends too.
    if (open)
        instance.closeEditor();
    open = false;
    created = false;
}

bool ClapEditor::size(uint32_t* width, uint32_t* height) const {
    if (!created || !width || !height)
        return false;
    const EditorSize editor = PluginEditor::editorSize();
    *width = static_cast<uint32_t>(editor.width);
    *height = static_cast<uint32_t>(editor.height);
    return true;
}

bool ClapEditor::setSize(uint32_t width, uint32_t height) const {
    // The editor has one size; the host may only confirm it.
    uint32_t w = 0, h = 0;
    return size(&w, &h) && width == w && height == h;
}

bool ClapEditor::setParent(const clap::Window* window) {
    if (!created || open || !window || !window->api || std::strcmp(window->api, kWindowApi) != 0)
        return false;
#ifdef _WIN32
    void* parent = window->win32;
#else
    // The X11 window id travels as the parent pointer, as X11 hosts pass it to VST 2 editors.
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
#endif
    if (!parent)
        return false;
    open = instance.openEditor(parent);
    if (open)
        show();
    return open;
}

bool ClapEditor::show() {
    if (!open)
        return false;
    if (hostTimers && !timerRunning)
        timerRunning = hostTimers->registerTimer(host, PluginEditor::kIdleIntervalMs, &timer);
    return true;
}

bool ClapEditor::hide() {
    // The window stays; only its idle stops.
    if (timerRunning)
        hostTimers->unregisterTimer(host, timer);
    timerRunning = false;
    timer = clap::kInvalidId;
    return open;
}

void ClapEditor::onTimer(clap::Id id) {
    if (open && timerRunning && id == timer)
        instance.idleEditor();
}

void ClapEditor::post(const ParameterEdit& edit) {
    edits.push(edit);
    // While processing, the next block takes the edits; otherwise the host is asked to flush.
    if (hostParams && !processing.load(std::memory_order_acquire))
        hostParams->requestFlush(host);
}

void ClapEditor::beginGesture(int32_t index) {
    post({ParameterEdit::kBegin, static_cast<uint32_t>(index), 0.0});
}

void ClapEditor::changeValue(int32_t index, float value) {
    const auto id = static_cast<uint32_t>(index);
    post({ParameterEdit::kValue, id, parameters.hostValueOf(id, value)});
}

void ClapEditor::endGesture(int32_t index) {
    post({ParameterEdit::kEnd, static_cast<uint32_t>(index), 0.0});
}

void ClapEditor::sendEdits(const clap::OutputEvents& out) {
    if (!out.tryPush)
        return;
    while (const ParameterEdit* edit = edits.front()) {
        bool taken = false;
        if (edit->kind == ParameterEdit::kValue) {
            clap::ParamValueEvent event{};
            event.header = {sizeof event, 0, clap::kCoreEventSpace, clap::kEventParamValue, 0};
            event.paramId = edit->index;
            event.noteId = -1;
            event.portIndex = -1;
            event.channel = -1;
            event.key = -1;
            event.value = edit->value;
            taken = out.tryPush(&out, &event.header);
        } else {
            clap::ParamGestureEvent event{};
            const uint16_t type = edit->kind == ParameterEdit::kBegin
                                      ? clap::kEventParamGestureBegin
                                      : clap::kEventParamGestureEnd;
            event.header = {sizeof event, 0, clap::kCoreEventSpace, type, 0};
            event.paramId = edit->index;
            taken = out.tryPush(&out, &event.header);
        }
        if (!taken)
            return;
        edits.pop();
    }
}
