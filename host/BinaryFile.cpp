// SPDX-License-Identifier: MIT
#include "host/BinaryFile.h"

#include "host/RenderError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

std::vector<uint8_t> readBinaryFile(const std::string& path, const std::string& what,
                                    std::size_t limit) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw RenderError("cannot open " + what + " " + path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw RenderError(what + " " + path + " is not a regular file");
    if (static_cast<std::size_t>(status.st_size) > limit)
        throw RenderError(what + " " + path + " is too large (" + std::to_string(status.st_size) +
                          " bytes)");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file)
        throw RenderError("cannot open " + what + " " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw RenderError("cannot read " + what + " " + path);
    return bytes;
}
