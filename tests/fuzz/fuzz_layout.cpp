// SPDX-License-Identifier: MIT
// The layout reader on arbitrary file contents: no field may overrun or lose its terminator, and
// every position read gives a defined placement: a rectangle within the toolkit's coordinates
// exactly when the control's edges lie there, none otherwise.
#include "core/LayoutReader.h"
#include "editor/ControlPlacement.h"
#include "platform/gui/BmpDecoder.h"
#include "tests/fuzz/FuzzInput.h"

#include <memory>

namespace {

bool within(int64_t coordinate) {
    return coordinate >= -kMaxControlCoordinate && coordinate <= kMaxControlCoordinate;
}

void requirePlacement(int32_t x, int32_t y, int32_t width, int32_t height) {
    const auto rectangle = controlRectangle(x, y, width, height);
    const bool fits =
        within(x) && within(y) && within(int64_t{x} + width) && within(int64_t{y} + height);
    if (rectangle.has_value() != fits)
        __builtin_trap();
    if (rectangle && (rectangle->width() != width || rectangle->height() != height ||
                      rectangle->left != x || rectangle->top != y))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* file = openInput(data, size);
    if (!file)
        return 0;
    auto table = std::make_unique<ControlTable>();
    readLayout(file, *table);
    std::fclose(file);
    const ControlSlot* placed = nullptr;
    for (const ControlSlot& slot : table->slots) {
        requireTerminated(slot.name);
        requireTerminated(slot.typeName);
        requireTerminated(slot.description);
        if (slot.kind != kKindPlain && slot.kind != kKindMenu)
            __builtin_trap();
        // The placement depends on the position alone: the slots no record reaches, all at the
        // same place, are checked once.
        if (placed && placed->x == slot.x && placed->y == slot.y)
            continue;
        placed = &slot;
        // Bitmaps have sides of 0 (missing) up to the decoder's limit.
        for (int32_t side : {0, 1, kMaxBitmapSide})
            requirePlacement(slot.x, slot.y, side, side);
    }
    return 0;
}
