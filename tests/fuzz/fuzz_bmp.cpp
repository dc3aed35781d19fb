// SPDX-License-Identifier: MIT
// Hostile BMP files: the decoder answers a picture within the size caps or an empty one, and
// never reads or writes outside its buffers.
#include "platform/gui/BmpDecoder.h"

#include <cstdlib>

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
    return 0;
}
