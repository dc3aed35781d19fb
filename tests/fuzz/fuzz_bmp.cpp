// SPDX-License-Identifier: MIT
// Hostile BMP files: the decoder answers a picture within the size caps or an empty one, and
// never reads or writes outside its buffers. A run-length file that expands at all expands into
// an uncompressed picture of the size its header declares, which is the picture decoded.
#include "platform/gui/BmpDecoder.h"
#include "platform/gui/BmpRle.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Surface picture = decodeBmp(data, size);
    if (picture.width() > kMaxBitmapSide || picture.height() > kMaxBitmapSide ||
        picture.isEmpty() != (picture.width() == 0))
        std::abort();
    // Every pixel is opaque and readable.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) >> 24) != 0xff)
                std::abort();
    const std::vector<uint8_t> expanded = expandRunLengthBmp(data, size, kMaxBitmapSide);
    if (!expanded.empty()) {
        if (isRunLengthBmp(expanded.data(), expanded.size()))
            std::abort();
        const Surface plain = decodeBmp(expanded.data(), expanded.size());
        if (plain.isEmpty() || plain.width() != picture.width() ||
            plain.height() != picture.height())
            std::abort();
    }
    return 0;
}
