// SPDX-License-Identifier: MIT
// Files for the editor's tests: one-colour Windows bitmaps and a temporary folder. Plain
// standard C++, so the tests that load the built plug-in can use them too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fixtures {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Writes a 24-bit bottom-up Windows bitmap of one colour.
inline void writeBmp(const std::filesystem::path& path, int width, int height, Rgb colour) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes * height);
    std::vector<uint8_t> file(54 + dataSize, 0);
    auto put32 = [&file](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &file[54 + std::size_t(y * rowBytes + x * 3)];
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
        }
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do
            path_ = base / ("kestra-" + std::to_string(random()));
        while (!std::filesystem::create_directory(path_));
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or, with an empty value, removes) a variable of the process environment.
inline void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

} // namespace fixtures
