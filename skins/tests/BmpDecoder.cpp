// SPDX-License-Identifier: MIT
#include "skins/tests/BmpDecoder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace skins::test {

bool decodeBmp(const std::vector<std::uint8_t>& file, int& width, int& height,
               std::vector<std::uint8_t>& rgb) {
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                            &height, &channels, 3);
    if (pixels == nullptr)
        return false;
    rgb.assign(pixels,
               pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    stbi_image_free(pixels);
    return true;
}

} // namespace skins::test
