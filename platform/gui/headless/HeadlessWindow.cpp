// SPDX-License-Identifier: MIT
#include "platform/gui/headless/HeadlessWindow.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr std::size_t kMaxScriptFile = 1 << 20;

std::string_view nextWord(std::string_view& line) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find_first_of(" \t\r"), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

bool readNumber(std::string_view& line, long& value) {
    const std::string_view word = nextWord(line);
    const auto [ptr, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return !word.empty() && error == std::errc() && ptr == word.data() + word.size();
}

std::optional<PointerStep> parseStep(std::string_view line) {
    const std::string_view verb = nextWord(line);
    long a = 0;
    long x = 0;
    long y = 0;
    constexpr long kLimit = 1L << 20;
    if (verb == "choose") {
        if (readNumber(line, a) && a >= -1 && a < kLimit && nextWord(line).empty())
            return PointerStep{PointerStep::kChoose, 0, CPoint(), int(a)};
        return std::nullopt;
    }
    if (verb != "press" && verb != "state")
        return std::nullopt;
    if (!readNumber(line, a) || !readNumber(line, x) || !readNumber(line, y) ||
        !nextWord(line).empty() || a < 0 || a > 63 || x < -kLimit || x > kLimit || y < -kLimit ||
        y > kLimit)
        return std::nullopt;
    return PointerStep{verb == "press" ? PointerStep::kPress : PointerStep::kState, a,
                       CPoint(int(x), int(y)), 0};
}

std::string readSmallFile(const char* path) {
    std::string text;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0 &&
           text.size() + got <= kMaxScriptFile)
        text.append(chunk, got);
    return text;
}

void appendToFile(void* context, void* data, int size) {
    std::fwrite(data, 1, std::size_t(size), static_cast<std::FILE*>(context));
}

} // namespace

std::deque<PointerStep> parsePointerScript(std::string_view text) {
    std::deque<PointerStep> script;
    while (!text.empty() && script.size() < kMaxScriptSteps) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (auto step = parseStep(line))
            script.push_back(*step);
    }
    return script;
}

HeadlessWindow::HeadlessWindow(const CRect& size) : size(size) {
    if (const char* script = std::getenv("KESTRA_GUI_SCRIPT"))
        play(parsePointerScript(readSmallFile(script)));
    if (const char* snapshot = std::getenv("KESTRA_GUI_SNAPSHOT"))
        snapshotPath = snapshot;
}

HeadlessWindow::~HeadlessWindow() {
    if (!snapshotPath.empty())
        writePng(snapshotPath.c_str());
}

void HeadlessWindow::play(std::deque<PointerStep> script) {
    for (const PointerStep& step : script)
        steps.push_back(step);
}

void HeadlessWindow::pumpEvents() {
    // Presses at the head of the script; each one's gesture consumes the states behind it.
    while (!steps.empty() && steps.front().kind == PointerStep::kPress) {
        const PointerStep step = steps.front();
        steps.pop_front();
        location = step.where;
        if (sink)
            sink->onMouseDown(step.where, step.buttons);
    }
}

long HeadlessWindow::mouseButtons() {
    if (steps.empty() || steps.front().kind != PointerStep::kState)
        return 0;
    const PointerStep step = steps.front();
    steps.pop_front();
    location = step.where;
    return step.buttons;
}

void HeadlessWindow::show(const Surface& picture, const CRect&) {
    shown = picture;
    ++shows;
}

int HeadlessWindow::popupMenu(const PopupRequest& menu) {
    lastPopup = menu.entries;
    if (steps.empty() || steps.front().kind != PointerStep::kChoose)
        return -1;
    const int choice = steps.front().choice;
    steps.pop_front();
    return choice >= 0 && choice < int(menu.entries.size()) ? choice : -1;
}

bool HeadlessWindow::writePng(const char* path) const {
    if (shown.isEmpty() || !path)
        return false;
    std::vector<uint8_t> rgb;
    rgb.reserve(std::size_t(shown.width()) * std::size_t(shown.height()) * 3);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const CColor c = shown.colorAt(x, y);
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path, "wb"), &std::fclose);
    if (!file)
        return false;
    return stbi_write_png_to_func(appendToFile, file.get(), shown.width(), shown.height(), 3,
                                  rgb.data(), shown.width() * 3) != 0 &&
           std::ferror(file.get()) == 0;
}
