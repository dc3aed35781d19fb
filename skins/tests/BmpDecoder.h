// SPDX-License-Identifier: MIT
// Decodes BMP files for the skin tests with stb_image, the loader the editor's toolkit uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skins::test {

// Answers false when stb_image cannot read the data as a BMP; otherwise fills width, height
// and rgb (three bytes a pixel, top row first).
bool decodeBmp(const std::vector<std::uint8_t>& file, int& width, int& height,
               std::vector<std::uint8_t>& rgb);

} // namespace skins::test
