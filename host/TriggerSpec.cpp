// SPDX-License-Identifier: MIT
#include "host/TriggerSpec.h"

#include "host/RenderError.h"

#include <charconv>
#include <cmath>

namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

TimePoint parseTimePoint(std::string_view text, std::string_view what) {
    TimePoint point;
    text = trimmed(text);
    if (!text.empty() && text.back() == 's') {
        point.inSeconds = true;
        text.remove_suffix(1);
    }
    point.value = parseNumber(text, what);
    if (point.value < 0.0)
        throw RenderError(std::string(what) + " " + quoted(text) + " is before the start");
    return point;
}

// "start:end" after the '@' of a note or pad trigger text; the end must lie after the start when
// both use the same unit (mixed units are compared once the tempo is known).
void parseSpan(std::string_view text, std::string_view trigger, TimePoint& start, TimePoint& end) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        throw RenderError("expected start:end in " + quoted(trigger));
    start = parseTimePoint(text.substr(0, colon), "start time");
    end = parseTimePoint(text.substr(colon + 1), "end time");
    if (start.inSeconds == end.inSeconds && end.value <= start.value)
        throw RenderError("the end is not after the start in " + quoted(trigger));
}

} // namespace

double parseNumber(std::string_view text, std::string_view what) {
    text = trimmed(text);
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value))
        throw RenderError(std::string(what) + " " + quoted(text) + " is not a number");
    return value;
}

long parseInteger(std::string_view text, std::string_view what) {
    text = trimmed(text);
    long value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last)
        throw RenderError(std::string(what) + " " + quoted(text) + " is not a whole number");
    return value;
}

std::vector<NoteTrigger> parseNoteList(std::string_view text) {
    std::vector<NoteTrigger> notes;
    if (trimmed(text).empty())
        throw RenderError("the note list is empty");
    while (true) {
        const auto comma = text.find(',');
        const std::string_view trigger = text.substr(0, comma);
        const auto at = trigger.find('@');
        if (at == std::string_view::npos)
            throw RenderError("expected note@start:end, got " + quoted(trigger));
        NoteTrigger note;
        const long number = parseInteger(trigger.substr(0, at), "note");
        if (number < 0 || number > 127)
            throw RenderError("note " + std::to_string(number) + " is outside 0..127 in " +
                              quoted(trigger));
        note.note = static_cast<int>(number);
        parseSpan(trigger.substr(at + 1), trigger, note.start, note.end);
        notes.push_back(note);
        if (comma == std::string_view::npos)
            return notes;
        text.remove_prefix(comma + 1);
    }
}

namespace {

// "x,y" or, where the right button may be given, "x,y,r": the pad's fields before the '@'.
std::vector<std::string_view> padFields(std::string_view position) {
    std::vector<std::string_view> fields;
    while (true) {
        const auto comma = position.find(',');
        fields.push_back(position.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        position.remove_prefix(comma + 1);
    }
}

float padCoordinate(std::string_view field, const char* what, std::string_view text) {
    const double value = parseNumber(field, what);
    if (value < 0.0 || value > 1.0)
        throw RenderError("pad x and y must lie in 0..1 in " + quoted(text));
    return static_cast<float>(value);
}

} // namespace

PadGesture parsePadGesture(std::string_view text) {
    const auto at = text.find('@');
    if (at == std::string_view::npos)
        throw RenderError("expected x,y[,r][->x2,y2]@start:end, got " + quoted(text));
    std::string_view position = text.substr(0, at);
    std::string_view target;
    const auto arrow = position.find("->");
    if (arrow != std::string_view::npos) {
        target = position.substr(arrow + 2);
        position = position.substr(0, arrow);
    }
    const auto fields = padFields(position);
    if (fields.size() < 2 || fields.size() > 3)
        throw RenderError("expected x,y or x,y,r before '@' in " + quoted(text));
    PadGesture pad;
    pad.x = padCoordinate(fields[0], "pad x", text);
    pad.y = padCoordinate(fields[1], "pad y", text);
    if (fields.size() == 3) {
        const long right = parseInteger(fields[2], "pad right button");
        if (right != 0 && right != 1)
            throw RenderError("the pad's right button is 0 or 1 in " + quoted(text));
        pad.reverse = right == 1;
    }
    if (arrow != std::string_view::npos) {
        const auto ends = padFields(target);
        if (ends.size() != 2)
            throw RenderError("expected x2,y2 after '->' in " + quoted(text));
        pad.ramps = true;
        pad.endX = padCoordinate(ends[0], "pad x2", text);
        pad.endY = padCoordinate(ends[1], "pad y2", text);
    }
    parseSpan(text.substr(at + 1), text, pad.start, pad.end);
    return pad;
}
